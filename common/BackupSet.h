#pragma once
// The full backup of the data folder and the import of a catalogue folder:
// naming, refusals and copying, without any window. The menu commands of
// the main window show the questions and the progress around them.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The four working folders a backup copies, in this order. BACKUP_DATA is
// not one of them.
const QStringList& BackupFolderNames();
// "Heliodex" followed by the date as yyyyMMdd, "_" and the time as HHmmss.
QString BackupSetName(const QDateTime& when);
// The backup set's folder in `chosen` for a backup started `when`: the set's
// name, and, when something of that name is there already (a second backup
// within the same second), the first free name with "_2", "_3", ... added.
// A name is free when neither the set nor its unfinished folder is there.
QString BackupTarget(const QString& chosen, const QDateTime& when);
// The folder a backup set is made in until every entry is copied into it
// and on the disk: the set's name with "Unfinished_" before it, beside the
// set. A backup that was killed or could not copy everything leaves its
// set there, never under the set's own name.
QString UnfinishedBackupFolder(const QString& target);
// True when a backup into `chosen` would land inside one of the data
// folder's working folders (and so copy a folder into itself).
bool BackupTargetRefused(const QString& chosen, const QString& dataFolder);

// UI text of the links a backup set does not hold.
inline constexpr int UiTextLinksNotCopied = 997;

struct BackupOutcome {
    int copied = 0;    // working folders copied whole
    int missing = 0;   // working folders the data folder does not have
    int failed = 0;    // working folders whose copy failed somewhere (reported by the copy)
    int notCopied = 0; // entries of the working folders not in the set
    // Of them, the links (and entries that are neither file nor folder),
    // which a set never holds, by their paths below the data folder.
    QStringList passedOver;
    QString folder; // where the set lies: the target when complete, else its unfinished folder
    bool complete() const { return failed == 0 && notCopied == 0; }
};
// Makes the set `target` of the data folder's working folders, every file
// and folder byte for byte (names included, whatever bytes they hold; the
// temporary files of writes passed over; links are not copied, and leave
// the set unfinished like any entry not copied), calling `progress` with
// 0 once its folder is made and with 1 to 4 after each working folder. The
// set is made in its unfinished folder, brought to the disk with one sync,
// and given the name `target` only when it is complete. A missing working
// folder is passed over; a copy that fails is reported by the copy (once
// per folder), and the copy goes on. Throws the classic error when the
// target or its unfinished folder is there already (58) or cannot be
// made, or when the sync or the final rename fails.
BackupOutcome CopyBackupSet(const QString& dataFolder, const QString& target,
                            const std::function<void(int)>& progress = {});

// True when the chosen folder's own name, whatever its letter case, is
// `folderName` (the catalogue folder's: MODULE_DATA or
// POWER_CONDITIONER_DATA).
bool ImportNameAccepted(const QString& chosen, const QString& folderName);
// True when the import would copy a folder onto itself, into itself, or
// into one of its own subfolders.
bool ImportOntoItself(const QString& source, const QString& target);
// The files of `source` (below it, links passed over) that `target`
// already holds under the same relative name (a name held in the other
// spelling counts, as the copy goes into it), as relative paths. A code
// page 932 name the source holds in UTF-8 as well is no part of the import
// (CopyFolderTree leaves it out and gives it for the import to name), so
// nothing in it clashes.
QStringList ImportClashes(const QString& source, const QString& target);
// The import's question before it replaces files the catalogue has
// already (Yes replaces them, No keeps them, Cancel imports nothing): UI
// text UiTextImportClashes, then the first NamesInABox of `clashes` (as
// ImportClashes gives them, the user's own copies beside a model among
// them), one a line, and, when there are more, UI text UiTextMoreClashes
// and their number (NamesForABox, platform/Dialogs.h).
inline constexpr int UiTextImportClashes = 928;
inline constexpr int UiTextMoreClashes = 932;
QString ImportClashQuestion(const QStringList& clashes);
// UI text of the names an import source holds twice, which it leaves out.
inline constexpr int UiTextTwinsNotImported = 801;
