#include "measview/TickMemory.h"

#include "common/TextHelpers.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasViewGlobals.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/FileIo.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

QStringView NameIn(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringView(path) : QStringView(path).mid(slash + 1);
}

QString NameOf(const QString& path)
{
    return NameIn(path).toString();
}

// Whether the names of `paths` stand in the order a load lists them, each
// after the one before.
bool InListOrder(const QStringList& paths)
{
    for (qsizetype i = 1; i < paths.size(); ++i)
        if (!(NameIn(paths.at(i - 1)) < NameIn(paths.at(i))))
            return false;
    return true;
}

// The tick names file: a first line that says what it is, then one record
// per CheckMemory.csv it knows, the last written last:
//   "@" <fingerprint of the bytes> " " <number of lines>
//   one line per CheckMemory.csv line from line 1 on: the names of the
//   files it stands for, each percent-encoded UTF-8, "/" between them; a
//   file a command removes is marked by RemovedMark among them.
// then one record per totals MeasData.csv may hold that the program summed:
//   "@#" <fingerprint of the totals> " " <number of files + 1>
//   one line per ticked file they are the sums of: its names, as above,
//   then " " <size> " " <last write in nanoseconds since 1970>, the stamp
//   it had when the content summed was read; a file no longer vouched for
//   has no stamp.
// To a reader of an earlier form of this file a record of totals is one of
// a CheckMemory.csv whose fingerprint no CheckMemory.csv ever has. Files of
// earlier builds may hold records of totals without stamps, "@+" <fingerprint
// of totals> " " <number of files + 1> and its name lines, which can no
// longer tell whether a file changed since, and "@=" <fingerprint of totals>
// " 1" lines, which said that the totals stored were not the ticks': both
// are read past, so that the totals they stood for read "----".
// Lines end in CR LF.
const QByteArray NamesHeading = "Heliodex tick names 1";
const QByteArray SummedMark = "#";
const QByteArray EarlierSummedMark = "+";
const QByteArray EarlierStaleMark = "=";
// Never a percent-encoded name, which holds no "*".
const QByteArray RemovedMark = "*";
// Records of what totals were summed from kept beside the one a write
// adds: those of each view's totals of the ticks, and others of the totals
// stored, summed from other files (two measurements of equal values), stay
// true, but need not pile up.
constexpr qsizetype KeptSummedRecords = 4;

struct NamesRecord {
    QByteArray fingerprint;
    QList<QStringList> names; // names[i - 1]: those of line i; an empty name marks a removed file
};

struct TickNamesFile {
    QList<NamesRecord> memories;
    QList<SummedFrom> summed;
};

QByteArray Fingerprint(const QByteArray& memory)
{
    return QCryptographicHash::hash(memory, QCryptographicHash::Sha256).toHex();
}

// The tick of every line of a CheckMemory.csv, as a load reads it.
std::vector<std::uint8_t> LineTicks(const QByteArray& memory)
{
    std::vector<std::uint8_t> lines;
    AnsiCodec::forEachLine(memory, [&lines](QByteArrayView line) {
        lines.push_back(TickMemoryLineTicks(line) ? 1 : 0);
        return true;
    });
    return lines;
}

// The names lines of a record, from `at` on. A name without "%" is read as
// it stands (percent-encoding leaves ASCII letters, digits and "-._~"
// alone): the names of a history's 800 files are read at every choice.
// Calls `name` with the bytes of each name of the names line `line` (none
// empty), the RemovedMark among them.
template <class Name>
void ForEachNameIn(QByteArrayView line, Name&& name)
{
    for (qsizetype from = 0; from <= line.size();) {
        qsizetype to = line.indexOf('/', from);
        if (to < 0)
            to = line.size();
        if (to > from)
            name(line.sliced(from, to - from));
        from = to + 1;
    }
}

// The name the bytes `name` (no RemovedMark) of a names line stand for.
void DecodeName(QByteArrayView name, QString& into)
{
    if (name.contains('%'))
        into = QString::fromUtf8(QByteArray::fromPercentEncoding(name.toByteArray()));
    else
        into = QLatin1String(name); // reuses the room `into` has
}

QStringList NamesOfLine(QByteArrayView line)
{
    QStringList names;
    ForEachNameIn(line, [&names](QByteArrayView name) {
        names << QString();
        if (name != RemovedMark)
            DecodeName(name, names.last());
    });
    return names;
}

QList<QStringList> NameLines(const QList<QByteArrayView>& lines, qsizetype at, qsizetype count)
{
    QList<QStringList> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out << NamesOfLine(lines.at(at++));
    return out;
}

// The two fields of the stamp of a file line of a record of totals, as
// written: size, then last write.
struct StampFields {
    QByteArrayView size;
    QByteArrayView modified;
};

// The stamp fields of the file line `line` of a record of totals, where it
// has them; `line` is cut to its names.
std::optional<StampFields> CutStamp(QByteArrayView& line)
{
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    const QByteArrayView stamp = line.sliced(blank + 1);
    line.truncate(blank);
    const qsizetype second = stamp.indexOf(' ');
    if (second < 0)
        return std::nullopt;
    return StampFields{stamp.first(second), stamp.sliced(second + 1)};
}

// The stamp `fields` say; none where they are no numbers.
std::optional<FileStamp> StampIn(const std::optional<StampFields>& fields)
{
    if (!fields)
        return std::nullopt;
    bool sized = false, timed = false;
    const FileStamp read{fields->size.toLongLong(&sized), fields->modified.toLongLong(&timed)};
    if (!sized || !timed)
        return std::nullopt;
    return read;
}

// Whether `fields` hold the stamp `now`: compared as written first (the
// program writes each number as QByteArray::number does), read as numbers
// only where the bytes differ (a hand edit may write a number otherwise).
bool HoldsStamp(const StampFields& fields, const std::optional<FileStamp>& now)
{
    if (!now)
        return false;
    const auto writtenAs = [](QByteArrayView field, qint64 value) {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        return field == QByteArrayView(digits, end.ptr - digits);
    };
    if (writtenAs(fields.size, now->size) && writtenAs(fields.modified, now->modified))
        return true;
    return StampIn(fields) == now;
}

// The file lines of a record of totals, from `at` on: names, then the
// stamp where the line has one (a percent-encoded name holds no blank).
QList<SummedFile> SummedLines(const QList<QByteArrayView>& lines, qsizetype at, qsizetype count)
{
    QList<SummedFile> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QByteArrayView line = lines.at(at++);
        const std::optional<FileStamp> stamp = StampIn(CutStamp(line));
        out << SummedFile{NamesOfLine(line), stamp};
    }
    return out;
}

// Where the records of a tick names file lie among its lines (views into
// its bytes), no name read yet: a reader that needs one or two records
// decodes those alone. The totals of every history of a customer are judged
// at each read of the customer, each history's tick names with records of
// some hundred files.
struct RecordPlace {
    QByteArrayView fingerprint; // without the mark of a record of totals
    qsizetype first = 0;        // its first line of names
    qsizetype count = 0;        // its lines of names
};
struct NamesLayout {
    QList<QByteArrayView> lines;
    QList<RecordPlace> memories;
    QList<RecordPlace> summed;
};

// The layout of the tick names `bytes` (which must outlive it); none when
// they are no tick names.
std::optional<NamesLayout> LayoutOf(const QByteArray& bytes)
{
    NamesLayout layout;
    layout.lines.reserve(bytes.count('\n') + 1);
    AnsiCodec::forEachLine(bytes, [&layout](QByteArrayView line) {
        layout.lines.append(line);
        return true;
    });
    const QList<QByteArrayView>& lines = layout.lines;
    if (lines.isEmpty() || lines.first() != QByteArrayView(NamesHeading))
        return std::nullopt;
    qsizetype at = 1;
    while (at < lines.size()) {
        // "@" <fingerprint> " " <count>, one blank only.
        const QByteArrayView head = lines.at(at++);
        const qsizetype blank = head.indexOf(' ');
        bool counted = false;
        const qsizetype count = blank >= 0 && head.indexOf(' ', blank + 1) < 0 && head.startsWith('@')
                                    ? head.sliced(blank + 1).toLongLong(&counted)
                                    : 0;
        if (!counted || count < 1 || count - 1 > lines.size() - at)
            return std::nullopt;
        const QByteArrayView fingerprint = head.first(blank).sliced(1);
        const qsizetype first = at;
        at += count - 1;
        if (fingerprint.startsWith(EarlierStaleMark) && count == 1)
            continue;
        if (fingerprint.startsWith(EarlierSummedMark))
            continue;
        if (fingerprint.startsWith(SummedMark))
            layout.summed << RecordPlace{fingerprint.sliced(SummedMark.size()), first, count - 1};
        else
            layout.memories << RecordPlace{fingerprint, first, count - 1};
    }
    return layout;
}

NamesRecord MemoryRecord(const NamesLayout& layout, const RecordPlace& place)
{
    return NamesRecord{place.fingerprint.toByteArray(), NameLines(layout.lines, place.first, place.count)};
}

SummedFrom SummedRecord(const NamesLayout& layout, const RecordPlace& place)
{
    return SummedFrom{place.fingerprint.toByteArray(), SummedLines(layout.lines, place.first, place.count)};
}

// The records of a tick names file; none when it is not one.
std::optional<TickNamesFile> ParseNames(const QByteArray& bytes)
{
    const std::optional<NamesLayout> layout = LayoutOf(bytes);
    if (!layout)
        return std::nullopt;
    TickNamesFile file;
    file.memories.reserve(layout->memories.size());
    for (const RecordPlace& place : layout->memories)
        file.memories << MemoryRecord(*layout, place);
    file.summed.reserve(layout->summed.size());
    for (const RecordPlace& place : layout->summed)
        file.summed << SummedRecord(*layout, place);
    return file;
}

// ParseNames of the tick names last parsed: a choice of a history reads the
// same tick names to place its ticks and to write them with the totals, a
// view switch twice again; those of 800 files are worth reading once.
std::optional<TickNamesFile> ParsedNames(const QByteArray& bytes)
{
    static QMutex mutex;
    static QByteArray lastBytes;
    static std::optional<TickNamesFile> last;
    {
        const QMutexLocker lock(&mutex);
        if (!lastBytes.isNull() && lastBytes == bytes)
            return last;
    }
    std::optional<TickNamesFile> parsed = ParseNames(bytes);
    const QMutexLocker lock(&mutex);
    lastBytes = bytes;
    last = parsed;
    return parsed;
}

void AppendNames(QByteArray& out, const QStringList& names)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += '/';
        out += names.at(i).isEmpty() ? RemovedMark : names.at(i).toUtf8().toPercentEncoding();
    }
}

void AppendNameLines(QByteArray& out, const QList<QStringList>& lines)
{
    for (const QStringList& line : lines) {
        AppendNames(out, line);
        out += "\r\n";
    }
}

void AppendRecord(QByteArray& out, const NamesRecord& record)
{
    out += '@' + record.fingerprint + ' ' + QByteArray::number(record.names.size() + 1) + "\r\n";
    AppendNameLines(out, record.names);
}

void AppendRecord(QByteArray& out, const SummedFrom& record)
{
    out += '@' + SummedMark + record.totals + ' ' + QByteArray::number(record.files.size() + 1) + "\r\n";
    for (const SummedFile& file : record.files) {
        AppendNames(out, file.names);
        if (file.stamp)
            out +=
                ' ' + QByteArray::number(file.stamp->size) + ' ' + QByteArray::number(file.stamp->modified);
        out += "\r\n";
    }
}

// The index of the record of `records` written for the CheckMemory.csv
// `memory` of `lines` lines, the newest where several are; -1 where none is.
template <class Record, class LinesOf>
qsizetype RecordIndexIn(const QList<Record>& records, const QByteArray& memory, std::size_t lines,
                        LinesOf&& linesOf)
{
    const QByteArray fingerprint = Fingerprint(memory);
    for (qsizetype i = records.size() - 1; i >= 0; --i)
        if (records.at(i).fingerprint == fingerprint && std::size_t(linesOf(records.at(i))) + 1 == lines)
            return i;
    return -1;
}

// The record of `file` written for the CheckMemory.csv `memory` of `lines`
// lines, the newest where several are.
std::optional<NamesRecord> RecordIn(const TickNamesFile& file, const QByteArray& memory, std::size_t lines)
{
    const qsizetype i = RecordIndexIn(file.memories, memory, lines,
                                      [](const NamesRecord& r) { return r.names.size(); });
    return i < 0 ? std::nullopt : std::optional<NamesRecord>(file.memories.at(i));
}

// The same of the layout `layout`, that record alone decoded.
std::optional<NamesRecord> RecordIn(const NamesLayout& layout, const QByteArray& memory, std::size_t lines)
{
    const qsizetype i =
        RecordIndexIn(layout.memories, memory, lines, [](const RecordPlace& r) { return r.count; });
    return i < 0 ? std::nullopt : std::optional<NamesRecord>(MemoryRecord(layout, layout.memories.at(i)));
}

QString MemoryPath(const QString& folder)
{
    return folder + u'/' + TickMemoryFileName;
}

QString NamesPath(const QString& folder)
{
    return folder + u'/' + TickNamesFileName;
}

// The bytes of the file `path` of a history's tick memory into `bytes`
// (none when nothing is there); false when something is there that cannot
// be read as a file, `unreadable` then naming it.
bool ReadTickFile(const QString& path, std::optional<QByteArray>& bytes, std::optional<AppError>& unreadable)
{
    bytes.reset();
    const DiskKind kind = KindOf(path);
    if (kind == DiskKind::Missing)
        return true;
    if (kind == DiskKind::File) {
        bytes = ReadFileBytes(path);
        if (bytes)
            return true;
    }
    if (!unreadable)
        unreadable = FileError(ReadFailureNumber(path), path);
    return false;
}

// Writes `bytes` to `path` unless it holds them already.
void WriteWhereChanged(const QString& path, const std::optional<QByteArray>& onDisk, const QByteArray& bytes)
{
    if (!onDisk || *onDisk != bytes)
        WriteFileOrThrow(path, bytes);
}

// `record` no longer vouching for the files `renames` renames: a command
// renames a measurement file only as it rewrites it (the in-place edit
// writes the file anew, with what its name now says), which may change what
// it sums to. The totals are vouched for again once written with the stamp
// of the file as rewritten.
SummedFrom Renamed(SummedFrom record, const FileRenames& renames)
{
    for (const auto& [from, to] : renames) {
        if (to.isEmpty() || from == to)
            continue;
        for (SummedFile& file : record.files)
            if (file.names.contains(from))
                file.stamp.reset();
    }
    return record;
}

// The records of what totals were summed from that a tick names write
// keeps of `onDisk`'s and adds, as `totals` says, in the order written.
// Those of the totals stored stay, for a save stopped before MeasData.csv
// is written; so do those of the same files as the totals written (another
// view's totals of the same ticks), so that switching the view back writes
// no tick names.
QList<SummedFrom> SummedRecords(const std::optional<TickNamesFile>& onDisk, const TotalsSources& totals)
{
    QList<SummedFrom> kept;
    if (onDisk)
        for (const SummedFrom& record : onDisk->summed)
            if (!totals.stored || record.totals == *totals.stored ||
                (totals.written && record.files == totals.written->files)) {
                SummedFrom renamed = Renamed(record, totals.renames);
                kept.removeAll(renamed);
                kept << std::move(renamed);
            }
    if (totals.written)
        kept.removeAll(*totals.written);
    if (totals.stored && kept.size() > KeptSummedRecords)
        kept.remove(0, kept.size() - KeptSummedRecords);
    if (totals.written)
        kept << *totals.written;
    return kept;
}

// Whether the files ticked now (`ticked`, names) are exactly those the
// record of totals at `place` was summed from: each on a line of its own,
// every line's file there, and each with the stamp the line holds; a file
// no longer vouched for (no stamp) ends the claim whatever is ticked.
// `tickedAt` gives each ticked name its place in `ticked`; `stampNow(i)` the
// stamp of the ticked file i now (the status looked at only once the names
// agree). The record is read off its lines, its names decoded into one
// string in turn.
template <class StampNow>
bool SummedFromFiles(const NamesLayout& layout, const RecordPlace& place, const QList<QStringView>& ticked,
                     const QHash<QStringView, qsizetype>& tickedAt, StampNow&& stampNow)
{
    if (ticked.size() != place.count)
        return false;
    // The line of each ticked file: the last that names it.
    std::vector<qsizetype> lineOf(std::size_t(ticked.size()), -1);
    std::vector<StampFields> stamps;
    stamps.reserve(std::size_t(place.count));
    QString name;
    for (qsizetype i = 0; i < place.count; ++i) {
        QByteArrayView line = layout.lines.at(place.first + i);
        const std::optional<StampFields> stamp = CutStamp(line);
        if (!stamp)
            return false;
        stamps.push_back(*stamp);
        ForEachNameIn(line, [&](QByteArrayView bytes) {
            if (bytes == RemovedMark)
                return;
            DecodeName(bytes, name);
            if (const auto at = tickedAt.constFind(QStringView(name)); at != tickedAt.cend())
                lineOf[std::size_t(*at)] = i;
        });
    }
    std::vector<bool> found(std::size_t(place.count), false);
    for (const qsizetype line : lineOf) {
        if (line < 0 || found[std::size_t(line)])
            return false;
        found[std::size_t(line)] = true;
    }
    for (qsizetype i = 0; i < ticked.size(); ++i)
        if (!HoldsStamp(stamps[std::size_t(lineOf[std::size_t(i)])], stampNow(i)))
            return false;
    return true;
}

} // namespace

NamedTicks TicksByName(const std::vector<bool>& memory, const QStringList& paths)
{
    NamedTicks ticks;
    if (memory.empty())
        return ticks;
    ticks.total = memory[0];
    const qsizetype rows = std::min(qsizetype(memory.size()) - 1, paths.size());
    for (qsizetype i = 1; i <= rows; ++i)
        if (memory[std::size_t(i)])
            ticks.files.insert(NameOf(paths.at(i - 1)));
    return ticks;
}

TickMemoryImage TickMemoryFor(const NamedTicks& ticks, const QStringList& paths)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QString& path : paths)
        names << NameOf(path);
    // The order of HistoryMeasFiles, which a load lists the rows in.
    if (!names.isEmpty())
        QuickSortStrings(names, 0, int(names.size()) - 1);
    std::vector<bool> memory;
    memory.reserve(std::size_t(names.size()) + 1);
    memory.push_back(ticks.total);
    TickMemoryImage image;
    image.names.reserve(names.size());
    for (const QString& name : names) {
        memory.push_back(ticks.files.contains(name));
        image.names << QStringList{name};
    }
    image.bytes = TickMemoryBytes(memory);
    return image;
}

void AddRenames(TickMemoryImage& image, const FileRenames& renames)
{
    for (const auto& [from, to] : renames) {
        if (from == to)
            continue;
        for (QStringList& line : image.names)
            if (line.contains(from) && !line.contains(to))
                line << to;
    }
}

FileRenames FileRemovals(const QStringList& paths)
{
    FileRenames removals;
    for (const QString& path : paths)
        removals.append({NameOf(path), QString()});
    return removals;
}

QByteArray TotalsFingerprint(const QByteArray& measData)
{
    return Fingerprint(TotalLinesOf(measData));
}

std::optional<SummedFrom> SummedFromTicks(const QByteArray& totals, const TickMemoryImage& image,
                                          const FileStamps& stamps)
{
    const std::vector<std::uint8_t> lines = LineTicks(image.bytes);
    SummedFrom summed{totals, {}};
    for (std::size_t i = 1; i < lines.size() && qsizetype(i) <= image.names.size(); ++i)
        if (lines[i] == 1) {
            // A file a command removes was summed all the same.
            QStringList names = image.names.at(qsizetype(i) - 1);
            if (names.contains(QString()))
                names.removeAll(QString());
            SummedFile file{names, std::nullopt};
            for (const QString& name : names)
                if (const auto at = stamps.constFind(name); at != stamps.cend()) {
                    file.stamp = *at;
                    break;
                }
            if (!file.stamp)
                return std::nullopt;
            summed.files << file;
        }
    return summed;
}

QByteArray TickNamesBytes(const TickMemoryImage& image, const std::optional<QByteArray>& memoryOnDisk,
                          const std::optional<QByteArray>& namesOnDisk, const TotalsSources& totals)
{
    const std::optional<TickNamesFile> onDisk = namesOnDisk ? ParsedNames(*namesOnDisk) : std::nullopt;
    const std::optional<NamesRecord> now =
        memoryOnDisk && onDisk ? RecordIn(*onDisk, *memoryOnDisk, LineTicks(*memoryOnDisk).size())
                               : std::nullopt;
    const bool sameTicks = memoryOnDisk && *memoryOnDisk == image.bytes;
    const QList<SummedFrom> summed = SummedRecords(onDisk, totals);
    // Nothing changes where the memory stays and its names with it, and
    // every record of totals is there already: one that can no longer be
    // shown goes with the next change.
    if (sameTicks && now && now->names == image.names &&
        std::all_of(summed.begin(), summed.end(),
                    [&](const SummedFrom& record) { return onDisk->summed.contains(record); }))
        return *namesOnDisk;
    QByteArray out = NamesHeading + "\r\n";
    // Until CheckMemory.csv is replaced, its own names stay.
    if (!sameTicks && now)
        AppendRecord(out, *now);
    AppendRecord(out, NamesRecord{Fingerprint(image.bytes), image.names});
    for (const SummedFrom& record : summed)
        AppendRecord(out, record);
    return out;
}

TickMemoryOnDisk ReadTickMemoryOnDisk(const QString& historyFolder)
{
    TickMemoryOnDisk disk;
    if (historyFolder.isEmpty())
        return disk;
    ReadTickFile(MemoryPath(historyFolder), disk.memory, disk.unreadable);
    const QString names = NamesPath(historyFolder);
    const DiskKind kind = KindOf(names);
    if (kind == DiskKind::Folder || kind == DiskKind::Other)
        disk.namesNotAFile = true;
    else
        ReadTickFile(names, disk.names, disk.unreadable);
    return disk;
}

namespace {

// PlaceTicks with the tick names there or not (`namesThere`), as parsed
// (`names`: none when they are no tick names; RecordIn finds the record of
// the memory in them).
template <class Names>
PlacedTicks PlaceTicksWith(const std::optional<QByteArray>& memory, bool namesThere,
                           const std::optional<Names>& names, const QStringList& loaded,
                           const QStringList& beyond)
{
    PlacedTicks placed;
    placed.ticks.assign(std::size_t(loaded.size()) + 1, 0);
    if (!memory)
        return placed;
    const std::vector<std::uint8_t> lines = LineTicks(*memory);
    const bool anyTicked = lines.size() > 1 && std::find(lines.begin() + 1, lines.end(), 1) != lines.end();

    if (names)
        if (const std::optional<NamesRecord> record = RecordIn(*names, *memory, lines.size())) {
            // Each ticked file's name, with the ticked line it is of.
            QHash<QStringView, qsizetype> ticked;
            ticked.reserve(record->names.size());
            QList<const QStringList*> tickedLines;
            for (std::size_t i = 1; i < lines.size(); ++i)
                if (lines[i] == 1) {
                    const QStringList& line = record->names.at(qsizetype(i) - 1);
                    for (const QString& name : line)
                        ticked.insert(name, tickedLines.size());
                    tickedLines << &line;
                }
            placed.ticks[0] = lines.front();
            std::vector<bool> listed(std::size_t(tickedLines.size()), false);
            for (qsizetype j = 0; j < loaded.size(); ++j)
                if (const auto at = ticked.constFind(NameIn(loaded.at(j))); at != ticked.cend()) {
                    placed.ticks[std::size_t(j) + 1] = 1;
                    listed[std::size_t(*at)] = true;
                }
            for (const QString& file : beyond)
                if (const auto at = ticked.constFind(NameIn(file)); at != ticked.cend()) {
                    placed.dropped << NameOf(file);
                    listed[std::size_t(*at)] = true;
                }
            // A tick whose file is no longer listed is dropped: told, unless a
            // command removed that file.
            for (qsizetype i = 0; i < tickedLines.size(); ++i) {
                const QStringList& line = *tickedLines.at(i);
                if (!listed[std::size_t(i)] && !line.isEmpty() && !line.contains(QString()))
                    placed.dropped << line.last();
            }
            if (!placed.dropped.isEmpty())
                placed.cleared = TicksCleared::FilesChanged;
            return placed;
        }
    // One line per row, as written for the files listed: unless the listing
    // was cut at 800 files, which tells nothing of which files the lines
    // were written for. Any other number of lines ticks nothing. Tick names
    // there that do not vouch for this memory say it was changed outside the
    // program: its ticks are then told when they cannot be placed.
    const bool fits = lines.size() == placed.ticks.size();
    if (fits && beyond.isEmpty())
        placed.ticks = lines;
    else if (anyTicked && namesThere)
        placed.cleared = TicksCleared::MemoryChanged;
    else if (anyTicked && fits)
        placed.cleared = TicksCleared::FilesChanged;
    return placed;
}

} // namespace

PlacedTicks PlaceTicks(const std::optional<QByteArray>& memory, const std::optional<QByteArray>& names,
                       const QStringList& loaded, const QStringList& beyond)
{
    return PlaceTicksWith(memory, names.has_value(), names ? ParsedNames(*names) : std::nullopt, loaded,
                          beyond);
}

PlacedTicks PlaceTicks(const TickMemoryOnDisk& disk, const QStringList& loaded, const QStringList& beyond)
{
    if (disk.unreadable) {
        PlacedTicks placed;
        placed.ticks.assign(std::size_t(loaded.size()) + 1, 0);
        return placed;
    }
    return PlaceTicks(disk.memory, disk.names, loaded, beyond);
}

bool StoredTotalsBelongToTicks(const QString& historyFolder, const QByteArray& measData)
{
    if (StoresNoTotals(measData))
        return true;
    const QByteArray totals = TotalLinesOf(measData);
    const TickMemoryOnDisk disk = ReadTickMemoryOnDisk(historyFolder);
    if (disk.unreadable)
        return false;
    QStringList beyond;
    if (!disk.names) {
        // An older program's folder: its totals stand while its tick memory
        // fits the files it was written for, one line per row.
        if (!disk.memory)
            return true;
        const QStringList files = HistoryMeasFiles(historyFolder, &beyond, false);
        return beyond.isEmpty() && LineTicks(*disk.memory).size() == std::size_t(files.size()) + 1;
    }
    // Only the records of these totals and of this tick memory are decoded.
    const std::optional<NamesLayout> names = LayoutOf(*disk.names);
    if (!names)
        return false;
    const QByteArray fingerprint = Fingerprint(totals);
    QList<const RecordPlace*> candidates;
    for (const RecordPlace& place : names->summed)
        if (place.fingerprint == fingerprint)
            candidates << &place;
    if (candidates.isEmpty())
        return false;
    // The files ticked now that are in the folder, as a load ticks them.
    const QStringList files = HistoryMeasFiles(historyFolder, &beyond, false);
    const PlacedTicks placed = PlaceTicksWith(disk.memory, true, names, files, beyond);
    if (placed.cleared == TicksCleared::MemoryChanged)
        return false;
    QList<QStringView> ticked;
    QHash<QStringView, qsizetype> tickedAt;
    ticked.reserve(files.size());
    tickedAt.reserve(files.size());
    for (qsizetype j = 0; j < files.size(); ++j)
        if (placed.ticks[std::size_t(j) + 1] == 1) {
            tickedAt.insert(NameIn(files.at(j)), ticked.size());
            ticked << NameIn(files.at(j));
        }
    // Each ticked file's status looked at once, whatever the records.
    std::vector<std::optional<std::optional<FileStamp>>> stampsNow(std::size_t(ticked.size()));
    QString path = historyFolder + u'/';
    const qsizetype folderLength = path.size();
    const auto stampNow = [&](qsizetype i) {
        std::optional<std::optional<FileStamp>>& stamp = stampsNow[std::size_t(i)];
        if (!stamp) {
            path.truncate(folderLength);
            path += ticked.at(i);
            stamp = StampOf(path);
        }
        return *stamp;
    };
    return std::any_of(candidates.begin(), candidates.end(), [&](const RecordPlace* place) {
        return SummedFromFiles(*names, *place, ticked, tickedAt, stampNow);
    });
}

std::optional<NamedTicks> ReadNamedTicks(const QString& historyFolder, QStringList* dropped)
{
    if (historyFolder.isEmpty())
        return NamedTicks();
    const TickMemoryOnDisk disk = ReadTickMemoryOnDisk(historyFolder);
    if (disk.unreadable)
        throw *disk.unreadable;
    PlacedTicks placed;
    std::optional<NamedTicks> ticks = NamedTicksOf(historyFolder, disk, placed);
    if (dropped)
        *dropped = placed.dropped;
    return ticks;
}

std::optional<NamedTicks> NamedTicksOf(const QString& historyFolder, const TickMemoryOnDisk& disk,
                                       PlacedTicks& placed)
{
    QStringList beyond;
    const QStringList paths = HistoryMeasFiles(historyFolder, &beyond);
    placed = PlaceTicks(disk, paths, beyond);
    if (placed.cleared != TicksCleared::None && placed.dropped.isEmpty())
        return std::nullopt;
    return TicksByName(std::vector<bool>(placed.ticks.begin(), placed.ticks.end()), paths);
}

TickMemoryOnDisk WriteTickMemory(const QString& historyFolder, const TickMemoryImage& image,
                                 const TickMemoryOnDisk& disk, const TotalsSources& totals)
{
    if (disk.unreadable)
        throw *disk.unreadable;
    TickMemoryOnDisk written = disk;
    // The names before the ticks: a CheckMemory.csv on disk always finds
    // the names it was written for, and totals what they were summed from.
    // Where something else stands in the names' place, the ticks work
    // without them.
    if (!disk.namesNotAFile) {
        written.names = TickNamesBytes(image, disk.memory, disk.names, totals);
        WriteWhereChanged(NamesPath(historyFolder), disk.names, *written.names);
    }
    WriteWhereChanged(MemoryPath(historyFolder), disk.memory, image.bytes);
    written.memory = image.bytes;
    return written;
}

void WriteTickMemory(const QString& historyFolder, const TickMemoryImage& image)
{
    WriteTickMemory(historyFolder, image, ReadTickMemoryOnDisk(historyFolder));
}

void RewriteTickMemory(const QString& historyFolder, const NamedTicks& ticks, const FileRenames& renames)
{
    if (historyFolder.isEmpty())
        return;
    const TickMemoryOnDisk disk = ReadTickMemoryOnDisk(historyFolder);
    if (!disk.memory && !disk.unreadable)
        return;
    NamedTicks renamed = ticks;
    for (const auto& [from, to] : renames)
        if (ticks.files.contains(from))
            renamed.files.insert(to);
    const QStringList files = HistoryMeasFiles(historyFolder);
    TickMemoryImage image = TickMemoryFor(renamed, files);
    AddRenames(image, renames);
    // The totals stored keep what they were summed from, a renamed file
    // under both its names: they are shown while those files are ticked.
    TotalsSources totals;
    if (const std::optional<QByteArray> measData = ReadFileBytes(historyFolder + u'/' + MeasDataName))
        totals.stored = TotalsFingerprint(*measData);
    totals.renames = renames;
    WriteTickMemory(historyFolder, image, disk, totals);
}

void ClearTotalsWithoutMeasurements(const QString& historyFolder)
{
    if (historyFolder.isEmpty() || !HistoryMeasFiles(historyFolder).isEmpty())
        return;
    const QString path = historyFolder + u'/' + MeasDataName;
    if (KindOf(path) != DiskKind::File)
        return;
    const QByteArray bytes = ReadFileOrThrow(path);
    if (StoresNoTotals(bytes))
        return;
    MeasRecord none;
    SetNoValueFields(none);
    const QByteArray cleared = MeasDataWithTotals(bytes, none);
    if (cleared != bytes)
        WriteFileOrThrow(path, cleared);
}

QStringList LoadedMeasFiles()
{
    const qsizetype count =
        std::clamp<qsizetype>(Global::MeasFileCount, 0, qsizetype(Global::MeasFilePaths.size()));
    return QStringList(Global::MeasFilePaths.begin(), Global::MeasFilePaths.begin() + count);
}

NamedTicks LoadedTicksByName()
{
    return TicksByName(Global::DisplayTickMemory, LoadedMeasFiles());
}

TickMemoryImage LoadedTickMemory()
{
    // Once an edit has renamed a file, the next load lists the files in
    // another order, and of a history of more than 800 files perhaps other
    // ones (a name moved past the 800th leaves the list, the next one comes
    // in): the memory is written for the files the folder lists then, each
    // tick on its file.
    if (Global::MeasFilesRenamed && !Global::MeasHistoryFolder.isEmpty())
        return TickMemoryFor(LoadedTicksByName(), HistoryMeasFiles(Global::MeasHistoryFolder));
    const QStringList paths = LoadedMeasFiles();
    // Rows still in the order of their names (as loaded, none renamed out
    // of it since) have their ticks in the order the file lists them.
    if (!InListOrder(paths))
        return TickMemoryFor(LoadedTicksByName(), paths);
    const std::vector<bool>& ticks = Global::DisplayTickMemory;
    std::vector<bool> memory(std::size_t(paths.size()) + 1, false);
    for (std::size_t i = 0; i < memory.size() && i < ticks.size(); ++i)
        memory[i] = ticks[i];
    TickMemoryImage image;
    image.bytes = TickMemoryBytes(memory);
    image.names.reserve(paths.size());
    for (const QString& path : paths)
        image.names << QStringList{NameOf(path)};
    return image;
}
