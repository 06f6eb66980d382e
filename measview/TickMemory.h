#pragma once
// The tick memory CheckMemory.csv keeps one line per list row: the total
// row, then the history's measurement files in name order. A tick belongs to
// a measurement, not to a row. Beside it the program keeps a file of its own,
// the tick names (TickNamesFileName), which says which measurement file each
// line was written for, together with a fingerprint of the CheckMemory.csv
// bytes those names go with, and what the totals (MeasData.csv lines 3 to 5)
// were summed from: the fingerprint of the totals and the names of the
// ticked files they are the sums of, each with the stamp (size and last
// write) it had when the content summed was read. A load puts each tick on the file its
// line was written for, whatever was added, removed or renamed since, and
// whatever step a command was killed at. The form of CheckMemory.csv does
// not change:
// a history without tick names (one of an older data folder), or whose
// CheckMemory.csv another writer changed (an older program, a second copy
// that keeps only CheckMemory.csv, a hand edit), has its lines taken by
// position, as before; only where position cannot be trusted are its ticks
// cleared, and the user told.
//
// Every command that renames, adds or removes files of a history first
// writes the tick names with the names its change will leave (a renamed
// file's tick under its old and its new name, a removed one's marked as
// going; a file moved in is in none, so unticked), then changes the files,
// then writes the memory anew for the files the folder then holds. Each
// starts from the ticks on disk at that moment, so that another copy's ticks
// stay where it put them. Every totals write first notes what the totals are
// summed from, then writes MeasData.csv: the totals stored are shown only
// while exactly the files they were summed from are ticked and there, each
// with the stamp it had when it was read (StoredTotalsBelongToTicks),
// whatever step a command was killed at and whatever was changed by hand.
// A command that rewrites a ticked file under another name (the in-place
// edit) first ends the claim of the totals stored on it; one that rewrites
// it under its own name changes nothing it sums to. A window writes the memory and totals from
// its list only while the list shows every file the memory ticks; otherwise
// it lists the history again first (ListAgainIfFilesChanged,
// measview/MeasViewTab.h).
#include "platform/AppError.h"
#include "platform/FileIo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// UI texts of the notice that ticks that could not be put back on their
// measurements were cleared, and of what the program found: the tick memory
// changed outside the program, or measurement files changed (the files
// named after it).
inline constexpr int UiTicksCleared = 866;
inline constexpr int UiTickMemoryChanged = 899;
inline constexpr int UiTickedFilesChanged = 898;

inline const QString TickMemoryFileName = QStringLiteral("CheckMemory.csv");
// The history's file that holds the totals of its ticked measurements.
inline const QString MeasDataName = QStringLiteral("MeasData.csv");
// A name no user gives a file and no data file has: a listing keeps it (it
// is no temporary file of the write path, whose names begin ".heliodex~"),
// and a backup copies it with the CheckMemory.csv it goes with.
inline const QString TickNamesFileName = QStringLiteral(".heliodex-ticks");

// Ticks by measurement: the total row's, and the names (without folder) of
// the ticked measurement files.
struct NamedTicks {
    bool total = false;
    QSet<QString> files;
};

// The ticks of list rows by name: memory[0] is the total row's, memory[i]
// that of the measurement loaded from paths[i - 1].
NamedTicks TicksByName(const std::vector<bool>& memory, const QStringList& paths);

// A tick memory to be written: CheckMemory.csv's bytes, and for each of its
// lines from line 1 on the names of the files it stands for (one, or a
// renamed file's old and new name).
struct TickMemoryImage {
    QByteArray bytes;
    QList<QStringList> names; // names[i - 1]: those of line i
};

// The tick memory of a history whose measurement files are `paths` (full
// paths or names, in any order): the total row's line, then one line per
// file in the order a load lists them.
TickMemoryImage TickMemoryFor(const NamedTicks& ticks, const QStringList& paths);

// A file renamed by a change: its old name, its new one; a file a change
// removes has an empty new name (its tick goes with it, and no load takes
// that for a file changed outside the program).
using FileRenames = QList<QPair<QString, QString>>;
// The removal of the files `paths` (full paths or names), as renames.
FileRenames FileRemovals(const QStringList& paths);
// `image` with each renamed file's new name beside its old one.
void AddRenames(TickMemoryImage& image, const FileRenames& renames);

// The fingerprint of the totals MeasData.csv's bytes `measData` hold (its
// lines 3 to 5), as the tick names keep it.
QByteArray TotalsFingerprint(const QByteArray& measData);

// A measurement file totals were summed from: its names (one, or a renamed
// file's old and new), and its stamp as it was when the content summed was
// read (none: the file is no longer vouched for, a command rewrites it).
struct SummedFile {
    QStringList names;
    std::optional<FileStamp> stamp;
    bool operator==(const SummedFile&) const = default;
};
// What totals were summed from: their TotalsFingerprint, and each ticked
// measurement file.
struct SummedFrom {
    QByteArray totals;
    QList<SummedFile> files;
    bool operator==(const SummedFrom&) const = default;
};
// The stamps of a history's measurement files by name (without folder), as
// they were when their content was read.
using FileStamps = QHash<QString, FileStamp>;
// What the totals of fingerprint `totals` over the files `image` ticks are
// summed from, each file with its stamp of `stamps`. None where a ticked
// file has none there: its content was not read, so not summed, and such
// totals are never vouched for.
std::optional<SummedFrom> SummedFromTicks(const QByteArray& totals, const TickMemoryImage& image,
                                          const FileStamps& stamps);

// What a tick memory write does with the records of what totals were summed
// from. Records of other totals than those MeasData.csv holds can no longer
// be shown, and are dropped, but for those of the files the totals written
// are summed from (another view's totals of the same ticks).
struct TotalsSources {
    // The TotalsFingerprint of the totals MeasData.csv holds now: the
    // records of those stay. None: every record stays.
    std::optional<QByteArray> stored;
    // The totals about to be written, and what from.
    std::optional<SummedFrom> written;
    // Files a command renames: it rewrites them, so that the records kept
    // no longer vouch for them (their stamps are dropped) until totals are
    // written again with the stamps of the files as rewritten.
    FileRenames renames;
};

// The tick names' bytes that go with `image`: its names with the
// fingerprint of its bytes, after the record of the CheckMemory.csv now on
// disk (`memoryOnDisk`, with the tick names now on disk), kept so that a
// CheckMemory.csv not yet replaced still finds its names; then the records
// of what totals were summed from, as `totals` says. The tick names on disk
// as they are where none of this changes them, or where it only drops
// records.
QByteArray TickNamesBytes(const TickMemoryImage& image, const std::optional<QByteArray>& memoryOnDisk,
                          const std::optional<QByteArray>& namesOnDisk, const TotalsSources& totals = {});

// A history's tick memory as the disk holds it.
struct TickMemoryOnDisk {
    std::optional<QByteArray> memory; // CheckMemory.csv's bytes; none: no such file
    std::optional<QByteArray> names;  // the tick names' bytes; none: no such file
    // Something that is no file stands where the tick names go (a folder a
    // user made): the ticks work without tick names, which cannot be
    // written there.
    bool namesNotAFile = false;
    // CheckMemory.csv or the tick names is there but cannot be read: the
    // classic error naming it. Then neither is written.
    std::optional<AppError> unreadable;

    bool sameFilesAs(const TickMemoryOnDisk& other) const
    {
        return memory == other.memory && names == other.names && namesNotAFile == other.namesNotAFile &&
               !unreadable && !other.unreadable;
    }
};
// Reads the tick memory of `historyFolder` (none of it when the folder is
// empty). The disk only.
TickMemoryOnDisk ReadTickMemoryOnDisk(const QString& historyFolder);

// The ticks a load gives the measurement files `loaded` (names, in list
// order) from a history's CheckMemory.csv (`memory`) and tick names
// (`names`); `beyond` are the measurement files the listing holds after
// the first 800, which a load leaves out.
//   - Tick names that hold the fingerprint of `memory`: each line's tick
//     goes to the files it names; a file no line names (added by hand) is
//     unticked. A ticked line none of whose files is listed any more (renamed,
//     moved or deleted outside the program, or past the 800th) is dropped,
//     and its file named in `dropped`; one a command removed goes silently.
//   - No tick names, or tick names that do not vouch for `memory` (another
//     writer changed it, or they are empty, cut short or no tick names): the
//     lines by position, when there is exactly one per row and no more than
//     800 files. Otherwise no row is ticked: silently where there are no
//     tick names and the lines do not fit the files, as ever.
// `cleared` says what made the load clear ticks it could not place, which
// the user is told.
enum class TicksCleared {
    None,
    MemoryChanged, // CheckMemory.csv changed outside the program and does not fit
    FilesChanged,  // ticked files are no longer listed (`dropped`, where known)
};
struct PlacedTicks {
    std::vector<std::uint8_t> ticks; // entries 0 to loaded.size()
    TicksCleared cleared = TicksCleared::None;
    QStringList dropped;
};
PlacedTicks PlaceTicks(const std::optional<QByteArray>& memory, const std::optional<QByteArray>& names,
                       const QStringList& loaded, const QStringList& beyond);
// The same for the tick memory as read from disk: one that cannot be read
// ticks nothing and clears nothing (it is placed once it can be read); tick
// names that are no file count as none.
PlacedTicks PlaceTicks(const TickMemoryOnDisk& disk, const QStringList& loaded, const QStringList& beyond);

// Whether MeasData.csv's totals (`measData`, the bytes of the history
// `historyFolder`'s MeasData.csv) are shown, printed and saved: the one rule
// every reader of them follows; where it says no, they read "----".
//   - No totals stored: nothing to show; true.
//   - Tick names there: only where they record the totals as summed from
//     exactly the files ticked now that are in the folder (the tick memory
//     placed on the folder's listing as a load places it, PlaceTicks), each
//     with the stamp it has now (one status call per ticked file). Tick
//     names without such a record (of an earlier build, whose records have
//     no stamps; or the totals written by another writer), a tick memory
//     that cannot be read or placed: false.
//   - No tick names (an older program's data folder): true where there is no
//     CheckMemory.csv, or its lines fit the files listed (one per row).
// Reads the tick memory and, where it must, lists the folder and looks at
// the status of the ticked files; never opens a measurement file.
bool StoredTotalsBelongToTicks(const QString& historyFolder, const QByteArray& measData);

// What the tick memory of `historyFolder` ticks now, by name, on the files
// the folder holds. None when position cannot be trusted (PlaceTicks'
// MemoryChanged, or more than 800 files without tick names): the memory is
// then left for the next load to clear and tell. `dropped` gets the files
// whose ticks are no longer placed. Throws the classic error naming
// CheckMemory.csv or the tick names when it is there but cannot be read.
std::optional<NamedTicks> ReadNamedTicks(const QString& historyFolder, QStringList* dropped = nullptr);
// The same for the tick memory `disk` already read from `historyFolder`
// (readable); `placed` gets how the ticks were placed on the files.
std::optional<NamedTicks> NamedTicksOf(const QString& historyFolder, const TickMemoryOnDisk& disk,
                                       PlacedTicks& placed);

// Writes `image` as the tick memory of `historyFolder`, as `disk` read it
// just before: the tick names first (TickNamesBytes, with `totals`), then
// CheckMemory.csv, each only where its bytes change; tick names that are no
// file are left as they are. Throws the classic error naming the file that
// cannot be read (`disk`) or written. Returns the tick memory as it then is.
TickMemoryOnDisk WriteTickMemory(const QString& historyFolder, const TickMemoryImage& image,
                                 const TickMemoryOnDisk& disk, const TotalsSources& totals = {});
// The same with the tick memory read from disk now.
void WriteTickMemory(const QString& historyFolder, const TickMemoryImage& image);

// Writes the tick memory of `historyFolder` anew for the measurement files
// it holds now, each tick of `ticks` on its file, renamed files (`renames`)
// under both names; the tick of a file that is gone goes with it. What the
// totals stored were summed from stays noted, renamed files under both
// names. A folder without CheckMemory.csv is left without one.
void RewriteTickMemory(const QString& historyFolder, const NamedTicks& ticks,
                       const FileRenames& renames = {});

// Empties the totals (lines 3 to 5) of the MeasData.csv of `historyFolder`
// when the folder holds no measurement file: a history whose measurements
// were all deleted has no ticked one. Nothing where there is no MeasData.csv.
void ClearTotalsWithoutMeasurements(const QString& historyFolder);

// Tells the user in one box that ticks that could not be put back on their
// measurements were cleared, and why; `files` named after it. The window's
// side (measview/MeasViewTab.cpp).
void TellTicksCleared(TicksCleared why, const QStringList& files);

// The files of the loaded history's list (MeasFilePaths 0 to MeasFileCount - 1),
// and its ticks by name (DisplayTickMemory over them).
QStringList LoadedMeasFiles();
NamedTicks LoadedTicksByName();
// The tick memory of the loaded history, written for the files the next
// load of its folder lists, each tick on its file (TickMemoryFor). The
// rows stay where the load put them while an in-place edit renames a file,
// but the memory follows the files' name order, which the next load lists
// the rows in; after such a rename the folder is listed again, as the next
// load takes its first 800 names.
TickMemoryImage LoadedTickMemory();

// Runs `change`, which renames (`renames`), adds or removes files of
// `historyFolder`, so that every tick stays on its measurement whatever
// step the change stops at: first the tick memory is written with `ticks`
// (what it ticks before the change) for the files there now, a renamed
// file's tick under both its names; then `change` runs; then the memory is
// written anew for the files the folder holds, also when `change` fails
// half-way (the error of `change` is the one thrown).
template <class Change>
void KeepTicksOnTheirFiles(const QString& historyFolder, const NamedTicks& ticks, Change&& change,
                           const FileRenames& renames = {})
{
    RewriteTickMemory(historyFolder, ticks, renames);
    try {
        change();
    } catch (...) {
        try {
            RewriteTickMemory(historyFolder, ticks, renames);
        } catch (...) {
        }
        throw;
    }
    RewriteTickMemory(historyFolder, ticks, renames);
}

// The same with the ticks that the folder's own tick memory holds now, so
// that the change keeps another writer's ticks; when they cannot be placed,
// the memory is left as it is. Ticks of files gone since it was written are
// dropped, and the user is told, but for the files the change itself names
// (which it reports). A tick memory that cannot be read stops the change
// before anything is done (the classic error naming it).
template <class Change>
void KeepTicksOnTheirFiles(const QString& historyFolder, Change&& change, const FileRenames& renames = {})
{
    QStringList dropped;
    const std::optional<NamedTicks> ticks = ReadNamedTicks(historyFolder, &dropped);
    for (const auto& [from, to] : renames)
        dropped.removeAll(from);
    if (!dropped.isEmpty())
        TellTicksCleared(TicksCleared::FilesChanged, dropped);
    if (ticks)
        KeepTicksOnTheirFiles(historyFolder, *ticks, std::forward<Change>(change), renames);
    else
        change();
}
