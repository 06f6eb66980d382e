#include "measview/TickMemory.h"

#include "common/TextHelpers.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasViewGlobals.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/FileIo.h"

#include <QCryptographicHash>
#include <QHash>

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
//   files it stands for, each percent-encoded UTF-8, "/" between them; a
//   file a command removes is marked by RemovedMark among them.
//   where the totals MeasData.csv held when these ticks were written are
//   not theirs: "@=" <fingerprint of those totals> " 1". To a reader of the
//   first form of this file that is a record of one line that no
//   CheckMemory.csv's fingerprint ever matches. Files of earlier builds have
//   no such line.
// Lines end in CR LF.
const QByteArray NamesHeading = "Heliodex tick names 1";
const QByteArray TotalsMark = "=";
// Never a percent-encoded name, which holds no "*".
const QByteArray RemovedMark = "*";

struct NamesRecord {
    QByteArray fingerprint;
    QList<QStringList> names; // names[i - 1]: those of line i; an empty name marks a removed file
    // The fingerprint of the totals MeasData.csv held when these ticks were
    // written, which are not theirs: while it holds them still, its totals
    // are of other ticks. None: its totals are these ticks'.
    std::optional<QByteArray> staleTotals;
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
        NamesRecord record{parts[0].mid(1), {}, std::nullopt};
        // The totals of the record before.
        if (record.fingerprint.startsWith(TotalsMark) && count == 1) {
            if (records.isEmpty())
                return std::nullopt;
            records.last().staleTotals = record.fingerprint.mid(TotalsMark.size());
            continue;
        }
        record.names.reserve(count - 1);
        for (qsizetype i = 1; i < count; ++i) {
            QStringList names;
            for (const QByteArray& name : lines.at(at++).split('/'))
                if (name == RemovedMark)
                    names << QString();
                else if (!name.isEmpty())
                    names << QString::fromUtf8(QByteArray::fromPercentEncoding(name));
            record.names << names;
        }
        records << record;
    }
    return records;
}

void AppendRecord(QByteArray& out, const NamesRecord& record)
{
    out += '@' + record.fingerprint + ' ' + QByteArray::number(record.names.size() + 1) + "\r\n";
    for (const QStringList& line : record.names) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0)
                out += '/';
            out += line.at(i).isEmpty() ? RemovedMark : line.at(i).toUtf8().toPercentEncoding();
        }
        out += "\r\n";
    }
    if (record.staleTotals)
        out += '@' + TotalsMark + *record.staleTotals + " 1\r\n";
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

// MeasData.csv's lines 3 to 5 as TotalLinesOf gives them where no total is
// stored.
const QByteArray NoTotalLines = "\r\n\r\n\r\n";

// Whether the measurement lines of a CheckMemory.csv's bytes tick any.
bool TicksAMeasurement(const QByteArray& memory)
{
    const std::vector<std::uint8_t> lines = LineTicks(memory);
    return lines.size() > 1 && std::find(lines.begin() + 1, lines.end(), 1) != lines.end();
}

// Whether the totals MeasData.csv holds (`measData`) stay those of the
// tick memory `image` written for the measurement files `files` (`beyond`
// past the 800th) of `folder` in place of the one on disk (`disk`): where
// neither ticks a measurement and no totals are stored, or where every
// measurement ticked on disk is one of `files` and `image` ticks exactly
// those, and the totals were theirs.
bool TotalsStayTheirs(const QString& folder, const TickMemoryOnDisk& disk, const TickMemoryImage& image,
                      const QStringList& files, const QStringList& beyond, const QByteArray& measData)
{
    if (disk.unreadable || !disk.memory)
        return false;
    const bool imageTicks = TicksAMeasurement(image.bytes);
    if (!imageTicks && !TicksAMeasurement(*disk.memory))
        return TotalLinesOf(measData) == NoTotalLines || StoredTotalsBelongToTicks(folder, measData);
    if (!imageTicks)
        return TotalLinesOf(measData) == NoTotalLines;
    // Each ticked line of the memory on disk on one file of the folder.
    const PlacedTicks placed = PlaceTicks(disk, files, beyond);
    const std::vector<std::uint8_t> lines = LineTicks(*disk.memory);
    const auto tickedLines = std::count(lines.begin() + 1, lines.end(), std::uint8_t(1));
    const auto tickedFiles = std::count(placed.ticks.begin() + 1, placed.ticks.end(), std::uint8_t(1));
    const std::vector<std::uint8_t> written = LineTicks(image.bytes);
    if (placed.cleared != TicksCleared::None || tickedLines != tickedFiles || written.size() != placed.ticks.size())
        return false;
    if (!std::equal(written.begin() + 1, written.end(), placed.ticks.begin() + 1))
        return false;
    return StoredTotalsBelongToTicks(folder, measData);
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

QByteArray TickNamesBytes(const TickMemoryImage& image, const std::optional<QByteArray>& memoryOnDisk,
                          const std::optional<QByteArray>& namesOnDisk, const QByteArray& totalsNow,
                          const std::optional<QByteArray>& totalsWritten)
{
    const std::optional<NamesRecord> now =
        memoryOnDisk && namesOnDisk ? RecordOf(*namesOnDisk, *memoryOnDisk, LineTicks(*memoryOnDisk).size())
                                    : std::nullopt;
    const bool sameTicks = memoryOnDisk && *memoryOnDisk == image.bytes;
    // The totals stored now are these ticks' where the ticks stay as they
    // were (as the names on disk say, or as another writer left them);
    // where they change, they are not until the totals are written anew.
    std::optional<QByteArray> stale;
    if (sameTicks)
        stale = now ? now->staleTotals : std::nullopt;
    else if (!totalsNow.isEmpty())
        stale = totalsNow;
    if (stale && totalsWritten && *stale == *totalsWritten)
        stale.reset();
    // Nothing changes where the memory stays and its names with it.
    if (sameTicks && now && now->names == image.names && now->staleTotals == stale)
        return *namesOnDisk;
    QByteArray out = NamesHeading + "\r\n";
    // Until CheckMemory.csv is replaced, its own names stay.
    if (!sameTicks && now)
        AppendRecord(out, *now);
    AppendRecord(out, {Fingerprint(image.bytes), image.names, stale});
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

PlacedTicks PlaceTicks(const std::optional<QByteArray>& memory, const std::optional<QByteArray>& names,
                       const QStringList& loaded, const QStringList& beyond)
{
    PlacedTicks placed;
    placed.ticks.assign(std::size_t(loaded.size()) + 1, 0);
    if (!memory)
        return placed;
    const std::vector<std::uint8_t> lines = LineTicks(*memory);
    const bool anyTicked = lines.size() > 1 && std::find(lines.begin() + 1, lines.end(), 1) != lines.end();

    if (names)
        if (const std::optional<NamesRecord> record = RecordOf(*names, *memory, lines.size())) {
            // Each ticked file's name, with the ticked line it is of.
            QHash<QString, qsizetype> ticked;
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
                if (const auto at = ticked.constFind(NameOf(loaded.at(j))); at != ticked.cend()) {
                    placed.ticks[std::size_t(j) + 1] = 1;
                    listed[std::size_t(*at)] = true;
                }
            for (const QString& file : beyond)
                if (const auto at = ticked.constFind(NameOf(file)); at != ticked.cend()) {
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
    else if (anyTicked && names)
        placed.cleared = TicksCleared::MemoryChanged;
    else if (anyTicked && fits)
        placed.cleared = TicksCleared::FilesChanged;
    return placed;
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
    const TickMemoryOnDisk disk = ReadTickMemoryOnDisk(historyFolder);
    if (disk.unreadable)
        return false;
    if (!disk.memory || !disk.names)
        return true;
    const std::optional<NamesRecord> record =
        RecordOf(*disk.names, *disk.memory, LineTicks(*disk.memory).size());
    if (!record)
        return false;
    return !record->staleTotals || *record->staleTotals != TotalsFingerprint(measData);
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
                                 const TickMemoryOnDisk& disk, const QByteArray& totalsNow,
                                 const std::optional<QByteArray>& totalsWritten)
{
    if (disk.unreadable)
        throw *disk.unreadable;
    TickMemoryOnDisk written = disk;
    // The names before the ticks: a CheckMemory.csv on disk always finds
    // the names (and totals) it was written for. Where something else
    // stands in the names' place, the ticks work without them.
    if (!disk.namesNotAFile) {
        written.names = TickNamesBytes(image, disk.memory, disk.names, totalsNow, totalsWritten);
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
    QStringList beyond;
    const QStringList files = HistoryMeasFiles(historyFolder, &beyond);
    TickMemoryImage image = TickMemoryFor(renamed, files);
    AddRenames(image, renames);
    // Where the change alters which measurements are ticked, the totals
    // stored are not theirs until the totals are worked out again; where it
    // leaves the same ones ticked (files moved in come unticked, a renamed
    // file keeps its tick), they stay as much theirs as they were.
    const std::optional<QByteArray> measData = ReadFileBytes(historyFolder + u'/' + MeasDataName);
    const QByteArray totalsNow = measData ? TotalsFingerprint(*measData) : QByteArray();
    std::optional<QByteArray> stillTheirs;
    if (measData && TotalsStayTheirs(historyFolder, disk, image, files, beyond, *measData))
        stillTheirs = totalsNow;
    WriteTickMemory(historyFolder, image, disk, totalsNow, stillTheirs);
}

void ClearTotalsWithoutMeasurements(const QString& historyFolder)
{
    if (historyFolder.isEmpty() || !HistoryMeasFiles(historyFolder).isEmpty())
        return;
    const QString path = historyFolder + u'/' + MeasDataName;
    if (KindOf(path) != DiskKind::File)
        return;
    const QByteArray bytes = ReadFileOrThrow(path);
    if (TotalLinesOf(bytes) == NoTotalLines)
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
