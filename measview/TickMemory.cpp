#include "measview/TickMemory.h"

#include "common/TextHelpers.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasViewGlobals.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/FileIo.h"

#include <QCryptographicHash>

#include <algorithm>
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
//   files it stands for, each percent-encoded UTF-8, "/" between them.
// Lines end in CR LF.
const QByteArray NamesHeading = "Heliodex tick names 1";

struct NamesRecord {
    QByteArray fingerprint;
    QList<QStringList> names; // names[i - 1]: those of line i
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

// The records of a tick names file; none when it is not one.
std::optional<QList<NamesRecord>> ParseNames(const QByteArray& bytes)
{
    const QList<QByteArray> lines = AnsiCodec::splitLineBytes(bytes);
    if (lines.isEmpty() || lines.first() != NamesHeading)
        return std::nullopt;
    QList<NamesRecord> records;
    qsizetype at = 1;
    while (at < lines.size()) {
        const QByteArray& head = lines.at(at++);
        const QList<QByteArray> parts = head.split(' ');
        bool counted = false;
        const qsizetype count = parts.size() == 2 && head.startsWith('@') ? parts[1].toLongLong(&counted) : 0;
        if (!counted || count < 1 || count - 1 > lines.size() - at)
            return std::nullopt;
        NamesRecord record{parts[0].mid(1), {}};
        record.names.reserve(count - 1);
        for (qsizetype i = 1; i < count; ++i) {
            QStringList names;
            for (const QByteArray& name : lines.at(at++).split('/'))
                if (!name.isEmpty())
                    names << QString::fromUtf8(QByteArray::fromPercentEncoding(name));
            record.names << names;
        }
        records << record;
    }
    return records;
}

void AppendRecord(QByteArray& out, const QByteArray& fingerprint, const QList<QStringList>& names)
{
    out += '@' + fingerprint + ' ' + QByteArray::number(names.size() + 1) + "\r\n";
    for (const QStringList& line : names) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0)
                out += '/';
            out += line.at(i).toUtf8().toPercentEncoding();
        }
        out += "\r\n";
    }
}

// The record of `names` written for the CheckMemory.csv `memory` of
// `lines` lines, the newest where several are.
std::optional<NamesRecord> RecordOf(const QByteArray& names, const QByteArray& memory, std::size_t lines)
{
    const std::optional<QList<NamesRecord>> records = ParseNames(names);
    if (!records)
        return std::nullopt;
    const QByteArray fingerprint = Fingerprint(memory);
    for (qsizetype i = records->size() - 1; i >= 0; --i) {
        const NamesRecord& r = records->at(i);
        if (r.fingerprint == fingerprint && std::size_t(r.names.size()) + 1 == lines)
            return r;
    }
    return std::nullopt;
}

QString MemoryPath(const QString& folder)
{
    return folder + u'/' + TickMemoryFileName;
}

QString NamesPath(const QString& folder)
{
    return folder + u'/' + TickNamesFileName;
}

// What is on disk of a history's tick memory: each file's bytes, none when
// it is not there (or cannot be read). Also on the worker thread of a
// totals save: the disk only, no message.
std::optional<QByteArray> OnDisk(const QString& path)
{
    if (KindOf(path) != DiskKind::File)
        return std::nullopt;
    return ReadFileBytes(path);
}

// Writes `bytes` to `path` unless it holds them already.
void WriteWhereChanged(const QString& path, const std::optional<QByteArray>& onDisk, const QByteArray& bytes)
{
    if (!onDisk || *onDisk != bytes)
        WriteFileOrThrow(path, bytes);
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

QByteArray TickNamesBytes(const TickMemoryImage& image, const std::optional<QByteArray>& memoryOnDisk,
                          const std::optional<QByteArray>& namesOnDisk)
{
    // Nothing changes where the memory stays and its names with it.
    if (memoryOnDisk && namesOnDisk && *memoryOnDisk == image.bytes)
        if (const std::optional<NamesRecord> now =
                RecordOf(*namesOnDisk, *memoryOnDisk, std::size_t(image.names.size()) + 1);
            now && now->names == image.names)
            return *namesOnDisk;
    QByteArray out = NamesHeading + "\r\n";
    // Until CheckMemory.csv is replaced, its own names stay.
    if (memoryOnDisk && namesOnDisk && *memoryOnDisk != image.bytes)
        if (const std::optional<NamesRecord> kept =
                RecordOf(*namesOnDisk, *memoryOnDisk, LineTicks(*memoryOnDisk).size()))
            AppendRecord(out, kept->fingerprint, kept->names);
    AppendRecord(out, Fingerprint(image.bytes), image.names);
    return out;
}

PlacedTicks PlaceTicks(const std::optional<QByteArray>& memory, const std::optional<QByteArray>& names,
                       const QStringList& loaded, const QStringList& beyond)
{
    PlacedTicks placed;
    placed.ticks.assign(std::size_t(loaded.size()) + 1, 0);
    if (!memory)
        return placed;
    const std::vector<std::uint8_t> lines = LineTicks(*memory);
    const bool anyTicked = lines.size() > 1 && std::find(lines.begin() + 1, lines.end(), 1) != lines.end();

    if (names) {
        const std::optional<NamesRecord> record = RecordOf(*names, *memory, lines.size());
        if (!record) {
            // Written for another CheckMemory.csv than this one.
            placed.lost = anyTicked;
            return placed;
        }
        QSet<QString> ticked;
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (lines[i] == 1)
                for (const QString& name : record->names.at(qsizetype(i) - 1))
                    ticked.insert(name);
        placed.ticks[0] = lines.front();
        for (qsizetype j = 0; j < loaded.size(); ++j)
            if (ticked.contains(NameOf(loaded.at(j))))
                placed.ticks[std::size_t(j) + 1] = 1;
        for (const QString& name : beyond)
            placed.lost = placed.lost || ticked.contains(NameOf(name));
        return placed;
    }
    // One line per row, as written for the files listed: unless the listing
    // was cut at 800 files, which tells nothing of which files the lines
    // were written for. Any other number of lines ticks nothing.
    if (lines.size() != placed.ticks.size())
        return placed;
    if (beyond.isEmpty())
        placed.ticks = lines;
    else
        placed.lost = anyTicked;
    return placed;
}

PlacedTicks ReadPlacedTicks(const QString& historyFolder, const QStringList& loaded,
                            const QStringList& beyond)
{
    return PlaceTicks(OnDisk(MemoryPath(historyFolder)), OnDisk(NamesPath(historyFolder)), loaded, beyond);
}

std::optional<NamedTicks> ReadNamedTicks(const QString& historyFolder)
{
    if (historyFolder.isEmpty())
        return NamedTicks();
    QStringList beyond;
    const QStringList paths = HistoryMeasFiles(historyFolder, &beyond);
    const PlacedTicks placed = ReadPlacedTicks(historyFolder, paths, beyond);
    if (placed.lost)
        return std::nullopt;
    return TicksByName(std::vector<bool>(placed.ticks.begin(), placed.ticks.end()), paths);
}

void WriteTickMemory(const QString& historyFolder, const TickMemoryImage& image)
{
    const QString memoryPath = MemoryPath(historyFolder);
    const QString namesPath = NamesPath(historyFolder);
    const std::optional<QByteArray> memory = OnDisk(memoryPath);
    const std::optional<QByteArray> names = OnDisk(namesPath);
    // The names before the ticks: a CheckMemory.csv on disk always finds
    // the names it was written for.
    WriteWhereChanged(namesPath, names, TickNamesBytes(image, memory, names));
    WriteWhereChanged(memoryPath, memory, image.bytes);
}

void RewriteTickMemory(const QString& historyFolder, const NamedTicks& ticks, const FileRenames& renames)
{
    if (historyFolder.isEmpty() || KindOf(MemoryPath(historyFolder)) != DiskKind::File)
        return;
    NamedTicks renamed = ticks;
    for (const auto& [from, to] : renames)
        if (ticks.files.contains(from))
            renamed.files.insert(to);
    TickMemoryImage image = TickMemoryFor(renamed, HistoryMeasFiles(historyFolder));
    AddRenames(image, renames);
    WriteTickMemory(historyFolder, image);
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
