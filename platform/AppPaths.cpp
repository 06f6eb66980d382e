/*
 * Answers where the program, language, data and runtime folders lie, each from a test override in
 * Global when one is set and from the system otherwise. resolvedPath and isRefusedSystemFolder
 * judge a path both as written and as reached through links. findCaseInsensitive gives the name a
 * folder lists for a file in any letter case, and languageFolder relies on it.
 */
#include "platform/AppPaths.h"

#include "platform/DiskNames.h"
#include "platform/FileIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace AppPaths {

QString programFolder()
{
    if (!Global::ProgramFolderOverride.isEmpty())
        return QDir::cleanPath(Global::ProgramFolderOverride);
    // applicationDirPath needs a QCoreApplication. Before one exists, or in a process without one,
    // the current folder stands in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString languageFolder()
{
    // Found as Windows finds it, without regard to letter case; the exact
    // name first, and that name when there is none yet.
    const QString program = programFolder();
    const QString name = QStringLiteral("LANGUAGE");
    QString found = name;
    // The exact name is tried first, so the folder listing is read only when no folder of that
    // spelling is there.
    if (KindOf(program + u'/' + name) != DiskKind::Folder) {
        const QString listed = findCaseInsensitive(program, name, true);
        if (!listed.isEmpty())
            found = listed;
    }
    return program + u'/' + found + u'/';
}

QString driveCRoot()
{
    if (!Global::DriveCRootOverride.isEmpty())
        return QDir::cleanPath(Global::DriveCRootOverride);
    return programFolder();
}

QString home()
{
    if (!Global::HomeOverride.isEmpty())
        return QDir::cleanPath(Global::HomeOverride);
    return QDir::homePath();
}

QString defaultDataFolder()
{
    return home() + QStringLiteral("/SOLAR_DATA/Heliodex");
}

QString runtimeFolder()
{
    if (!Global::RuntimeFolderOverride.isEmpty())
        return Global::RuntimeFolderOverride;
    QString r = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (r.isEmpty())
        r = QDir::tempPath();
    return r;
}

QString resolvedPath(const QString& path)
{
    QString rest;
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString real = RealPath(at);
    // Walks up until RealPath gives an answer, collecting the cut-off tail. For example,
    // /data/new/x, where only /data exists and is a link to /mnt/d, ends as /mnt/d/new/x.
    while (real.isEmpty() && at != u"/") {
        const qsizetype slash = at.lastIndexOf(u'/');
        rest = at.mid(slash) + rest;
        // A path just below the root, such as /x, has its slash at position 0, so the walk goes up
        // to "/".
        at = slash > 0 ? at.left(slash) : QStringLiteral("/");
        real = RealPath(at);
    }
    return QDir::cleanPath((real.isEmpty() ? at : real) + rest);
}

bool isRefusedSystemFolder(const QString& path)
{
    if (path.isEmpty())
        return true;
    static const char* roots[] = {"/bin", "/boot", "/dev", "/etc", "/lib", "/proc", "/sbin", "/sys", "/usr"};
    auto refused = [](const QString& p) {
        if (p.isEmpty() || p == QStringLiteral("/"))
            return true;
        for (const char* r : roots) {
            const QString root = QString::fromLatin1(r);
            // Matching the root itself, or the root followed by '/', keeps /usr/local refused but
            // lets /library through.
            if (p == root || p.startsWith(root + u'/'))
                return true;
        }
        return false;
    };
    const QString written = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    // Both forms are checked. A link such as /lib64 leading into /usr passes the test on the
    // written path but fails the one on the resolved path.
    return refused(written) || refused(resolvedPath(written));
}

QString loginUserName()
{
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    if (u.isEmpty()) {
        // Services and containers often start without USER or LOGNAME.
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
            u = QString::fromLocal8Bit(pw->pw_name);
    }
    return u;
}

QString findCaseInsensitive(const QString& folder, const QString& fileName, bool foldersOnly)
{
    // By the names as the lists show them, whatever bytes they are on
    // disk; the first by name when several differ only in case.
    QString found;
    for (const DiskEntry& e : ListFolder(folder).entries) {
        if (!e.shown || e.name.compare(fileName, Qt::CaseInsensitive) != 0)
            continue;
        if (e.target == DiskKind::Missing || e.target == DiskKind::Other)
            continue;
        if (foldersOnly && e.target != DiskKind::Folder)
            continue;
        // The smallest name compared without case wins, and ties go to the smaller exact UTF-16
        // order, so the result does not depend on listing order. Of "language" and "LANGUAGE",
        // "LANGUAGE" is chosen.
        if (found.isEmpty() || QString::compare(e.name, found, Qt::CaseInsensitive) < 0 ||
            (QString::compare(e.name, found, Qt::CaseInsensitive) == 0 && e.name < found))
            found = e.name;
    }
    return found;
}

} // namespace AppPaths
