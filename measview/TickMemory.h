#pragma once
// The tick memory CheckMemory.csv keeps one line per list row: the total
// row, then the history's measurement files in name order. A tick belongs to
// a measurement, not to a row. Beside it the program keeps a file of its own,
// the tick names (TickNamesFileName), which says which measurement file each
// line was written for, together with a fingerprint of the CheckMemory.csv
// bytes those names go with. A load puts each tick on the file its line was
// written for, whatever was added, removed or renamed since, and whatever
// step a command was killed at; where it cannot know that, it clears the
// ticks and says so. The form of CheckMemory.csv does not change: a history
// without tick names (one of an older data folder) has its lines taken by
// position, as before.
//
// Every command that renames, adds or removes files of a history first
// writes the tick names with the names its change will leave (a renamed
// file's tick under its old and its new name; a file moved in is in none,
// so unticked), then changes the files, then writes the memory anew for the
// files the folder then holds.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// UI text of the notice that ticks a load could not place were cleared.
inline constexpr int UiTicksCleared = 866;

inline const QString TickMemoryFileName = QStringLiteral("CheckMemory.csv");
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

// A file renamed by a change: its old name, its new one.
using FileRenames = QList<QPair<QString, QString>>;
// `image` with each renamed file's new name beside its old one.
void AddRenames(TickMemoryImage& image, const FileRenames& renames);

// The tick names' bytes that go with `image`: its names with the
// fingerprint of its bytes, after the record of the CheckMemory.csv now on
// disk (`memoryOnDisk`, with the tick names now on disk), kept so that a
// CheckMemory.csv not yet replaced still finds its names. The tick names
// on disk as they are where the memory on disk is `image`'s and they name
// its lines as `image` does.
QByteArray TickNamesBytes(const TickMemoryImage& image, const std::optional<QByteArray>& memoryOnDisk,
                          const std::optional<QByteArray>& namesOnDisk);

// The ticks a load gives the measurement files `loaded` (names, in list
// order) from a history's CheckMemory.csv (`memory`) and tick names
// (`names`); `beyond` are the measurement files the listing holds after
// the first 800, which a load leaves out.
//   - Tick names that hold the fingerprint of `memory`: each line's tick
//     goes to the files it names; a file no line names (added by hand) is
//     unticked.
//   - No tick names: the lines by position, when there is exactly one per
//     row and no more than 800 files (else none).
//   - Tick names of another CheckMemory.csv: no row is ticked.
// `lost` is set when a tick of a measurement is cleared that a load could
// not place for certain (tick names of another CheckMemory.csv, one line per
// row of a listing cut at 800 files, a ticked file among `beyond`): the user
// is told. Lines that do not fit the files are cleared silently, as ever.

struct PlacedTicks {
    std::vector<std::uint8_t> ticks; // entries 0 to loaded.size()
    bool lost = false;
};
PlacedTicks PlaceTicks(const std::optional<QByteArray>& memory, const std::optional<QByteArray>& names,
                       const QStringList& loaded, const QStringList& beyond);

// PlaceTicks with the tick memory of `historyFolder`, for the files
// `loaded` and `beyond` of its listing (HistoryMeasFiles).
PlacedTicks ReadPlacedTicks(const QString& historyFolder, const QStringList& loaded,
                            const QStringList& beyond);

// What the tick memory of `historyFolder` ticks, by name. None when its
// ticks cannot be placed (PlaceTicks' `lost`): the memory is then left for
// the next load to clear and tell.
std::optional<NamedTicks> ReadNamedTicks(const QString& historyFolder);

// Writes `image` as the tick memory of `historyFolder`: the tick names
// first (TickNamesBytes), then CheckMemory.csv, each only where its bytes
// change. Throws the classic error naming the file that cannot be written.
void WriteTickMemory(const QString& historyFolder, const TickMemoryImage& image);

// Writes the tick memory of `historyFolder` anew for the measurement files
// it holds now, each tick of `ticks` on its file, renamed files (`renames`)
// under both names; the tick of a file that is gone goes with it. A folder
// without CheckMemory.csv is left without one.
void RewriteTickMemory(const QString& historyFolder, const NamedTicks& ticks,
                       const FileRenames& renames = {});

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

// The same with the ticks that the folder's own tick memory holds; when they
// cannot be placed, the memory is left as it is.
template <class Change> void KeepTicksOnTheirFiles(const QString& historyFolder, Change&& change)
{
    if (const std::optional<NamedTicks> ticks = ReadNamedTicks(historyFolder))
        KeepTicksOnTheirFiles(historyFolder, *ticks, std::forward<Change>(change));
    else
        change();
}
