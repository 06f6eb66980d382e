#include "common/BackupSet.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "common/Language.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/DiskNames.h"
#include "platform/FileIo.h"

namespace {

// True when nothing of the name `path` is there, not even a dangling link.
bool nameFree(const QString& path)
{
    return KindOf(path, false) == DiskKind::Missing;
}

// The last name of a path, "." and ".." taken as the names they stand for.
QString lastName(const QString& path)
{
    QStringList names;
    for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
        if (name == u"..") {
            if (!names.isEmpty())
                names.removeLast();
        } else if (name != u".") {
            names << name;
        }
    }
    return names.isEmpty() ? QString() : names.last();
}

} // namespace

const QStringList& BackupFolderNames()
{
    static const QStringList names{QStringLiteral("USER_DATA"), QStringLiteral("MODULE_DATA"),
                                   QStringLiteral("POWER_CONDITIONER_DATA"), QStringLiteral("FORWARD_DATA")};
    return names;
}

QString BackupSetName(const QDateTime& when)
{
    return QStringLiteral("Heliodex") + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString BackupTarget(const QString& chosen, const QDateTime& when)
{
    QString base = chosen;
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString name = base + BackupSetName(when);
    QString target = name;
    for (int n = 2; !nameFree(target) || !nameFree(UnfinishedBackupFolder(target)); ++n)
        target = name + u'_' + QString::number(n);
    return target;
}

QString UnfinishedBackupFolder(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    return target.left(slash + 1) + QStringLiteral("Unfinished_") + target.mid(slash + 1);
}

bool BackupTargetRefused(const QString& chosen, const QString& dataFolder)
{
    for (const QString& name : BackupFolderNames())
        if (PathIsInside(chosen, dataFolder + u'/' + name))
            return true;
    return false;
}

BackupOutcome CopyBackupSet(const QString& dataFolder, const QString& target,
                            const std::function<void(int)>& progress)
{
    // A set under its own name is always whole: it is made under another
    // name, which says that it is not, and renamed when it is.
    const QString making = UnfinishedBackupFolder(target);
    for (const QString& path : {target, making})
        if (!nameFree(path))
            throw FileError(58, path);
    MakeFolderOrThrow(making);
    if (progress)
        progress(0);
    BackupOutcome outcome;
    outcome.folder = making;
    int k = 0;
    for (const QString& name : BackupFolderNames()) {
        const QString source = dataFolder + u'/' + name;
        // A working folder is made by the first command that needs it: one
        // the data folder does not have yet holds nothing to save.
        if (FolderCheck(source).isEmpty()) {
            ++outcome.missing;
        } else {
            // A backup set replaces nothing: plain copies, made durable
            // together below.
            const TreeCopy copy = CopyTreePlainly(source, making + u'/' + name);
            outcome.notCopied += copy.notCopied();
            for (const QString& below : copy.passedOver)
                outcome.passedOver << name + u'/' + below;
            if (copy.notCopied() == 0)
                ++outcome.copied;
            else
                ++outcome.failed;
        }
        if (progress)
            progress(++k);
    }
    SyncFileSystemOrThrow(making);
    if (outcome.complete()) {
        RenameOrThrow(making, target);
        outcome.folder = target;
        // The new name too is on the disk before the set is called done.
        SyncFileSystemOrThrow(target);
    }
    return outcome;
}

bool ImportNameAccepted(const QString& chosen, const QString& folderName)
{
    return lastName(chosen).toUpper() == folderName;
}

bool ImportOntoItself(const QString& source, const QString& target)
{
    return PathIsInside(target, source) || PathIsInside(source, target);
}

QStringList ImportClashes(const QString& source, const QString& target)
{
    // Found as the copy goes: a name the catalogue holds in the other
    // spelling is that entry.
    return TreeClashes(CleanPath(source), target);
}

QString ImportClashQuestion(const QStringList& clashes)
{
    return Global::UiText.value(UiTextImportClashes) + QStringLiteral("\r\n\r\n") +
           NamesForABox(clashes, UiTextOr(UiTextMoreClashes,
                                          QStringLiteral("Files of the same names not listed here:")));
}
