#pragma once
// What a data file held when this window read it. Another copy of the
// program on a shared data folder, or a user with an editor, may save the
// same file while this window shows it. A command that writes such a file
// again first checks that the file still holds what this window read, so
// that it never writes its older view of the whole file over another's
// saved edit: where the file changed, the command names it and writes
// nothing, and the user chooses the customer, model or history again.
//
// A window that writes a file itself takes what it wrote as seen, so that
// several saves in a row are never taken for another's change.
#include "platform/Dialogs.h"
#include "platform/DiskNames.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// UI text telling that files were changed outside this window since it
// showed them, and that nothing was saved.
inline constexpr int UiChangedOutside = 867;

struct SeenFile {
    QString path;
    bool present = false; // a file was there
    QByteArray digest;    // the fingerprint of its bytes

    bool operator==(const SeenFile&) const = default;
};

// The file `path` as read: `bytes`, or none when no file was there.
SeenFile SeenAs(const QString& path, const std::optional<QByteArray>& bytes);
// The file `path` as the disk holds it now. A file that cannot be read
// counts as present with bytes no read ever gives, so that it is never
// taken for the one seen.
SeenFile SeenNow(const QString& path);
// True when `path` holds now what `seen` says it held: the same bytes, or
// still no file.
bool StillAsSeen(const SeenFile& seen);
// The paths of `seen` that no longer hold what was seen, in order.
QStringList ChangedSinceSeen(const QList<SeenFile>& seen);
// Tells the user in one box (exclamation, OK) that the files `paths` were
// changed outside this window since it showed them and that nothing was
// written (UI text UiChangedOutside, then each path on a line of its own).
void TellChangedOutside(const QStringList& paths, QWidget* owner = nullptr);

// Which entry of the disk a folder was when a list row or page was read
// from it. A rename keeps it; a copy, or a folder made anew under the name
// (another copy of the program renumbering its histories), is another.
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birth = 0;   // 0 where the file system keeps no birth time
    bool known = false; // false: nothing was there to tell, or nothing read

    bool operator==(const FolderIdentity&) const = default;
};
Q_DECLARE_METATYPE(FolderIdentity)

// The folder `path` as the disk holds it now: its identity when a real
// folder (no link) is there, else one not known.
FolderIdentity FolderIdentityOf(const QString& path);

// A folder a command acts on, as it was read: its full path and its
// identity then (one not known asks only that a folder is there).
struct SeenFolder {
    QString path;
    FolderIdentity identity;

    bool operator==(const SeenFolder&) const = default;
};

// The one check a command on a row or page makes before it acts: each of
// `folders` is still a folder under its path and, where its identity is
// known, still the folder read. Throws 76 naming every folder that is not
// (one description a line), so that the command writes, renames, makes and
// deletes nothing. A folder inside one already named is not named again
// (a customer folder gone is named, not its histories).
// Passed, the check is the running command's look at its folders, made
// again after each of its waits for the user (KeepLookingAfterWaits,
// platform/Dialogs.h): by `again` when given (a check that takes the
// folders as the command holds them then), else by this same check of
// `folders`.
void CheckFoldersAsSeen(const QList<SeenFolder>& folders, const LookAgain& again = {});

// What a window showed of a folder and of everything in it, for a command
// that deletes the folder whole: a delete deletes only what was there when
// the user was shown it. The path of every entry below the folder, for a
// folder which entry of the disk it was, and for a plain file what its
// status told of it (which file it was, its size and last write): a file
// rewritten since, by another copy of the program or by hand, is not what
// was shown.
struct SeenTree {
    bool taken = false;                     // false: nothing was seen, so nothing is as seen
    FolderIdentity root;                    // the folder itself
    QHash<QString, FolderIdentity> entries; // by path below the folder ("/" between names)
    QHash<QString, FileState> files;        // the plain files of `entries`, by the same path
};

// Everything below the folder `folder` as the disk holds it now. The
// temporary files of writes still running are left out, and kept.
SeenTree SeenTreeOf(const QString& folder);
// The entry `relative` of the tree's folder `folder`, and every folder on
// its way, taken as seen as they are now: this window made or wrote it
// itself, so that its own work is never taken for another's.
void TakeIntoSeenTree(SeenTree& tree, const QString& folder, const QString& relative);
// The entries seen below `from` are seen below `to` (a folder this window
// renamed).
void RenameInSeenTree(SeenTree& tree, const QString& from, const QString& to);

// What the folder `folder` holds now that `tree` did not see there.
struct NotAsShown {
    QStringList paths;    // full paths in listing order, each only once
    bool changed = false; // some of them are files rewritten since they were seen
    bool isEmpty() const { return paths.isEmpty(); }
};
// What the folder `folder` holds now below its entry `below` (the whole
// folder when empty) that `tree` did not see there: an entry under a name
// not seen, a folder that is another entry of the disk than the one seen
// under its name (moved in, or made anew), or a file whose status differs
// from the one seen (rewritten, or another file put in its place). A folder
// that came in is named, not what it holds. Everything there counts when
// nothing was seen.
NotAsShown CameInSince(const SeenTree& tree, const QString& folder, const QString& below = QString());

// UI texts telling that files or folders came in, or came in or were
// changed, since they were shown, and that nothing was deleted.
inline constexpr int UiCameInSinceShown = 883;
inline constexpr int UiChangedSinceShown = 885;
// Tells the user in one box (exclamation, OK) what of a folder is not as
// this window showed it and that nothing was deleted (UI text
// UiCameInSinceShown, or UiChangedSinceShown where a file changed, then
// the paths as NameLines gives them). Nothing when nothing is named.
void TellCameIn(const NotAsShown& came, QWidget* owner = nullptr);
