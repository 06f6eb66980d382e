#pragma once
// The customer folder and its files: reading a customer into the shared
// records, and writing the records back.
//
//   {DataFolder}/USER_DATA/{code}_{name}/
//     UserData.csv, MakerData.csv
//     {UiText 520}/{UiText 521}          documents folder and its marker
//     {k}_{history name}/                one folder per history, k = 1..99
//       MeasData.csv, PictureData.csv, ConstructionContractor.csv
//       {UiText 540}/                    the history's picture folder
//
// All files are code page 932 with CR LF line ends. The parsers below work
// on bytes, so that anything a user or an older version left in a customer
// folder can be tried without a folder; a file shorter than its layout
// reads as if padded with empty lines.
#include "common/Language.h"
#include "common/TextHelpers.h"
#include "customers/CustomerRecords.h"
#include "platform/AppError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

using PictureNames = std::array<QString, Customer::PictureSlots>;
using PictureSlotFlags = std::array<bool, Customer::PictureSlots>;

// ---- Names and paths -----------------------------------------------------

// {DataFolder}/USER_DATA/{key}
QString UserDataFolder(const QString& key);
// Names from the language file: the documents folder, its marker file and
// a history's picture folder, as LanguageFolderName (common/Language.h)
// gives them: never empty, and names the program ships where the language
// file has no usable one.
QString DocumentsFolderName();
QString DocumentsMarkerName();
QString PictureFolderName();
// Folders named from the language file are found under the name of any
// language, as a switch of language leaves them where they are named, and
// whatever the installed language files hold: the names a history's picture
// folder (UI text 540) and a customer's documents folder (UI text 520) may
// have, as LanguageFolderNames gives them.
QStringList PictureFolderNames();
QStringList DocumentsFolderNames();
// The full path of the first of `names` that is a folder in `parent`; when
// there is none, of the one to make, parent/`newName` (the name in the
// language in use); empty when that is no usable name either. Nothing is
// made or renamed.
QString NamedFolderIn(const QString& parent, const QStringList& names, const QString& newName);
// The picture file `name` of the history folder `historyFolder`, as a full
// path: looked up, as PictureFileName does, in the folder `preferred` first
// (when given), then in the history's picture folders `pictureFolderNames`
// in order. Empty when none of them holds it; `unknown` as PictureFileName
// gives it for the first folder that cannot be looked into.
QString FindHistoryPicture(const QString& historyFolder, const QString& name,
                           const QStringList& pictureFolderNames, const QString& preferred = QString(),
                           std::optional<AppError>* unknown = nullptr);
// What writing PictureData.csv found of the pictures' files: those gone,
// whose references were dropped ("{history folder}: {file name}"), and the
// folders or files that could not be looked into, whose references were
// kept (each error once, 70 naming the folder or file).
struct PictureCheck {
    QStringList gone;
    QList<AppError> unknown;
};
// The name PictureData.csv holds for a history slot whose reference is
// `reference` (a full path in a picture folder of the history folder
// `historyFolder`): the file name as a picture folder of the history holds
// it now, looked up in the picture folder the reference names first (under
// the history's present name), then under every name of
// `pictureFolderNames`; `reference` becomes the path where it lies. A
// picture in none of them gives an empty name; when the disk says the
// reference names no file (and not one an older version kept outside the
// picture folder) it is gone: its reference is emptied and added to
// `check.gone`. When a folder it may lie in cannot be looked into, the
// reference is kept, its file name given, and the folder entered in
// `check.unknown`. An empty reference gives an empty name.
QString HistoryPictureName(const QString& historyFolder, QString& reference,
                           const QStringList& pictureFolderNames, PictureCheck& check);
// UI text telling of pictures whose references were removed because their
// files are gone.
inline constexpr int UiPicturesGone = 830;
// Tells the user what `check` found: the pictures gone (UI text
// UiPicturesGone, then one line each), and then, in one error report titled
// `title`, the first folder or file that could not be looked into (with
// " (+n)" for n more). Nothing when it found neither.
void ReportPictureCheck(const PictureCheck& check, const QString& title);
// The number a history folder's name begins with (the digits before its
// first "_"), when it is 1 to 99; 0 for any other name.
int HistoryFolderNumber(const QString& folderName);
// True when the name begins with a number outside the pages' 1 to 99
// ("0_Q", "00_Q", "100_Z"): digits, whatever their value, before its first
// "_".
bool HistoryNumberOffPages(const QString& folderName);
// The order of a customer's history pages: by the numbers of their
// folders, and folders of one number in the order a folder lists them.
// Each history folder is on the page of its number (record number - 1),
// whatever the gaps; where several have one number, each after the one
// before it ("1_Apple", "1_Berry", "2_Berry": pages 1, 2, 3).
bool HistoryPageBefore(const QString& a, const QString& b);
// The folder name of history record `index`: the folder it was read from or
// last saved to, else (index + 1) & "_" & its name.
QString HistoryFolderOf(const HistoryRecord& record, int index);
// The number of the loaded customer's pages before the empty one for a new
// history: one more than the index of the last record that has a folder on
// disk, 0 when none has. The pages run to it, whatever the gaps.
int LastHistoryNumber();

// Which history pages the one check of a customer command looks up with
// its customer folder: none, the page shown (HistoryPage), or every page.
enum class PagesChecked { None, Shown, All };
// The one check a command on a customer makes before it acts: the
// customer folder `folder` (a full path) is still a folder there and, where
// `identity` is known, still the folder read; so is the folder each history
// page asked for was read from (HistoryRecords' FolderName and FolderId).
// Throws 76 naming every folder that has gone or that another folder now
// stands in for (renamed, renumbered or made anew by hand or by another
// copy of the program; the customer folder alone when it is the one
// gone), and 58 naming a folder that now holds the number of a new history
// asked for, which the save would make; nothing is written then. History
// folders that are no page (copies beside a page) take no part. Passed, it
// is looked at again after each wait of the command (CheckFoldersAsSeen):
// by `again` when given.
void CheckCustomerFolders(const QString& folder, const FolderIdentity& identity, PagesChecked pages,
                          const LookAgain& again = {});
// The same for the customer the customer tab shows (LoadedCustomerKey and
// LoadedCustomerId), its pages as asked while the records are its own.
// Nothing for a new customer, which has no folder yet. After each wait of
// the command, the same check runs again.
void CheckLoadedCustomerFolder(PagesChecked pages = PagesChecked::None);
// The same for a command on the history folder `history` of a
// measurement tab's list (its full path and the folder read): throws 76
// naming its customer folder when that has gone, else naming the history
// folder when it has gone or another folder stands under its name; so that
// nothing is written into another history, nor made anew.
void CheckHistoryFolder(const SeenFolder& history);
// Why the folder of history record `record` of the customer folder
// `customer` (a full path) is not to be written: the classic number (70,
// 75) when it could not be read when its page was read (ReadFailure: the
// page shows nothing of it), or cannot be read now; 0 when it can, when
// the record has no folder, and when the folder is gone (the one check
// names that, 76).
int PageReadFailure(const QString& customer, const HistoryRecord& record);
// A writer on history page `page` of the loaded customer (a save, a
// picture's registration or removal, a deletion) refuses before anything
// is renamed or written when PageReadFailure says so: throws that error
// naming the folder.
void CheckPageReadable(int page);

// The files of the customer folder `folder` that a save of the customer the
// tab shows would write (UserData.csv, MakerData.csv and each named
// history's MeasData.csv, ConstructionContractor.csv and, unless
// `keepPictureData`, PictureData.csv, under the folders the records name)
// and that no longer hold what the tab read or this program last wrote
// there (LoadedCustomerFiles): another copy of the program or an editor
// saved them since. Full paths, in that order; empty when none.
QStringList CustomerFilesChangedOutside(const QString& folder, bool keepPictureData);
// Takes `bytes`, which this program has just written into the file `path`
// of the loaded customer's folder, as seen, so that its own writes are
// never taken for another's change.
void TakeWrittenAsSeen(const QString& path, const QByteArray& bytes);
// Takes the file or folder `path`, which this window has just made in the
// folder of the customer the tab shows (a picture, a documents folder), as
// shown there (LoadedCustomerTree), with the folders on its way: a delete
// of the customer or history is not stopped by this window's own work.
void TakeMadeAsShown(const QString& path);

// UI texts naming history folders that are no page, left as they are:
// copies beside another history's folder of their number, histories
// after the customer tab's 99 pages, and histories numbered outside them.
inline constexpr int UiHistoryCopies = 868;
inline constexpr int UiHistoriesNotShown = 881;
inline constexpr int UiHistoriesOffPages = 900;
// True the first time `text` is named since the user chose a customer in
// the customer list (pictures that cannot be shown, history copies), so
// that each is named once however often its page or customer is shown
// again; ForgetNamedPictures starts again.
bool FirstNamingSinceChoice(const QString& text);
// Names the loaded customer's history folders that are on no page once
// since the user chose the customer, in one box: its copies
// (HistoryCopies, UI text UiHistoryCopies), its histories after the
// last page (HistoriesNotShown, UI text UiHistoriesNotShown) and those
// numbered outside the pages (HistoriesOffPages, UI text
// UiHistoriesOffPages), each folder on a line of its own (NameLines);
// nothing when it has none.
void NameFoldersNotShownOnce();

// ---- Parsers (bytes of one file) -----------------------------------------

// UserData.csv: lines 1 to 10 and the memo (line 11 to the end).
UserDataRecordType ParseUserData(const QByteArray& bytes);
// MakerData.csv into the stored part of `into` (TotalPm, GroupMaker,
// StringRows, GroupPowCon, ExtMemo). Groups after the end of the file and
// rows of fewer than five fields are left as `into` holds them; the derived
// tables are never touched.
void ParseMakerData(const QByteArray& bytes, ArrayConfigurationType& into);
// One total line of MeasData.csv: the value after "SEL_OK," (any letter
// case, up to the next ","), or "----" for an unmarked line.
QString ReadMarkedTotal(const QString& line);

struct MeasDataContent {
    HistoryRecord record;       // name, date, totals and memo
    PictureNames olderPictures; // lines 6 to 9: picture paths of older versions
};
// MeasData.csv of the history folder `folderName`. An empty file gives the
// name after the folder name's first "_" and "----" totals.
MeasDataContent ParseMeasData(const QByteArray& bytes, const QString& folderName);
// Whether the save writes the totals marked: the last of the file's first
// three lines contains "SEL_OK" in any letter case.
bool MeasDataTotalsMarked(const QByteArray& bytes);
// The file with lines 6 to 9 emptied where `which` is set; every other line
// keeps its bytes. Lines end in CR LF.
QByteArray ClearOlderPictureLines(const QByteArray& bytes, const PictureSlotFlags& which);
// PictureData.csv: the picture file names of slots 1 to 4. A line that is
// no plain file name (a path separator, "." or "..") reads empty: a
// reference never leaves the picture folder.
PictureNames ParsePictureData(const QByteArray& bytes);
// ConstructionContractor.csv: name, phone, person of contractors 0 to 4.
ContractorRecord ParseContractors(const QByteArray& bytes);

// ---- Writers (bytes of one file) -----------------------------------------

// Each writer takes the file as it stands (`before`, empty for none): a
// line whose text the records hold unchanged keeps its bytes exactly
// (DataFileBytes), so that code page 932's twin forms of a character stay
// the form they were read in.
QByteArray UserDataBytes(const UserDataRecordType& user, const QByteArray& before = QByteArray());
QByteArray MakerDataBytes(const ArrayConfigurationType& array, const QByteArray& before = QByteArray());
// MeasData.csv; lines 6 to 9 hold `olderPictures` (older versions' picture
// paths not yet copied into the picture folder), empty in the usual case.
QByteArray MeasDataBytes(const HistoryRecord& history, bool marked, const PictureNames& olderPictures = {},
                         const QByteArray& before = QByteArray());
// PictureData.csv. A name the file cannot hold as it is (a character code
// page 932 lacks, or a line break) is written as an empty line, never with
// a "?" that would name another file; the program names its copies so
// that this never happens (PicCopyName).
QByteArray PictureDataBytes(const PictureNames& names);
QByteArray ContractorBytes(const ContractorRecord& contractors, const QByteArray& before = QByteArray());

// Lines of the files before their memo.
inline constexpr int UserDataFields = 10;
inline constexpr int MakerDataLines = 91;
inline constexpr int MeasDataLines = 9;
inline constexpr int ContractorLines = 15;

// The bytes each text of the loaded customer's files stands on in the
// folder of `key` now (DataFileTextBytes: a memo's lines joined), for
// checking the texts a save would write (TextNotHeldRefusal): UserData.csv's
// ten fields and memo, MakerData.csv's 91 lines and memo, and for each
// named history record, in the folder the save writes it into,
// MeasData.csv's nine lines and memo and ConstructionContractor.csv's
// fifteen lines. A file that is not there gives empty bytes.
struct CustomerTextBytes {
    QList<QByteArray> user, maker;
    std::array<QList<QByteArray>, Customer::MaxHistories> meas, contractors;
};
CustomerTextBytes CustomerTextBytesOnDisk(const QString& key);

// ---- Folder procedures ---------------------------------------------------

// Reads the customer folder `folder` (the key code & "_" & name) into
// UserDataRecord, the stored part of ArrayConfiguration, HistoryRecords,
// ContractorRecords, HistoryCount and HistoryFolderNames, and the files a
// save writes as read into RecordsFiles. A history an older version left
// parked under "~renumber-<n>-<m>" by a renumbering cut short is put back
// first, under a number of its own. The records are
// replaced only when the whole customer was read; a missing UserData.csv
// changes nothing without a message, other failures show the report titled
// "UserDataRead" (or "UserDataRead2" for a history that cannot be read
// whole) and change nothing, so that no later save writes a half-read
// customer over its files. A file that is there is read whatever the length
// of its path. GroupRatedPm and the coefficient tables keep their values.
// "Histories" (ShowHistoryTotalHook) counts every folder HistoryCount
// counts, those past the 99 names it keeps too: each is on a page, named
// when the customer is chosen (NameFoldersNotShownOnce), or no history.
// A history folder that may not be read is a page that shows nothing of
// it (ReadFailure), named whenever it is shown (MeasDataPageChange).
// Histories of older versions are brought into the current layout on the
// way (pictures copied into the picture folder; the path of a picture that
// could not be copied stays in MeasData.csv for a later read). Picture
// names of PictureData.csv are matched without regard to letter case.
// Returns true when a customer was read.
bool UserDataRead(const QString& folder);
// Reads the histories named in HistoryFolderNames (entries 0 to
// HistoryCount - 1) of the customer folder `folder` into fresh
// HistoryRecords and ContractorRecords. A folder without a number of 1 to
// 99 is no page (one named after its own history is named, as above); a
// history that cannot be read whole is reported ("UserDataRead2") and
// leaves the records as they were. True when every history was read.
bool UserDataRead2(const QString& folder);

// Writes the loaded customer to {DataFolder}/USER_DATA/{key}: first runs
// UserDataScreenToRecordsHook (when installed) to take the screen into the
// records, enters the customer in UserListItems (a new customer, CurUserRow
// 0, gets the entry after the listed ones), then writes MakerData.csv, the
// documents folder, the folder and files of every named history 1 to 99
// (creating or renaming its folder to {k}_{name}; PictureData.csv only when
// `keepPictureData` is false, each reference as HistoryPictureName finds its
// picture, what it found told of once at the end by ReportPictureCheck) and
// UserData.csv last. Every file is written
// whole through the one write path, and every file's text is made into
// bytes first: a character code page 932 cannot hold, or a text that would
// read back as another (common/TextHelpers.h), fails the save (error 5)
// before anything is written. An older picture path that the read
// could not copy is written back into MeasData.csv as it was. For the
// customer the tab shows, a file it would write that no longer holds what
// the tab read (CustomerFilesChangedOutside) is named (TellChangedOutside,
// every such file in one box) before anything is written, and false is
// returned; what the save writes is taken as seen. Returns false
// after the report titled "UserDataSave" when anything failed, with the
// classic number and the file or folder named; files not yet written, and
// the file that failed, keep their old content. The customer folder is
// made only for a customer not read from disk (LoadedCustomerKey empty):
// the folder of a loaded customer that is not there is 76 naming it, and
// nothing is written; so is a history it would write whose folder could
// not be read (PageReadFailure), named with its error.
bool UserDataSave(const QString& key, bool keepPictureData);
