#include "common/SeenFiles.h"

#include "common/FileHelpers.h"
#include "common/Language.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/TextOrder.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

QByteArray Fingerprint(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

SeenFile SeenAs(const QString& path, const std::optional<QByteArray>& bytes)
{
    SeenFile seen;
    seen.path = path;
    seen.present = bytes.has_value();
    if (bytes)
        seen.digest = Fingerprint(*bytes);
    return seen;
}

SeenFile SeenNow(const QString& path)
{
    const DiskLookUp there = LookUp(path);
    if (there.kind == DiskKind::Missing && there.failure == 0)
        return SeenAs(path, std::nullopt);
    if (there.kind == DiskKind::File)
        if (const std::optional<QByteArray> bytes = ReadFileBytes(path))
            return SeenAs(path, bytes);
    // Something is there that cannot be read as a file: no fingerprint is
    // empty, so it matches nothing seen.
    SeenFile seen;
    seen.path = path;
    seen.present = true;
    return seen;
}

bool StillAsSeen(const SeenFile& seen)
{
    const SeenFile now = SeenNow(seen.path);
    return now.present == seen.present && (!now.present || (!now.digest.isEmpty() && now.digest == seen.digest));
}

QStringList ChangedSinceSeen(const QList<SeenFile>& seen)
{
    QStringList changed;
    for (const SeenFile& s : seen)
        if (!StillAsSeen(s) && !changed.contains(s.path))
            changed << s.path;
    return changed;
}

void TellChangedOutside(const QStringList& paths, QWidget* owner)
{
    if (paths.isEmpty())
        return;
    const QString text = UiTextOr(UiChangedOutside,
                                  QStringLiteral("These files were changed outside this window since it showed them "
                                                 "(by another copy of the program or by hand), so nothing has been "
                                                 "saved. Please choose the data again to see what it holds now, "
                                                 "then make your change again."));
    MsgBox(text + QStringLiteral("\r\n\r\n") + NameLines(paths), vbOKOnly | vbExclamation, QString(), owner);
}

FolderIdentity FolderIdentityOf(const QString& path)
{
    const std::optional<DiskStatus> status = StatusOf(path, false);
    if (!status || status->kind != DiskKind::Folder)
        return {};
    return {status->device, status->inode, status->birth, true};
}

void CheckFoldersAsSeen(const QList<SeenFolder>& folders, const LookAgain& again)
{
    QStringList named;
    QList<AppError> gone;
    for (const SeenFolder& seen : folders) {
        const auto atOrInside = [&seen](const QString& named) {
            return seen.path == named || seen.path.startsWith(named + u'/');
        };
        if (std::any_of(named.begin(), named.end(), atOrInside))
            continue;
        const FolderIdentity now = FolderIdentityOf(seen.path);
        if (now.known && (!seen.identity.known || now == seen.identity))
            continue;
        named << seen.path;
        gone << FileError(76, seen.path);
    }
    if (!gone.isEmpty())
        throw OneReport(gone);
    if (again.look) {
        KeepLookingAfterWaits(again);
        return;
    }
    QStringList key;
    for (const SeenFolder& seen : folders)
        key << seen.path + u'|' + QString::number(seen.identity.device) + u':' +
                   QString::number(seen.identity.inode) + u':' + QString::number(seen.identity.birth);
    KeepLookingAfterWaits({key.join(u'\n'), [folders] { CheckFoldersAsSeen(folders); }});
}

namespace {

QString Below(const QString& relative, const QString& name)
{
    return relative.isEmpty() ? name : relative + u'/' + name;
}

QString FullPath(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + u'/' + relative;
}

// The entries of `folder`/`relative` as a listing that removes nothing
// gives them, each plain file with its status: the temporary file of a
// write still running is no entry, and stays where it is.
QList<DiskEntry> EntriesOf(const QString& folder, const QString& relative)
{
    return ListFolder(FullPath(folder, relative), false, LeftOvers::Keep, true).entries;
}

// A folder that can be looked into: a real one whose name a path reaches.
bool Descends(const DiskEntry& e)
{
    return e.shown && !e.link && e.kind == DiskKind::Folder;
}

void AddBelow(SeenTree& tree, const QString& folder, const QString& relative)
{
    for (const DiskEntry& e : EntriesOf(folder, relative)) {
        const QString r = Below(relative, e.name);
        const bool descends = Descends(e);
        tree.entries.insert(r, descends ? FolderIdentityOf(FullPath(folder, r)) : FolderIdentity{});
        if (e.state)
            tree.files.insert(r, *e.state);
        if (descends)
            AddBelow(tree, folder, r);
    }
}

enum class Seen { AsSeen, CameIn, Changed };

// Whether the entry `relative` is what the tree saw under its name: a name
// seen, for a folder the entry of the disk seen, where that was known, and
// for a file seen with its status (`state` now, none when no plain file is
// there) that same status.
Seen AsSeen(const SeenTree& tree, const QString& folder, const QString& relative, bool isFolder,
            const std::optional<FileState>& state)
{
    const auto it = tree.entries.constFind(relative);
    if (!tree.taken || it == tree.entries.cend())
        return Seen::CameIn;
    if (isFolder)
        return !it->known || FolderIdentityOf(FullPath(folder, relative)) == *it ? Seen::AsSeen
                                                                                 : Seen::CameIn;
    if (it->known)
        return Seen::CameIn; // a folder was seen under the name
    const auto file = tree.files.constFind(relative);
    return file == tree.files.cend() || state == *file ? Seen::AsSeen : Seen::Changed;
}

void CameInBelow(const SeenTree& tree, const QString& folder, const QString& relative, NotAsShown& came)
{
    // Named in the order a user sees the folder's entries.
    QList<DiskEntry> entries = EntriesOf(folder, relative);
    std::sort(entries.begin(), entries.end(),
              [](const DiskEntry& a, const DiskEntry& b) { return ListedBefore(a.name, b.name); });
    for (const DiskEntry& e : entries) {
        const QString r = Below(relative, e.name);
        const bool descends = Descends(e);
        const Seen seen = AsSeen(tree, folder, r, descends, e.state);
        if (seen != Seen::AsSeen) {
            came.paths << FullPath(folder, r);
            came.changed = came.changed || seen == Seen::Changed;
        } else if (descends) {
            CameInBelow(tree, folder, r, came);
        }
    }
}

} // namespace

SeenTree SeenTreeOf(const QString& folder)
{
    SeenTree tree;
    tree.taken = true;
    tree.root = FolderIdentityOf(folder);
    if (tree.root.known)
        AddBelow(tree, folder, QString());
    return tree;
}

void TakeIntoSeenTree(SeenTree& tree, const QString& folder, const QString& relative)
{
    // The folders on the way are those this window wrote into: what else
    // came into them is still named by its own name. The file written is
    // seen as its status tells it now.
    QString r;
    for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts)) {
        r = Below(r, name);
        const FolderIdentity identity = FolderIdentityOf(FullPath(folder, r));
        tree.entries.insert(r, identity);
        tree.files.remove(r);
        if (!identity.known)
            if (const std::optional<FileState> state = FileStateOf(FullPath(folder, r)))
                tree.files.insert(r, *state);
    }
}

namespace {

// The entries of `seen` below `from` put below `to`.
template <typename Value>
void RenameBelow(QHash<QString, Value>& seen, const QString& from, const QString& to)
{
    const QString before = from + u'/';
    QHash<QString, Value> moved;
    for (auto it = seen.begin(); it != seen.end();) {
        if (it.key() == from || it.key().startsWith(before)) {
            moved.insert(to + it.key().mid(from.size()), it.value());
            it = seen.erase(it);
        } else {
            ++it;
        }
    }
    seen.insert(moved);
}

} // namespace

void RenameInSeenTree(SeenTree& tree, const QString& from, const QString& to)
{
    // A rename keeps a file's status: its files are still as seen.
    RenameBelow(tree.entries, from, to);
    RenameBelow(tree.files, from, to);
}

NotAsShown CameInSince(const SeenTree& tree, const QString& folder, const QString& below)
{
    NotAsShown came;
    if (!below.isEmpty()) {
        const QString path = FullPath(folder, below);
        const bool isFolder = KindOf(path, false) == DiskKind::Folder;
        if (const Seen seen =
                AsSeen(tree, folder, below, isFolder, isFolder ? std::nullopt : FileStateOf(path));
            seen != Seen::AsSeen)
            return {{path}, seen == Seen::Changed};
    }
    CameInBelow(tree, folder, below, came);
    return came;
}

void TellCameIn(const NotAsShown& came, QWidget* owner)
{
    if (came.isEmpty())
        return;
    const QString text =
        came.changed
            ? UiTextOr(
                  UiChangedSinceShown,
                  QStringLiteral("These files or folders came in or were changed since the program showed "
                                 "what they are in (by another copy of the program or by hand), so nothing "
                                 "has been deleted. Please choose it again to see what it holds now, then "
                                 "delete it again if you still want to:"))
            : UiTextOr(
                  UiCameInSinceShown,
                  QStringLiteral("These files or folders came in since the program showed what they are in "
                                 "(from another copy of the program or by hand), so nothing has been "
                                 "deleted. Please choose it again to see what it holds now, then delete it "
                                 "again if you still want to:"));
    MsgBox(text + QStringLiteral("\r\n\r\n") + NameLines(came.paths), vbOKOnly | vbExclamation, QString(),
           owner);
}
