#pragma once
// The in-place edit of a measurement in either list (the measurement list
// of a construction history, the instrument-data list), without a window:
// what a typed value does to the record, and the files of an accepted edit.
//
// The six edit columns: 0 the date F1, 1 the time F2, 2 the serial (first
// four characters of F0), 3 the group (characters 6 and 7 of F0, 1 to 10),
// 4 the sub-number (last two characters of F0), 5 the measuring position F3.
#include "instrument/MeasFile.h"
#include "instrument/MeasRecord.h"
#include "platform/FileIo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

enum class MeasEditVerdict {
    Accepted,      // the record holds the value (or keeps its own, see below)
    Refused,       // nothing changes (the box keeps the value typed)
    RefusedChar,   // as Refused, and the user is told why (UiMeasEditBadChar)
};

// How Enter in an in-place edit box ended.
enum class MeasEditEnd {
    Closed,  // the value was taken, or there was nothing to edit
    Refused, // the value was not taken: the box stays open with it
};

struct MeasEditResult {
    MeasEditVerdict verdict = MeasEditVerdict::Refused;
    MeasRecord rec; // the record after the edit (Accepted)
    // The measuring position is longer than 14 bytes in code page 932: the
    // notice UiLongPosition is shown, the position is stored whole.
    bool longPosition = false;
};

// UI text of the notice on a long measuring position.
inline constexpr int UiLongPosition = 778;
// UI text of the refusal of a character that the file or its name cannot carry.
inline constexpr int UiMeasEditBadChar = 958;
// UI text naming the measuring position (the file's label of it).
inline constexpr int UiPositionField = 603;

// The typed date (column 0) as "YY/MM/DD" when it reads as a calendar date
// (year, month and day, separated by "/"; a year of one or two digits is
// 2000 to 2029 below 30 and 1930 to 1999 from 30); else the text as typed.
QString EditDateText(const QString& typed);
// The typed time (column 1) as "HH:NN:SS" when it reads as a time of day;
// else the text as typed.
QString EditTimeText(const QString& typed);

// Applies `typed`, entered over `column` of `rec`'s row, to a copy of the
// record. `cellText` is what the list cell shows (the present sub-number).
// A date or time that has the form but is no date or time, and a
// sub-number of 0 over a present one that is not 0, are accepted and leave
// the record as it was (its file is written all the same). A serial that a
// file name cannot carry (a character that file names refuse, a comma, a
// control character, a machine-dependent character or one code page 932
// lacks) and a measuring position holding a comma or a character code page
// 932 cannot hold are RefusedChar.
MeasEditResult ApplyMeasEdit(const MeasRecord& rec, int column, const QString& typed, const QString& cellText);

// ApplyMeasEdit with its messages: a RefusedChar value is refused with UI
// text UiMeasEditBadChar (exclamation), a position holding a character
// code page 932 cannot hold with the refusal that names the field and the
// character (common/TextHelpers.h); a long measuring position is noted
// with UiLongPosition (information). The record after the edit, or none
// when the value is refused.
std::optional<MeasRecord> TakeMeasEdit(const MeasRecord& rec, int column, const QString& typed,
                                       const QString& cellText);

// The path an edited record's file takes: its name from its date, time and
// number, in the folder of `oldPath`. Throws AppError 52 when the name would
// leave the folder or is not of the form YYMMDD_HHNNSS_NNNN-AA-SS.csv that
// the lists take (a record read from no file has "--" there), and 58 naming
// the entry when a different file already bears that name, also one whose
// name differs only in letter case (the old file under another letter case
// is no other file).
QString MeasEditTarget(const QString& oldPath, const MeasRecord& rec);

// How a list makes the record its row shows from a measurement file's bytes.
using MeasFileReading = std::function<MeasRecord(const QByteArray& bytes)>;

// Whether the measurement file `path` still holds what its list row shows,
// `listed`: read as the list reads it (`read`) it gives that record, or it
// holds the very bytes an edit writes for that record with `written` (what
// this window itself wrote last, which is never taken for another's
// change). A file that another copy of the program, or a user, saved
// meanwhile with any value changed gives false: the edit would write the
// row's older values over it. Throws AppError 53 or 70 naming the file when
// it is gone or cannot be read.
bool MeasFileAsListed(const QString& path, const MeasRecord& listed, const MeasFileReading& read,
                      const MeasFileWriteOptions& written);

struct MeasEditWrite {
    QString path;
    QByteArray bytes;
};

// The files of an accepted edit: the measurement's file (writes[0]) takes
// its new bytes and name so that at every step there is exactly one file of
// the measurement, the old or the new: the new bytes are written whole over
// the file of the old name, then that file is renamed to the new name in
// one step, never over another file (58 naming it); then any copy is
// written whole. The old file must be there and readable beforehand (53 or
// 70 naming it, nothing written). On any failure everything done is undone
// (the file renamed back and given its old bytes, a copy made removed, a
// file written over given its old bytes back) and the error thrown again.
// `stamp`, when given, gets the stamp of the measurement's file as written
// (platform/FileIo.h), which the rename keeps.
void CommitMeasEditFiles(const QString& oldPath, const QList<MeasEditWrite>& writes,
                         FileStamp* stamp = nullptr);
