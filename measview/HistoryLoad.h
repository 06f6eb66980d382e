#pragma once
// Loading a construction history: its folder, its measurement files, the
// tick memory, and the four views of its measurements (as shown, as
// measured, Pm-corrected, STC-corrected). Plain code over files and records;
// CmbHistorySel_Click (measview/MeasViewTab.h) lays the result out.
//
// In every view entry 0 is the total of the ticked measurements and entry i
// (1 to count) the i-th measurement file in name order; entries after count
// stay empty.
#include "customers/CustomerRecords.h"
#include "instrument/MeasRecord.h"
#include "measview/Corrections.h"
#include "measview/TickMemory.h"
#include "platform/AppError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The measurement files of a history folder (names YYMMDD_HHNNSS_NNNN-AA-SS.csv,
// one character per "?"), sorted by character codes: the first 800 of them,
// as full paths. `beyond`, when given, gets the names of the others. Names
// the listing cannot show are reported (ListFolderNames) unless `report` is
// false (a look at the folder, not a list the user sees).
QStringList HistoryMeasFiles(const QString& historyFolder, QStringList* beyond = nullptr, bool report = true);

// One measurement file of a history, as the history load reads it: the
// history variant of the measurement file with the load's rules (currents
// outside 0 to below 60 become "0", the powers V x I, the fill factor of an
// older labelled file). A labelled file without its version line gives an
// empty record. An empty file, or one that cannot be read, keeps its row:
// its record holds "--" in the fields the list shows.
MeasRecord ReadHistoryMeasFile(const QString& path);
// The same for a file's bytes (none: the file could not be read).
MeasRecord HistoryMeasRecord(const std::optional<QByteArray>& bytes);

// Empties every field and point text of `rec`.
void ClearRecord(MeasRecord& rec);

// Whether a line of the tick memory file ticks its row: its text before its
// first "," reads "TRUE" in any letter case.
bool TickMemoryLineTicks(QByteArrayView line);
// The tick flags that the tick memory file's bytes give a history of `count`
// measurements: count + 1 entries, 1 for a line whose text before its first
// "," reads "TRUE" in any letter case, else 0. A file of any other number of
// lines than count + 1 ticks nothing.
std::vector<std::uint8_t> TickMemoryFlags(const QByteArray& bytes, int count);

// The corrected views a load leaves to be made when they are first needed
// (most choices of a history only ever show it as measured): the correction
// data the load took, and which views are still to be made from the
// records as measured.
struct PendingCorrections {
    CorrectionSet set;
    int count = 0;       // measurements loaded
    bool pmCorr = false; // the Pm-corrected view is still to be made
    bool stc = false;    // the STC-corrected view is still to be made
    // Entries 0 to made - 1 of a view still to be made that are made
    // already (a view is made a part at a time while the user looks at the
    // list).
    int pmCorrMade = 0;
    int stcMade = 0;
};

struct HistoryViews {
    std::vector<MeasRecord> shown;  // what the list shows after the load
    std::vector<MeasRecord> raw;    // as measured
    std::vector<MeasRecord> pmCorr; // Pm-corrected, once made
    std::vector<MeasRecord> stc;    // STC-corrected, once made
    PendingCorrections pending;
};

enum class CorrectedView { PmCorrected, StcCorrected };

// Makes the view `which` into `view` when `pending` says the load left it
// to be made: entry 0 the total's empty state ("--" fields, no points),
// entry i (1 to the count) the correction of `raw` entry i with the load's
// correction data, entries after the count empty; `pending` then says it is
// made. A view already made is left as it is. With `most` of 0 or more, only
// the next `most` entries not yet made are made (the view is made whole
// once every entry is). The records are corrected on several threads; the
// result does not depend on how many, nor on the parts it is made in.
void MakeCorrectedView(const std::vector<MeasRecord>& raw, std::vector<MeasRecord>& view,
                       PendingCorrections& pending, CorrectedView which, int most = -1);

// Reads the files `paths` (at most 800; entry i - 1 is measurement i) into
// the shown and the as-measured view of `views`, and returns the flags the
// corrections with the data of `array` raise; the corrected views are left
// to MakeCorrectedView, with that data. Every view gets entries 0 to 800:
// entry 0 the total's empty state ("--" fields, no points), entries after
// the last file empty. The vectors' storage is used again when they
// already have that size, so that a load does not first hand megabytes
// back and take them anew. The files are read on several threads; the
// result does not depend on how many. `progress`, when given, is told (files done, files) now and then,
// always on the calling thread. `unreadable`, when given, gets the entries
// (1 to the count, in order) of the files that could not be read.
// `stamps`, when given, gets entry i - 1 for file i: its stamp, looked at
// just before it was read (a change after that gives it another stamp
// than the content read), none for a file that could not be read.
using LoadProgress = std::function<void(int done, int total)>;
CorrectionFlags LoadHistoryViews(const QStringList& paths, const ArrayConfigurationType& array,
                                 HistoryViews& views, const LoadProgress& progress = {},
                                 std::vector<int>* unreadable = nullptr,
                                 std::vector<std::optional<FileStamp>>* stamps = nullptr);

// A whole history as its load takes it from its folder: the measurement
// files into `views` (LoadHistoryViews), and the ticks of its tick memory,
// each on the file it was written for (measview/TickMemory.h).
struct LoadedHistory {
    QStringList paths;
    std::vector<std::uint8_t> ticks; // entries 0 to paths.size()
    CorrectionFlags flags;
    // What the list cannot show: the measurement files that could not be
    // read (their rows show what an empty file's does), each named in one
    // report (OneReport); or the history folder, when it could not be
    // listed. For the report once the list is made.
    std::optional<AppError> unreadable;
    // Ticks of the tick memory that could not be placed were cleared (why,
    // and the files named where known): the user is to be told.
    TicksCleared ticksCleared = TicksCleared::None;
    QStringList ticksDropped;
    // The tick memory as the load read it.
    TickMemoryOnDisk tickMemory;
    // The stamps of the files read, by name (LoadHistoryViews).
    FileStamps stamps;
};
// `progress` hears (0, files) once the files are listed, then as
// LoadHistoryViews tells it.
LoadedHistory LoadHistory(const QString& historyFolder, const ArrayConfigurationType& array,
                          HistoryViews& views, const LoadProgress& progress = {});
