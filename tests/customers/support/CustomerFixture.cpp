/*
 * Builds and inspects customer folders for the customer tests. Install copies the fixture tree
 * into a test's data folder, creates an outside BMP picture once per root, and rewrites
 * 3_旧形式/MeasData.csv so its placeholder names that picture's path. Snapshot maps each file's path,
 * relative to a folder, to its bytes; ExpectedAfterSave builds the same kind of map from the
 * fixture's input tree, with the placeholder replaced the same way, overlaid by its expected tree,
 * so the two compare after a save. ResetRecords clears the globals that UserDataRead and
 * UserDataSave share.
 */
#include "customers/support/CustomerFixture.h"

#include "customers/CustomerGlobals.h"
#include "platform/AnsiCodec.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace CustomerFixture {

namespace {

const QString Placeholder = QStringLiteral("@OLDPIC@");

QString FixtureRoot()
{
    return QStringLiteral(HX_FIXTURES "/customer");
}

QByteArray WithOlderPicture(const TestEnv& env, QByteArray bytes)
{
    // QByteArray::replace changes every occurrence; the placeholder is Latin-1 text, so toLatin1
    // gives its exact bytes.
    return bytes.replace(Placeholder.toLatin1(), OlderPicturePath(env).toUtf8());
}

} // namespace

void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Hidden entries are included and subfolders walked; folders are made explicitly so empty ones
    // are copied too.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The target path is the source path with the `from` prefix swapped for `to`.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

QString Key()
{
    return QStringLiteral("A001_山田商店");
}

QString OlderPicturePath(const TestEnv& env)
{
    return env.root() + QStringLiteral("/outside/old1.bmp");
}

QString Install(const TestEnv& env)
{
    const QString users = env.dataFolder() + QStringLiteral("/USER_DATA");
    CopyTree(FixtureRoot() + QStringLiteral("/input/USER_DATA"), users);
    const QString customer = users + u'/' + Key();

    // Made only when absent, so repeated installs under one root reuse the same picture.
    if (!QFile::exists(OlderPicturePath(env))) {
        QDir().mkpath(env.root() + QStringLiteral("/outside"));
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        picture.save(OlderPicturePath(env), "BMP");
    }

    const QString meas = customer + QStringLiteral("/3_旧形式/MeasData.csv");
    const QByteArray bytes = WithOlderPicture(env, Bytes(meas));
    QFile f(meas);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return customer;
}

QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Files only, so empty folders never appear; keys are relative paths without a leading slash.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size() + 1), Bytes(path));
    }
    return files;
}

QMap<QString, QByteArray> ExpectedAfterSave(const TestEnv& env)
{
    const QString input = FixtureRoot() + QStringLiteral("/input/USER_DATA/") + Key();
    QMap<QString, QByteArray> files = Snapshot(input);
    for (auto it = files.begin(); it != files.end(); ++it)
        it.value() = WithOlderPicture(env, it.value());
    const QMap<QString, QByteArray> changed =
        Snapshot(FixtureRoot() + QStringLiteral("/expected/USER_DATA/") + Key());
    // Files in the expected tree replace or add to the input's.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        files.insert(it.key(), it.value());
    return files;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray Lines(const QStringList& lines)
{
    return AnsiCodec::joinLines(lines);
}

void Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A non-fatal failure, so the test goes on and reports later checks too.
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    f.write(bytes);
}

QString MakeCustomer(const TestEnv& env, const QString& key)
{
    const QString c = env.dataFolder() + QStringLiteral("/USER_DATA/") + key;
    Put(c + QStringLiteral("/UserData.csv"),
        Lines({key.section(u'_', 0, 0), key.section(u'_', 1), "", "", "", "", "", "", "", "", "memo"}));
    Put(c + QStringLiteral("/MakerData.csv"), Lines({QStringLiteral("1")}));
    return c;
}

void ResetRecords()
{
    UserMemoryClear();
    Global::LoadedCustomerKey.clear();
    Global::ArrayConfiguration = ArrayConfigurationType{};
    Global::UserListCount = 0;
    // Row 1 and index 0, the same position InstallListedAndRead gives the listed fixture customer.
    Global::CurUserRow = 1;
    Global::CurUserIndex = 0;
}

} // namespace CustomerFixture
