#include "common/SeenFiles.h"

#include "common/FileHelpers.h"
#include "common/Language.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"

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
