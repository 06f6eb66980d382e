// Backup sets and catalogue imports as plain code: names, refusals, and
// what a copy takes and leaves.
#include "common/BackupSet.h"

#include "common/AppGlobals.h"
#include "common/FileHelpers.h"
#include "platform/FileIo.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <gtest/gtest.h>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    // Makes the missing parent folders first, then replaces any content of the file with the
    // bytes.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every file and folder below `root`, relative, sorted.
QStringList tree(const QString& root)
{
    QStringList out;
    // Hidden and System entries are listed too, so nothing under the root escapes the comparison.
    // mid removes the root and its slash.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size() + 1);
    out.sort();
    return out;
}

// A fixed moment, so the set names built from it are known in advance.
const QDateTime kWhen(QDate(2017, 5, 12), QTime(9, 30, 15));

} // namespace

class BackupSetTest : public ::testing::Test {
  protected:
    // env is declared first, so it is constructed before data and place, which read from it.
    TestEnv env;
    QString data = env.dataFolder();
    QString place = env.root() + QStringLiteral("/backups");
    // Each test starts with an empty backups folder of its own.
    void SetUp() override { QDir().mkpath(place); }
};

TEST_F(BackupSetTest, TheSetIsNamedByDateAndTimeAndNeverReused)
{
    EXPECT_EQ(BackupSetName(kWhen), QStringLiteral("Heliodex20170512_093015"));
    // Hour, minute and second are zero-padded to two digits each: 23:05:09 gives "_230509".
    EXPECT_EQ(BackupSetName(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9))),
              QStringLiteral("Heliodex20241231_230509"));

    // A root gets no second separator; a trailing one is not doubled.
    EXPECT_EQ(BackupTarget(QStringLiteral("/"), kWhen), QStringLiteral("/Heliodex20170512_093015"));
    EXPECT_EQ(BackupTarget(place + u'/', kWhen), place + QStringLiteral("/Heliodex20170512_093015"));

    // Within the same second the next backup gets a name of its own, also
    // beside a set left unfinished.
    QDir().mkpath(place + QStringLiteral("/Heliodex20170512_093015"));
    // An existing set of the same name makes the next target take "_2".
    EXPECT_EQ(BackupTarget(place, kWhen), place + QStringLiteral("/Heliodex20170512_093015_2"));
    put(place + QStringLiteral("/Heliodex20170512_093015_2"), "a file of that name");
    // A file of that name counts as taken, so the next target is "_3".
    EXPECT_EQ(BackupTarget(place, kWhen), place + QStringLiteral("/Heliodex20170512_093015_3"));
    QDir().mkpath(place + QStringLiteral("/Unfinished_Heliodex20170512_093015_3"));
    // An unfinished folder of a name also counts as taken, so "_3" is skipped for "_4".
    EXPECT_EQ(BackupTarget(place, kWhen), place + QStringLiteral("/Heliodex20170512_093015_4"));
    // The unfinished name is the set's last path component with "Unfinished_" in front, in the
    // same place.
    EXPECT_EQ(UnfinishedBackupFolder(place + QStringLiteral("/Heliodex20170512_093015_4")),
              place + QStringLiteral("/Unfinished_Heliodex20170512_093015_4"));
}

TEST_F(BackupSetTest, ATargetInsideAWorkingFolderIsRefused)
{
    QDir().mkpath(data + QStringLiteral("/USER_DATA/A001"));
    QDir().mkpath(data + QStringLiteral("/BACKUP_DATA"));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/USER_DATA"), env.root() + QStringLiteral("/alias")));
    const struct {
        const char* chosen;
        bool refused;
    } cases[] = {
        {"/data/USER_DATA", true},
        {"/data/USER_DATA/A001", true},
        {"/data/MODULE_DATA/new/deeper", true}, // not there yet
        {"/data/POWER_CONDITIONER_DATA", true},
        {"/data/FORWARD_DATA/x", true},
        {"/alias/A001", true}, // through a link into USER_DATA
        {"/data/USER_DATA/../BACKUP_DATA", false},
        {"/data", false},
        {"/data/BACKUP_DATA", false},
        {"/data/USER_DATA_OLD", false},
        {"/backups", false},
    };
    // A target is refused inside any of the four working folders, even for a path that does not
    // exist yet, and also when reached through a link. "../" is resolved first, and USER_DATA_OLD
    // is accepted, so the comparison is by whole path component, not by text prefix.
    for (const auto& c : cases)
        EXPECT_EQ(BackupTargetRefused(env.root() + QLatin1String(c.chosen), data), c.refused) << c.chosen;
}

TEST_F(BackupSetTest, CopiesTheFourWorkingFoldersWholeAndNothingElse)
{
    put(data + QStringLiteral("/USER_DATA/A001_Kato/UserData.csv"), "customer");
    put(data + QStringLiteral("/USER_DATA/A001_Kato/Site 1/MeasData.csv"), "history");
    put(data + QStringLiteral("/MODULE_DATA/Alpha/AS-250.dat"), "module");
    put(data + QStringLiteral("/POWER_CONDITIONER_DATA/Beta/PC-1.dat"), "powcon");
    put(data + QStringLiteral("/FORWARD_DATA/20170512093015_0001-01-01.csv"), "read-out");
    put(data + QStringLiteral("/BACKUP_DATA/20170512/x.csv"), "not copied");
    put(data + QStringLiteral("/loose.txt"), "not copied");

    const QString target = place + QStringLiteral("/set");
    QList<int> steps;
    // The progress callback is called five times for four folders, with 0 through 4.
    const BackupOutcome out = CopyBackupSet(data, target, [&](int k) { steps << k; });
    EXPECT_TRUE(out.complete());
    // copied counts folders, not files.
    EXPECT_EQ(out.copied, 4);
    EXPECT_EQ(out.missing, 0);
    EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3, 4}));
    // BACKUP_DATA and loose.txt at the top of the data folder are not in the set.
    EXPECT_EQ(tree(target), (QStringList{
                                "FORWARD_DATA",
                                "FORWARD_DATA/20170512093015_0001-01-01.csv",
                                "MODULE_DATA",
                                "MODULE_DATA/Alpha",
                                "MODULE_DATA/Alpha/AS-250.dat",
                                "POWER_CONDITIONER_DATA",
                                "POWER_CONDITIONER_DATA/Beta",
                                "POWER_CONDITIONER_DATA/Beta/PC-1.dat",
                                "USER_DATA",
                                "USER_DATA/A001_Kato",
                                "USER_DATA/A001_Kato/Site 1",
                                "USER_DATA/A001_Kato/Site 1/MeasData.csv",
                                "USER_DATA/A001_Kato/UserData.csv",
                            }));
    QFile f(target + QStringLiteral("/USER_DATA/A001_Kato/Site 1/MeasData.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "history");
    EXPECT_TRUE(env.dialogs->log.isEmpty());
}

// Links inside the tree are never followed: each is counted as not copied
// and named, and the set stays unfinished until they are dealt with.
TEST_F(BackupSetTest, LinksAreNamedAndLeaveTheSetUnfinished)
{
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    put(elsewhere + QStringLiteral("/L001_Linked/UserData.csv"), "outside customer");
    put(elsewhere + QStringLiteral("/site.jpg"), "outside photo");
    put(data + QStringLiteral("/USER_DATA/A001_Kato/UserData.csv"), "customer");
    put(data + QStringLiteral("/USER_DATA/A001_Kato/1_Roof/MeasData.csv"), "history");
    put(data + QStringLiteral("/MODULE_DATA/Alpha/AS-250.dat"), "module");
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/L001_Linked"),
                            data + QStringLiteral("/USER_DATA/L001_Linked")));
    QDir().mkpath(data + QStringLiteral("/USER_DATA/A001_Kato/1_Roof/Pictures"));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/site.jpg"),
                            data + QStringLiteral("/USER_DATA/A001_Kato/1_Roof/Pictures/site.jpg")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/gone.dat"), data + QStringLiteral("/MODULE_DATA/dangling.dat")));

    const BackupOutcome out = CopyBackupSet(data, place + QStringLiteral("/set"));
    EXPECT_FALSE(out.complete());
    // There are three links: one to a folder, one to a file and one that leads nowhere. Each is
    // counted once.
    EXPECT_EQ(out.notCopied, 3);
    QStringList named = out.passedOver;
    named.sort();
    EXPECT_EQ(named, (QStringList{"MODULE_DATA/dangling.dat", "USER_DATA/A001_Kato/1_Roof/Pictures/site.jpg",
                                  "USER_DATA/L001_Linked"}));
    // The set is left as Unfinished_set, and no folder under the set's own name exists.
    EXPECT_EQ(out.folder, place + QStringLiteral("/Unfinished_set"));
    EXPECT_FALSE(QFileInfo::exists(place + QStringLiteral("/set")));
    // Everything else is in it; nothing the links lead to.
    EXPECT_EQ(tree(out.folder), (QStringList{
                                    "MODULE_DATA",
                                    "MODULE_DATA/Alpha",
                                    "MODULE_DATA/Alpha/AS-250.dat",
                                    "USER_DATA",
                                    "USER_DATA/A001_Kato",
                                    "USER_DATA/A001_Kato/1_Roof",
                                    "USER_DATA/A001_Kato/1_Roof/MeasData.csv",
                                    "USER_DATA/A001_Kato/1_Roof/Pictures",
                                    "USER_DATA/A001_Kato/UserData.csv",
                                }));
    EXPECT_TRUE(env.dialogs->log.isEmpty()) << "a link is no failure of the copy";
}

TEST_F(BackupSetTest, AMissingFolderIsPassedOverAndAFailedCopyCounted)
{
    put(data + QStringLiteral("/USER_DATA/A001/UserData.csv"), "customer");
    put(data + QStringLiteral("/MODULE_DATA/Alpha/AS-250.dat"), "module");
    put(data + QStringLiteral("/POWER_CONDITIONER_DATA/Beta/PC-1.dat"), "powcon");
    // No FORWARD_DATA yet: nothing to save, nothing to report.
    BackupOutcome out = CopyBackupSet(data, place + QStringLiteral("/one"));
    EXPECT_TRUE(out.complete());
    // FORWARD_DATA is missing, so copied is 3 and missing is 1. The set is still complete and
    // nothing is reported.
    EXPECT_EQ(out.copied, 3);
    EXPECT_EQ(out.missing, 1);
    EXPECT_TRUE(env.dialogs->log.isEmpty());

    // The module file's copy fails: that copy reports, the others go on.
    FileIoFaults::FailAt(0);
    CopyBackupSet(data, place + QStringLiteral("/probe"));
    int moduleWrite = 0;
    for (int i = 0; i < FileIoFaults::Steps().size(); ++i)
        if (FileIoFaults::Steps()[i].path.endsWith(QStringLiteral("AS-250.dat"))) {
            moduleWrite = i + 1;
            break;
        }
    ASSERT_GT(moduleWrite, 0);
    FileIoFaults::FailAt(moduleWrite);
    out = CopyBackupSet(data, place + QStringLiteral("/two"));
    FileIoFaults::Reset();
    EXPECT_FALSE(out.complete());
    // Only MODULE_DATA fails. USER_DATA and POWER_CONDITIONER_DATA are copied, and FORWARD_DATA is
    // still missing.
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.copied, 2);
    ASSERT_EQ(env.dialogs->log.size(), 1);
    // The failed copy reports once, through a dialog titled "FolCopy".
    EXPECT_EQ(env.dialogs->log[0].message.title, QStringLiteral("FolCopy"));
    // The incomplete set keeps the name that says so.
    EXPECT_EQ(out.folder, place + QStringLiteral("/Unfinished_two"));
    EXPECT_FALSE(QFileInfo::exists(place + QStringLiteral("/two")));
    EXPECT_TRUE(QFileInfo::exists(out.folder + QStringLiteral("/POWER_CONDITIONER_DATA/Beta/PC-1.dat")));
    EXPECT_FALSE(QFileInfo::exists(out.folder + QStringLiteral("/MODULE_DATA/Alpha/AS-250.dat")));

    // A target that cannot be made stops before anything is copied.
    put(place + QStringLiteral("/blocked"), "a file");
    EXPECT_ANY_THROW(CopyBackupSet(data, place + QStringLiteral("/blocked/set")));
}

// A backup killed at any step leaves no set under a set's name that is not
// whole: what it made is named as unfinished, and the next backup takes a
// name of its own.
TEST_F(BackupSetTest, AKilledBackupNeverLeavesASetThatLooksWhole)
{
    put(data + QStringLiteral("/USER_DATA/A001_Kato/UserData.csv"), "customer");
    put(data + QStringLiteral("/USER_DATA/A001_Kato/Site 1/MeasData.csv"), QByteArray(100000, 'h'));
    put(data + QStringLiteral("/MODULE_DATA/Alpha/AS-250.dat"), "module");
    put(data + QStringLiteral("/FORWARD_DATA/20170512093015_0001-01-01.csv"), "read-out");
    const auto backUp = [&] { return CopyBackupSet(data, BackupTarget(place, kWhen)); };
    // A first, full run with no fault counts the steps the backup takes.
    FileIoFaults::FailAt(0);
    ASSERT_TRUE(backUp().complete());
    const int steps = FileIoFaults::StepsTaken();
    FileIoFaults::Reset();
    const QString set = place + QStringLiteral("/Heliodex20170512_093015");
    const QStringList whole = tree(set);
    QStringList leftUnfinished;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        // Each run starts from an empty backups folder.
        QDir(place).removeRecursively();
        QDir().mkpath(place);
        // The child is killed at step n. The parent then checks what was left on disk.
        const ChildResult child = RunInChild({}, [&](const auto&) {
            FileIoFaults::KillAt(n);
            backUp();
            return 0;
        });
        ASSERT_EQ(child.signal, SIGKILL);
        const QStringList left = QDir(place).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (left.isEmpty())
            continue; // killed before the set's folder was made
        ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        // The set name exists only after the final rename, so the set must be identical to the
        // full run, down to the 100000-byte file.
        if (left[0] == QStringLiteral("Heliodex20170512_093015")) {
            // Killed only once renamed: every file whole.
            EXPECT_EQ(tree(set), whole);
            QFile f(set + QStringLiteral("/USER_DATA/A001_Kato/Site 1/MeasData.csv"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray(100000, 'h'));
        } else {
            EXPECT_EQ(left[0], QStringLiteral("Unfinished_Heliodex20170512_093015"));
            leftUnfinished << left[0];
            // An unfinished folder counts as taken, so the next backup gets "_2".
            EXPECT_EQ(BackupTarget(place, kWhen), set + QStringLiteral("_2"));
        }
    }
    // Only the last steps, around the rename, may leave the whole set instead of an unfinished
    // one.
    EXPECT_GE(leftUnfinished.size(), steps - 2) << "all but the last steps leave an unfinished set";
}

TEST_F(BackupSetTest, ImportNamesAndSelfImports)
{
    const struct {
        const char* chosen;
        const char* name;
        bool accepted;
    } names[] = {
        {"/x/MODULE_DATA", "MODULE_DATA", true},
        {"/x/module_data", "MODULE_DATA", true},
        {"/x/Module_Data/", "MODULE_DATA", true},
        {"/x/MODULE_DATA_OLD", "MODULE_DATA", false},
        {"/x/MODULE_DATA", "POWER_CONDITIONER_DATA", false},
        {"/x/power_conditioner_data", "POWER_CONDITIONER_DATA", true},
        {"/x/MODULE_DATA/Alpha", "MODULE_DATA", false},
        {"/", "MODULE_DATA", false},
    };
    // A name is accepted when the chosen folder's last component equals it, ignoring case and a
    // trailing slash. A longer name, a folder under it and the root are refused.
    for (const auto& c : names)
        EXPECT_EQ(ImportNameAccepted(QLatin1String(c.chosen), QLatin1String(c.name)), c.accepted)
            << c.chosen << " as " << c.name;

    const QString target = data + QStringLiteral("/MODULE_DATA");
    QDir().mkpath(target + QStringLiteral("/Alpha/MODULE_DATA"));
    QDir().mkpath(env.root() + QStringLiteral("/disk/MODULE_DATA"));
    ASSERT_TRUE(QFile::link(target, env.root() + QStringLiteral("/MODULE_DATA")));
    const struct {
        QString source;
        bool refused;
    } selves[] = {
        {target, true},                                          // onto itself
        {env.root() + QStringLiteral("/MODULE_DATA"), true},     // the same, through a link
        {target + QStringLiteral("/Alpha/MODULE_DATA"), true},   // from inside itself
        {env.root() + QStringLiteral("/disk/MODULE_DATA"), false},
    };
    for (const auto& c : selves)
        EXPECT_EQ(ImportOntoItself(c.source, target), c.refused) << c.source.toStdString();
    // A data folder inside the chosen folder: the copy would go into itself.
    EXPECT_TRUE(ImportOntoItself(env.root() + QStringLiteral("/disk/MODULE_DATA"),
                                 env.root() + QStringLiteral("/disk/MODULE_DATA/data/MODULE_DATA")));
}

TEST_F(BackupSetTest, ClashesAreTheFilesTheCatalogueHasAlready)
{
    const QString source = env.root() + QStringLiteral("/import/MODULE_DATA");
    const QString target = data + QStringLiteral("/MODULE_DATA");
    put(source + QStringLiteral("/Alpha/AS-250.dat"), "new");
    put(source + QStringLiteral("/Alpha/AS-300.dat"), "new");
    put(source + QStringLiteral("/beta/B-1.dat"), "new");
    put(target + QStringLiteral("/Alpha/AS-250.dat"), "old");
    put(target + QStringLiteral("/Alpha/Other.dat"), "old");
    put(target + QStringLiteral("/beta/B-1.dat"), "old");
    // A clash is a source file whose relative path exists in the target already. Files found only
    // in the target are not listed.
    EXPECT_EQ(ImportClashes(source, target), (QStringList{"Alpha/AS-250.dat", "beta/B-1.dat"}));
    // A target that does not exist has no clashes.
    EXPECT_TRUE(ImportClashes(source, env.root() + QStringLiteral("/none")).isEmpty());

    // Keep: the catalogue's own files stay, the new ones come in.
    EXPECT_TRUE(CopyFolderTree(source, target, ExistingFiles::Keep));
    QFile kept(target + QStringLiteral("/Alpha/AS-250.dat"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Alpha/AS-300.dat")));
}

// The import's question names the files it would replace: the first ten,
// then how many more.
TEST_F(BackupSetTest, TheClashQuestionNamesTheFirstTenFilesAndCountsTheRest)
{
    // Loads the real interface texts, so the test also checks that the "more" text is present.
    TestEnv::loadUiText();
    QStringList clashes;
    for (int i = 1; i <= 12; ++i)
        clashes << QStringLiteral("Gaia/GM-%1.dat").arg(i * 100);
    const QString question = Global::UiText.value(UiTextImportClashes) + QStringLiteral("\r\n\r\n");
    // The question text, a blank line, then one name per line.
    EXPECT_EQ(ImportClashQuestion(clashes.mid(0, 2)),
              question + QStringLiteral("Gaia/GM-100.dat\r\nGaia/GM-200.dat"));
    EXPECT_EQ(ImportClashQuestion(clashes.mid(0, 10)),
              question + clashes.mid(0, 10).join(QStringLiteral("\r\n")));
    // With twelve clashes, ten are named and the last line is the "more" text followed by the
    // rest: 12 − 10 = 2.
    EXPECT_EQ(ImportClashQuestion(clashes),
              question + clashes.mid(0, 10).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                  Global::UiText.value(UiTextMoreClashes) + QStringLiteral(" 2"));
    EXPECT_FALSE(Global::UiText.value(UiTextMoreClashes).isEmpty());
}
