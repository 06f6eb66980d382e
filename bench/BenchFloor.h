#pragma once
// The floors the benchmarks judge the program against, with nothing of the
// program in them:
//   the plain reads   every file the step reads opened, read whole and
//                     closed with the system's calls, from a ready list of
//                     paths;
//   the parsing floor the same files read so, with the work their data needs
//                     done on the bytes: every number the program computes
//                     with parsed by std::from_chars, and every text the
//                     program decodes from code page 932 decoded (ASCII as
//                     it stands, anything else by ICU's converter).
// A step that mostly parses numbers and makes texts costs, against the plain
// reads, more where a system call costs less; against the parsing floor it
// costs the same on every machine, which is why its limit is judged there.
// Both floors run on the calling thread alone (see bench/README.md).
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace BenchFloor {

// What a floor did, for the benchmark to check that it did all of it and
// for the compiler to keep: the files read, their bytes, the numbers
// parsed, the texts decoded and a sum of what the numbers gave.
struct Tally {
    long long files = 0;
    long long bytes = 0;
    long long numbers = 0;
    long long texts = 0;
    double sum = 0;
};

// The bytes of one file, read whole into room kept from file to file.
class FileBytes {
  public:
    // The file `path` (relative to the open folder `at`, or to the working
    // folder with AT_FDCWD) opened, read to its end and closed; false when
    // it cannot be opened or read.
    bool read(int at, const char* path)
    {
        const int fd = ::openat(at, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        size_ = 0;
        bool ok = true;
        while (true) {
            if (room_.size() - size_ < 4096)
                room_.resize(std::max<std::size_t>(room_.size() * 2, 65536));
            const ssize_t n = ::read(fd, room_.data() + size_, room_.size() - size_);
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            size_ += std::size_t(n);
        }
        ::close(fd);
        return ok;
    }
    std::string_view view() const { return {room_.data(), size_}; }

  private:
    std::vector<char> room_;
    std::size_t size_ = 0;
};

// Texts of code page 932 decoded into UTF-16, appended to one buffer.
class TextDecoder {
  public:
    TextDecoder()
    {
        UErrorCode error = U_ZERO_ERROR;
        converter_ = ::ucnv_open("windows-31j", &error);
        if (U_FAILURE(error))
            converter_ = nullptr;
    }
    ~TextDecoder() { ::ucnv_close(converter_); }
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // The text of `bytes` appended to `out`; false when it does not decode.
    bool decode(std::string_view bytes, std::u16string& out)
    {
        const std::size_t at = out.size();
        // No character of code page 932 takes more UTF-16 units than bytes.
        out.resize(at + bytes.size());
        char16_t* w = out.data() + at;
        std::size_t i = 0;
        for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
            w[i] = char16_t(bytes[i]);
        if (i == bytes.size())
            return true;
        if (!converter_)
            return false;
        UErrorCode error = U_ZERO_ERROR;
        ::ucnv_reset(converter_);
        const int32_t n =
            ::ucnv_toUChars(converter_, reinterpret_cast<UChar*>(w + i), int32_t(bytes.size() - i),
                            bytes.data() + i, int32_t(bytes.size() - i), &error);
        if (U_FAILURE(error))
            return false;
        out.resize(at + i + std::size_t(n));
        return true;
    }

  private:
    UConverter* converter_ = nullptr;
};

// The lines of `bytes`, each without its CR LF (or LF), to line(view) in
// turn until it returns false.
template <class Line> void ForEachLine(std::string_view bytes, Line&& line)
{
    while (!bytes.empty()) {
        const void* hit = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t end =
            hit ? std::size_t(static_cast<const char*>(hit) - bytes.data()) : bytes.size();
        std::string_view text = bytes.substr(0, end);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (!line(text))
            return;
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
}

// The number `text` holds, parsed whole; false when it holds none.
inline bool ParseNumber(std::string_view text, double& value)
{
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// The plain reads of `paths`: false when a file cannot be read.
inline bool PlainReads(const std::vector<std::string>& paths, FileBytes& bytes, Tally& tally)
{
    for (const std::string& path : paths) {
        if (!bytes.read(AT_FDCWD, path.c_str()))
            return false;
        ++tally.files;
        tally.bytes += (long long)bytes.view().size();
    }
    return true;
}

// ---- a construction history ----------------------------------------------

// The labelled lines (lines of two or more parts at ",", counted from 0) of
// a history's measurement file of version 8.3 and later: the "VER" line,
// the fields, the column header, then the points "k,V,I".
constexpr int HeaderLine = 47;
// The fields whose values the load and the totals compute with: F8 (cell
// temperature), F10 (air temperature), F12 (irradiance), F15 to F17 (Pm,
// Voc, Isc), F20 (area).
constexpr int NumberLines[] = {8, 9, 11, 14, 15, 16, 20};
constexpr int TemperatureLine = 8; // F8, and F9 in a third part
// F0, the measurement's number, whose two digits from the sixth character
// on name its array group.
constexpr int NumberLine = 1;
constexpr std::size_t GroupAt = 5, GroupDigits = 2;
constexpr int MostPoints = 121;
// The numbers of one measurement file of 120 points: the version, the
// group, the fields above, and the voltage and current of each point.
constexpr int NumbersPerMeasFile = 2 + int(std::size(NumberLines)) + 2 * 120;

// One measurement file's bytes, read as the history's load reads them: the
// values of every field decoded, the numbers above parsed, and the power of
// every point computed. False when the file is not of that layout.
inline bool ParseMeasFile(std::string_view bytes, TextDecoder& decoder, std::u16string& texts, Tally& tally)
{
    texts.clear();
    int n = 0;
    int points = 0;
    bool ok = true;
    ForEachLine(bytes, [&](std::string_view line) {
        std::string_view parts[3];
        int count = 0;
        for (std::size_t from = 0; count < 3;) {
            const std::size_t comma = line.find(',', from);
            parts[count++] =
                line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
            if (comma == std::string_view::npos)
                break;
            from = comma + 1;
        }
        if (count < 2)
            return true;
        const int at = n++;
        double value = 0;
        if (at == 0) {
            ok = parts[0].size() == 3 && (parts[0][0] | 0x20) == 'v' && (parts[0][1] | 0x20) == 'e' &&
                 (parts[0][2] | 0x20) == 'r' && ParseNumber(parts[1], value) && value >= 8.3 &&
                 decoder.decode(parts[1], texts);
            ++tally.numbers;
            ++tally.texts;
            return ok;
        }
        if (at < HeaderLine) {
            ok = decoder.decode(parts[1], texts) &&
                 (at != TemperatureLine || count < 3 || decoder.decode(parts[2], texts));
            tally.texts += at == TemperatureLine && count == 3 ? 2 : 1;
            if (at == NumberLine) {
                ok = ok &&
                     ParseNumber(parts[1].substr(std::min(GroupAt, parts[1].size()), GroupDigits), value);
                tally.sum += value;
                ++tally.numbers;
            }
            for (const int numbered : NumberLines)
                if (at == numbered) {
                    ok = ok && ParseNumber(parts[1], value);
                    tally.sum += value;
                    ++tally.numbers;
                }
            return ok;
        }
        if (at == HeaderLine || count < 3)
            return true;
        double volts = 0;
        double amps = 0;
        ok = points < MostPoints && ParseNumber(parts[1], volts) && ParseNumber(parts[2], amps);
        ++points;
        tally.numbers += 2;
        tally.sum += volts * amps;
        return ok;
    });
    ++tally.files;
    tally.bytes += (long long)bytes.size();
    return ok;
}

// The files of a history, read and parsed as its load needs: every
// measurement file (ParseMeasFile), the tick memory's lines judged, the
// history's total file read.
struct HistoryFiles {
    std::vector<std::string> measFiles;
    std::string tickMemory;
    std::string totals;

    // Every path, for the plain reads.
    std::vector<std::string> all() const
    {
        std::vector<std::string> paths = measFiles;
        paths.push_back(totals);
        paths.push_back(tickMemory);
        return paths;
    }
};

inline bool ReadAndParseHistory(const HistoryFiles& files, FileBytes& bytes, TextDecoder& decoder,
                                std::u16string& texts, Tally& tally)
{
    for (const std::string& path : files.measFiles)
        if (!bytes.read(AT_FDCWD, path.c_str()) || !ParseMeasFile(bytes.view(), decoder, texts, tally))
            return false;
    if (!bytes.read(AT_FDCWD, files.totals.c_str()))
        return false;
    ++tally.files;
    tally.bytes += (long long)bytes.view().size();
    if (!bytes.read(AT_FDCWD, files.tickMemory.c_str()))
        return false;
    ++tally.files;
    tally.bytes += (long long)bytes.view().size();
    ForEachLine(bytes.view(), [&](std::string_view line) {
        const std::string_view first = line.substr(0, line.find(','));
        tally.sum += first.size() == 4 && (first[0] | 0x20) == 't' && (first[1] | 0x20) == 'r' &&
                     (first[2] | 0x20) == 'u' && (first[3] | 0x20) == 'e';
        return true;
    });
    return true;
}

// ---- the customer list -----------------------------------------------------

// The lines of UserData.csv the customer list shows (code, name, reading,
// site, postal code, address, first phone number, registration date).
constexpr int ShownLines[] = {0, 1, 2, 3, 4, 5, 6, 9};

// The customer list's data: every folder of `users` (USER_DATA) listed, its
// UserData.csv read and the texts of the shown lines decoded. False when
// the folder cannot be listed or a text does not decode.
inline bool ReadCustomers(const std::string& users, FileBytes& bytes, TextDecoder& decoder,
                          std::u16string& texts, Tally& tally)
{
    DIR* folder = ::opendir(users.c_str());
    if (!folder)
        return false;
    const int at = ::dirfd(folder);
    std::string path;
    bool ok = true;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.' || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        path.assign(entry->d_name).append("/UserData.csv");
        if (!bytes.read(at, path.c_str()))
            continue;
        ++tally.files;
        tally.bytes += (long long)bytes.view().size();
        texts.clear();
        int line = 0;
        std::size_t shown = 0;
        ForEachLine(bytes.view(), [&](std::string_view text) {
            if (line++ == ShownLines[shown]) {
                ok = ok && decoder.decode(text, texts);
                ++tally.texts;
                ++shown;
            }
            return shown < std::size(ShownLines);
        });
    }
    ::closedir(folder);
    return ok;
}

// ---- timed -------------------------------------------------------------------

// The plain reads of `paths`, each iteration all of them.
inline void TimePlainReads(benchmark::State& state, const std::vector<std::string>& paths)
{
    FileBytes bytes;
    Tally tally;
    for (auto _ : state)
        if (!PlainReads(paths, bytes, tally))
            state.SkipWithError("a file could not be read");
    benchmark::DoNotOptimize(tally);
    state.SetItemsProcessed(state.iterations() * (long long)paths.size());
}

// A parsing floor timed: floor(bytes, decoder, texts, tally) each
// iteration, `items` a time; returns the tally of every iteration, and
// gives the counts of one in the benchmark's counters.
template <class Floor>
Tally TimeParsingFloor(benchmark::State& state, long long items, const char* failure, Floor&& floor)
{
    FileBytes bytes;
    TextDecoder decoder;
    std::u16string texts;
    Tally tally;
    for (auto _ : state)
        if (!floor(bytes, decoder, texts, tally))
            state.SkipWithError(failure);
    benchmark::DoNotOptimize(tally);
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["numbers"] = double(tally.numbers) / iterations;
    state.counters["texts"] = double(tally.texts) / iterations;
    state.SetItemsProcessed(state.iterations() * items);
    return tally;
}

// The parsing floor of a history's load, each iteration the whole history.
inline void TimeHistoryFloor(benchmark::State& state, const HistoryFiles& files)
{
    const auto measFiles = (long long)files.measFiles.size();
    const Tally tally = TimeParsingFloor(state, measFiles, "a history file could not be read or parsed",
                                         [&](FileBytes& b, TextDecoder& d, std::u16string& t, Tally& n) {
                                             return ReadAndParseHistory(files, b, d, t, n);
                                         });
    if (tally.numbers != (long long)state.iterations() * NumbersPerMeasFile * measFiles)
        state.SkipWithError("not every number was parsed");
}

// The customer list's parsing floor over the customers of `users`.
inline void TimeCustomerFloor(benchmark::State& state, const std::string& users, int customers)
{
    const Tally tally = TimeParsingFloor(state, customers, "the customers could not be read",
                                         [&](FileBytes& b, TextDecoder& d, std::u16string& t, Tally& n) {
                                             return ReadCustomers(users, b, d, t, n);
                                         });
    if (tally.files != (long long)state.iterations() * customers)
        state.SkipWithError("not every customer was read");
}

} // namespace BenchFloor
