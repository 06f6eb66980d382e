// The temporary files of the write path: those a killed write leaves are
// never listed, counted or copied, and go where their folder below the
// data folder is next listed; a write still running keeps its own, no
// user's file is taken for one, and nothing is removed outside the data
// folder.
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/DiskNames.h"
#include "platform/FileIo.h"
#include "platform/FolderReader.h"
#include "platform/TemporaryNames.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Temporaries : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    void put(const QString& name, const QByteArray& bytes = "user's\r\n") const
    {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Everything on disk in `at`, hidden names included.
    static QStringList onDisk(const QString& at)
    {
        QStringList names = QDir(at).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
    // The names a listing gives (that leaves the temporary files as they are).
    QStringList listed() const
    {
        QStringList names;
        for (const DiskEntry& e : ListFolder(folder, false, LeftOvers::Keep).entries)
            names << e.name;
        names.sort();
        return names;
    }
    // Kills a write of `name` at each of its three steps, in a child each
    // time: three temporary files, made by the writer itself.
    void killWrites(const QString& name) const
    {
        for (int step = 1; step <= 3; ++step) {
            const ChildResult child = RunInChild({}, [&](const auto&) {
                FileIoFaults::KillAt(step);
                WriteFileAtomic(folder + u'/' + name, QByteArray(100000, 'n'));
                return 0;
            });
            ASSERT_EQ(child.signal, SIGKILL) << step;
        }
    }

    TestEnv env;
    QString folder = env.dataFolder() + QStringLiteral("/USER_DATA/K001_Kimura/1_East");
};

QString base36(qint64 n)
{
    return QString::number(n, 36);
}

} // namespace

TEST_F(Temporaries, KilledWritesLeaveFilesThatNoListingShowsAndTheNextListingRemoves)
{
    put(QStringLiteral("MeasData.csv"), "old\r\n");
    put(QStringLiteral("240503_000001_0001-01-01.csv"));
    killWrites(QStringLiteral("MeasData.csv"));
    const QStringList user{QStringLiteral("240503_000001_0001-01-01.csv"), QStringLiteral("MeasData.csv")};
    const QStringList killed = onDisk(folder);
    ASSERT_EQ(killed.size(), 5) << killed.join(u' ').toStdString();

    // Neither shown nor counted nor copied, and left alone by listings that
    // only read (a folder of the user's own).
    EXPECT_EQ(listed(), user);
    const QString copy = env.root() + QStringLiteral("/copy");
    const TreeCopy copied = CopyTreePlainly(folder, copy, [](const AppError&) { ADD_FAILURE(); }, {});
    EXPECT_EQ(copied.entries, 2);
    EXPECT_EQ(onDisk(copy), user);
    EXPECT_EQ(onDisk(folder), killed);

    // The next listing of the folder removes them, and nothing else.
    const FolderListing next = ListFolder(folder);
    EXPECT_EQ(next.leftOversRemoved, 3);
    EXPECT_EQ(next.entries.size(), 2);
    EXPECT_EQ(onDisk(folder), user);
    QFile old(folder + QStringLiteral("/MeasData.csv"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old\r\n");

    // The folder reader of the customer list and the catalogue does the same.
    killWrites(QStringLiteral("UserData.csv"));
    ASSERT_EQ(onDisk(folder).size(), 5);
    QStringList files = FolderReader(folder).files();
    files.sort();
    EXPECT_EQ(files, user);
    EXPECT_EQ(onDisk(folder), user);
}

TEST_F(Temporaries, AWriteStillRunningKeepsItsTemporaryFile)
{
    // This process's own write, under way.
    auto running = std::make_unique<TemporaryName>("MeasData.csv");
    const QByteArray name = running->name();
    EXPECT_TRUE(name.startsWith(".heliodex~")) << name.constData();
    put(QString::fromUtf8(name), "half");
    EXPECT_EQ(TemporaryStateOf(name), TemporaryState::Running);
    EXPECT_EQ(ListFolder(folder).leftOversRemoved, 0);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(onDisk(folder).size(), 1);
    // Once it ended without its rename (as after a kill of its process), it
    // is a left-over.
    running.reset();
    EXPECT_EQ(TemporaryStateOf(name), TemporaryState::LeftOver);
    EXPECT_EQ(ListFolder(folder).leftOversRemoved, 1);
    EXPECT_TRUE(onDisk(folder).isEmpty());

    // Another process of the program, writing still.
    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::alarm(60);
        ::close(ready[0]);
        const TemporaryName own("UserData.csv");
        const int fd = ::open((QFile::encodeName(folder) + '/' + own.name()).constData(),
                              O_WRONLY | O_CREAT | O_EXCL, 0600);
        (void)!::write(ready[1], "r", 1);
        char c;
        (void)!::read(hold[0], &c, 1);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(ListFolder(folder).leftOversRemoved, 0);
    EXPECT_EQ(onDisk(folder).size(), 1);
    EXPECT_TRUE(listed().isEmpty());
    // Killed: its file goes with the next listing.
    ::kill(other, SIGKILL);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_EQ(ListFolder(folder).leftOversRemoved, 1);
    EXPECT_TRUE(onDisk(folder).isEmpty());
    ::close(ready[0]);
    ::close(hold[1]);
}

// A deletion takes its folder out of every list in one rename before it
// empties it: killed on the way, it leaves a folder that no listing shows,
// no copy takes, and the next listing of its parent removes; a folder that
// could not be emptied whole is not even renamed.
TEST_F(Temporaries, ADeletionKilledHalfWayLeavesAFolderThatTheNextListingRemoves)
{
    const QString customer = env.dataFolder() + QStringLiteral("/USER_DATA/K001_Kimura");
    ASSERT_TRUE(QDir().mkpath(customer + QStringLiteral("/2_West/Pictures")));
    const QStringList whole{"240503_000001_0001-01-01.csv", "MeasData.csv", "Pictures"};
    // Killed before its rename, before its first removal, and before the
    // removal of its picture folder.
    for (int kill : {1, 2, 4}) {
        SCOPED_TRACE(kill);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Pictures")));
        put(QStringLiteral("MeasData.csv"));
        put(QStringLiteral("240503_000001_0001-01-01.csv"));
        const ChildResult child = RunInChild({}, [&](const auto&) {
            FileIoFaults::KillAt(kill);
            RemoveTreeOrThrow(SetAsideForDeletionOrThrow(folder));
            return 0;
        });
        ASSERT_EQ(child.signal, SIGKILL);
        if (kill == 1) {
            EXPECT_EQ(onDisk(folder), whole);
            continue;
        }
        const QStringList left = onDisk(customer);
        ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
        EXPECT_TRUE(left[0].startsWith(".heliodex~") && left[0].endsWith("~deleted~1_East"))
            << left[0].toStdString();
        // Neither listed nor copied, by the listings that only read.
        EXPECT_EQ(ListFolder(customer, false, LeftOvers::Keep).entries.size(), 1);
        const QString copy = env.root() + QStringLiteral("/copy%1").arg(kill);
        CopyTreePlainly(customer, copy, [](const AppError&) { ADD_FAILURE(); }, {});
        EXPECT_EQ(onDisk(copy), QStringList{"2_West"});
        // The next listing removes it, with everything in it.
        EXPECT_EQ(FolderReader(customer).subfolders(), QStringList{"2_West"});
        EXPECT_EQ(onDisk(customer), QStringList{"2_West"});
    }

    // A file the owner may not write stops the deletion before its rename.
    ASSERT_TRUE(QDir().mkpath(folder));
    put(QStringLiteral("locked.csv"));
    QFile::setPermissions(folder + QStringLiteral("/locked.csv"), QFileDevice::ReadOwner);
    try {
        SetAsideForDeletionOrThrow(folder);
        ADD_FAILURE() << "not refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 70);
        EXPECT_EQ(e.description, "Permission denied: " + folder + "/locked.csv");
    }
    EXPECT_EQ(onDisk(customer), (QStringList{"1_East", "2_West"}));
    QFile::setPermissions(folder + QStringLiteral("/locked.csv"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Only the name the present writer gives is a temporary file. Names in the
// shapes earlier development builds of the writer used ("<name>.<id>.<n>",
// "<measurement>.XXXXXX") are what users call their own copies every day:
// they are listed and kept, even with the id of a process that has ended.
TEST_F(Temporaries, OnlyThePresentWritersNamesAreTemporaryFiles)
{
    const QString ended = base36(EndedProcessId());
    const QStringList leftOvers{
        QStringLiteral(".heliodex~") + ended + QStringLiteral("~3~MakerData.csv"),
        QStringLiteral(".heliodex~") + ended + QStringLiteral("~0~240503_000001_0001-01-01.csv"),
    };
    QStringList users{
        QStringLiteral("240503_000001_0001-01-01.csv.AbC123"),
        QStringLiteral("240503_000001_0001-01-01.csv.241201"),
        QStringLiteral("MeasData.csv.") + ended + QStringLiteral(".1k"),
        QStringLiteral("UserData.csv.") + ended + QStringLiteral(".0"),
        QStringLiteral("AS-250.dat.") + ended + QStringLiteral(".7"),
        QStringLiteral("UserData.csv.old.1"),
        QStringLiteral("MakerData.csv.2024.1"),
        QStringLiteral("MeasData.csv.backup"),
        QStringLiteral("UserData.csv.AbC123"),
        QStringLiteral("report.csv.") + ended + QStringLiteral(".1"),
        QStringLiteral("MeasData.csv.") + ended + QStringLiteral(".FINAL"),
        QStringLiteral("heliodex~") + ended + QStringLiteral("~3~x"),
        QStringLiteral(".heliodex~"),
        QStringLiteral(".heliodex~x~3"),
        QStringLiteral(".heliodex~XY~3~x"),
    };
    for (const QString& name : leftOvers + users)
        put(name);
    for (const QString& name : users)
        EXPECT_EQ(TemporaryStateOf(name.toUtf8()), TemporaryState::None) << name.toStdString();
    // A folder is never a temporary file, whatever its name.
    const QString folderNamed = QStringLiteral(".heliodex~") + ended + QStringLiteral("~4~x");
    ASSERT_TRUE(QDir(folder).mkdir(folderNamed));
    users << folderNamed;
    users.sort();

    EXPECT_EQ(listed(), users);
    EXPECT_EQ(ListFolder(folder).leftOversRemoved, leftOvers.size());
    EXPECT_EQ(onDisk(folder), users);
}

// A left-over goes only where the folder lies below the data folder, by its
// path and where it really is; a folder outside it (one picked to import
// from, a documents folder) is the user's, and nothing in it is removed.
TEST_F(Temporaries, NothingIsRemovedOutsideTheDataFolder)
{
    const QString data = env.dataFolder();
    const QString disk = env.root() + QStringLiteral("/disk");
    // USER_DATA kept on another disk; a history folder linked out of it.
    ASSERT_TRUE(QDir(data + QStringLiteral("/USER_DATA")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/USER_DATA/K001_Kimura")));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(disk + QStringLiteral("/USER_DATA"), data + QStringLiteral("/USER_DATA")));
    ASSERT_TRUE(QFile::link(disk + QStringLiteral("/elsewhere"),
                            data + QStringLiteral("/USER_DATA/K001_Kimura/2_Linked")));
    const struct {
        const char* what;
        QString place;
        QString dataFolder;
        bool removed;
    } cases[] = {
        {"a maker folder", data + QStringLiteral("/MODULE_DATA/Alpha"), data, true},
        {"FORWARD_DATA", data + QStringLiteral("/FORWARD_DATA"), data, true},
        {"a working folder on another disk", data + QStringLiteral("/USER_DATA/K001_Kimura"), data, true},
        {"a folder linked out of its working folder",
         data + QStringLiteral("/USER_DATA/K001_Kimura/2_Linked"), data, false},
        {"the other disk by its own path", disk + QStringLiteral("/USER_DATA/K001_Kimura"), data, false},
        {"an import source", env.root() + QStringLiteral("/import/MODULE_DATA/Alpha"), data, false},
        {"the data folder itself", data, data, false},
        {"a maker folder while no data folder is chosen", data + QStringLiteral("/MODULE_DATA/Alpha"),
         QString(), false},
    };
    const QString name =
        QStringLiteral(".heliodex~") + base36(EndedProcessId()) + QStringLiteral("~0~GM-300.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(c.place));
        const QString leftOver = c.place + u'/' + name;
        QFile f(leftOver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        Global::DataFolder = c.dataFolder;
        // The listings and the folder reader alike; neither lists it.
        const FolderListing listing = ListFolder(c.place);
        EXPECT_EQ(listing.leftOversRemoved, c.removed ? 1 : 0);
        EXPECT_TRUE(std::none_of(listing.entries.begin(), listing.entries.end(),
                                 [&](const DiskEntry& e) { return e.name == name; }));
        EXPECT_FALSE(FolderReader(c.place).files().contains(name));
        EXPECT_EQ(QFileInfo::exists(leftOver), !c.removed);
        QFile::remove(leftOver);
    }
    Global::DataFolder = data;
}
