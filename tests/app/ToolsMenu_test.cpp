// The tools menu: backup sets, catalogue imports and the download page,
// driven through the main window with scripted dialogs.
#include "app/MainWindowEnv.h"

#include "app/ToolsMenu.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "common/FrmMessWindow.h"
#include "platform/Clock.h"
#include "platform/FlexGrid.h"
#include "platform/Shell.h"
#include "support/WriteFaults.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Tests compare dialog titles and messages with these texts by their number, so no test hard-codes
// the wording.
QString ui(int key)
{
    return Global::UiText.value(key);
}

// Short local names for the test-file helpers, used both in the fixture's lambdas and in the
// tests.
void put(const QString& path, const QByteArray& bytes)
{
    PutTestFile(path, bytes);
}

QByteArray bytes(const QString& path)
{
    return TestFileBytes(path);
}

// Every file below `root`, relative, sorted.
QStringList files(const QString& root)
{
    QStringList out;
    // QDir::Files lists only files, with hidden ones included; folders add nothing, so an empty
    // folder does not show in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size() + 1);
    // Sorted so two listings compare equal whatever order the iterator walks the disk in, which
    // lets tests compare whole trees as lists.
    out.sort();
    return out;
}

// The clock every test sees (SetUp returns it), so a backup always makes the same set name.
const QDateTime kWhen(QDate(2017, 5, 12), QTime(9, 30, 15));
// The set name expected from kWhen: its date and time, 2017-05-12 09:30:15, become the suffix
// 20170512_093015.
const QString kSet = QStringLiteral("Heliodex20170512_093015");

} // namespace

class ToolsMenu : public ::testing::Test {
  protected:
    // Each test starts with the main window loaded, the clock pinned to kWhen and an empty backups
    // folder to pick as a target.
    void SetUp() override
    {
        form = &w.load();
        Global::ClockOverride = [] { return kWhen; };
        // The folder must exist before any test, because ACancelledFolderChoiceDoesNothing checks
        // that it stays empty.
        QDir().mkpath(place);
    }
    // The download-page test's override captures a local list by reference, so it is cleared
    // before that list is gone.
    void TearDown() override { Global::ShellOpenOverride = nullptr; }

    // One file in each of USER_DATA, MODULE_DATA, POWER_CONDITIONER_DATA and FORWARD_DATA, plus
    // one in BACKUP_DATA; a backup is expected to copy the first four and leave BACKUP_DATA out.
    void layOutData(const QString& data) const
    {
        put(data + QStringLiteral("/USER_DATA/A001_Kato/UserData.csv"), "customer\r\n");
        put(data + QStringLiteral("/USER_DATA/A001_Kato/Site/MeasData.csv"), "history\r\n");
        put(data + QStringLiteral("/MODULE_DATA/Alpha/AS-250.dat"), NewModelBytes(0));
        put(data + QStringLiteral("/POWER_CONDITIONER_DATA/Beta/PC-1.dat"), NewModelBytes(1));
        put(data + QStringLiteral("/FORWARD_DATA/20170511120000_0001-01-01.csv"), "read-out\r\n");
        put(data + QStringLiteral("/BACKUP_DATA/20170511/20170511120000_0001-01-01.csv"), "kept\r\n");
    }
    // Fires the menu item found by its object name, as a click on the menu would.
    void trigger(const char* item) const { form->control<QAction>(QLatin1String(item))->trigger(); }
    QStringList shown() const { return w.env.dialogs->messages(); }
    ScriptedDialogs& dialogs() const { return *w.env.dialogs; }

    MainWindowEnv w;
    FrmMain* form = nullptr;
    // Members are initialised in declaration order, so data and place can read w.env only because
    // w is declared above them.
    QString data = w.env.dataFolder();
    QString place = w.env.root() + QStringLiteral("/backups");
};

// --- backup -------------------------------------------------------------------

TEST_F(ToolsMenu, ACancelledFolderChoiceDoesNothing)
{
    // Both items start with a folder choice; a cancelled choice must log only that one dialog and
    // write nothing.
    for (const char* item : {"MnuBackup", "MnuInport"}) {
        dialogs().log.clear();
        dialogs().answerCancel();
        trigger(item);
        ASSERT_EQ(dialogs().log.size(), 1) << item;
        EXPECT_EQ(dialogs().log[0].kind, RecordedDialog::Folder) << item;
    }
    EXPECT_TRUE(QDir(place).isEmpty());
}

TEST_F(ToolsMenu, ABackupCopiesTheFourWorkingFoldersIntoADatedSet)
{
    layOutData(data);
    dialogs().answerText(place);
    trigger("MnuBackup");
    // Two dialogs: the folder choice, then the "done" message.
    ASSERT_EQ(dialogs().log.size(), 2);
    EXPECT_EQ(dialogs().log[0].title, ui(561));
    EXPECT_EQ(dialogs().log[0].defaultText, QString());
    EXPECT_EQ(shown(), QStringList{ui(680)});
    EXPECT_EQ(dialogs().log[1].message.icon, vbInformation);
    // The loading form must be closed again once the backup ends.
    EXPECT_FALSE(FrmLoading::IsLoaded());
    const QString set = place + u'/' + kSet;
    EXPECT_EQ(files(set), (QStringList{
                              "FORWARD_DATA/20170511120000_0001-01-01.csv",
                              "MODULE_DATA/Alpha/AS-250.dat",
                              "POWER_CONDITIONER_DATA/Beta/PC-1.dat",
                              "USER_DATA/A001_Kato/Site/MeasData.csv",
                              "USER_DATA/A001_Kato/UserData.csv",
                          }));
    EXPECT_EQ(bytes(set + QStringLiteral("/USER_DATA/A001_Kato/Site/MeasData.csv")), "history\r\n");

    // A second backup within the same second gets a set of its own.
    dialogs().log.clear();
    // The clock is still at kWhen, so this set gets the same name plus "_2"; the trailing slash
    // checks that a target given with one is accepted.
    dialogs().answerText(place + u'/');
    trigger("MnuBackup");
    EXPECT_EQ(shown(), QStringList{ui(680)});
    EXPECT_EQ(files(set + QStringLiteral("_2")), files(set));
}

TEST_F(ToolsMenu, ABackupWithoutAReadOutFolderIsStillComplete)
{
    layOutData(data);
    // With no FORWARD_DATA the backup still reports done and simply has no such folder in the set.
    QDir(data + QStringLiteral("/FORWARD_DATA")).removeRecursively();
    dialogs().answerText(place);
    trigger("MnuBackup");
    EXPECT_EQ(shown(), QStringList{ui(680)});
    EXPECT_FALSE(QFileInfo::exists(place + u'/' + kSet + QStringLiteral("/FORWARD_DATA")));
    EXPECT_TRUE(QFileInfo::exists(place + u'/' + kSet + QStringLiteral("/USER_DATA/A001_Kato/UserData.csv")));
}

TEST_F(ToolsMenu, ABackupIntoAWorkingFolderOrAnUnmakeableTargetIsRefused)
{
    layOutData(data);
    const QStringList before = files(data);
    // A target inside a working folder is refused with ui(926), and the data folder is left
    // unchanged.
    dialogs().answerText(data + QStringLiteral("/USER_DATA/A001_Kato"));
    trigger("MnuBackup");
    EXPECT_EQ(shown(), QStringList{ui(926)});
    EXPECT_EQ(dialogs().log[1].message.icon, vbExclamation);
    EXPECT_EQ(files(data), before);

    // A file where the set's folder would go: the error report, no "done".
    put(place + QStringLiteral("/blocked"), "a file");
    dialogs().log.clear();
    // A file already sits where the set's folder must be made, so the backup reports an error
    // titled with its handler's name instead of "done".
    dialogs().answerText(place + QStringLiteral("/blocked"));
    trigger("MnuBackup");
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("ERROR No:"))) << shown()[0].toStdString();
    EXPECT_EQ(dialogs().log[1].message.title, QStringLiteral("MnuBackup_Click"));
    EXPECT_FALSE(FrmLoading::IsLoaded());
}

TEST_F(ToolsMenu, ABackupWithAFailedCopyIsNotCalledDone)
{
    layOutData(data);
    // The first file of MODULE_DATA cannot be written in the set.
    const Saver probe{QStringLiteral("probe"), place, [] {},
                      [&] {
                          dialogs().answerText(place);
                          MnuBackup_Click();
                          return true;
                      }};
    const int step = StepNumberOf(probe, FileIoFaults::Step::Write, QStringLiteral("AS-250.dat"));
    ASSERT_GT(step, 0);
    // The probe run left a set in place, so the folder is emptied again before the run with the
    // failed write.
    QDir(place).removeRecursively();
    QDir().mkpath(place);
    dialogs().log.clear();
    FileIoFaults::FailAt(step);
    dialogs().answerText(place);
    trigger("MnuBackup");
    // Reset at once, so that later file work in this test is not failed as well.
    FileIoFaults::Reset();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("ERROR No:")));
    // The set's place, named as unfinished, and how many files and folders
    // are not in it; nothing under the set's own name.
    const QString unfinished = place + QStringLiteral("/Unfinished_") + kSet;
    // The report names the unfinished set's path and the number of entries missing from it: one,
    // the file whose write failed.
    EXPECT_EQ(shown()[1], ui(925) + QStringLiteral("\r\n\r\n") + unfinished + QStringLiteral("\r\n\r\n") +
                              ui(948) + QStringLiteral(" 1"));
    EXPECT_FALSE(shown().contains(ui(680)));
    EXPECT_FALSE(QFileInfo::exists(place + u'/' + kSet));
    // The other folders were copied all the same.
    EXPECT_TRUE(QFileInfo::exists(unfinished + QStringLiteral("/POWER_CONDITIONER_DATA/Beta/PC-1.dat")));
}

TEST_F(ToolsMenu, ABackupNamesTheLinksItDoesNotCopyAndIsNotCalledDone)
{
    layOutData(data);
    // A whole customer folder and a single picture are symbolic links to files outside the data
    // folder; the backup copies neither, counts 2 missing, and lists both by their paths after
    // ui(997).
    const QString elsewhere = w.env.root() + QStringLiteral("/elsewhere");
    put(elsewhere + QStringLiteral("/L001_Linked/UserData.csv"), "customer\r\n");
    put(elsewhere + QStringLiteral("/site.jpg"), "photo");
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/L001_Linked"), data + QStringLiteral("/USER_DATA/L001_Linked")));
    QDir().mkpath(data + QStringLiteral("/USER_DATA/A001_Kato/Site/Pictures"));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/site.jpg"),
                            data + QStringLiteral("/USER_DATA/A001_Kato/Site/Pictures/site.jpg")));
    dialogs().answerText(place);
    trigger("MnuBackup");
    const QString unfinished = place + QStringLiteral("/Unfinished_") + kSet;
    ASSERT_EQ(shown().size(), 1);
    const QString text = shown()[0];
    EXPECT_TRUE(text.startsWith(ui(925) + QStringLiteral("\r\n\r\n") + unfinished + QStringLiteral("\r\n\r\n") +
                                ui(948) + QStringLiteral(" 2\r\n\r\n") + ui(997) + QStringLiteral("\r\n")))
        << text.toStdString();
    for (const char* link : {"USER_DATA/L001_Linked", "USER_DATA/A001_Kato/Site/Pictures/site.jpg"})
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n") + QLatin1String(link))) << link;
    EXPECT_EQ(dialogs().log[1].message.icon, vbExclamation);
    EXPECT_FALSE(QFileInfo::exists(place + u'/' + kSet));
    EXPECT_EQ(bytes(unfinished + QStringLiteral("/USER_DATA/A001_Kato/UserData.csv")), "customer\r\n");
}

TEST_F(ToolsMenu, ABackupLeavesEveryFileWholeWhateverWriteFails)
{
    // A separate work root that CheckWriteFaults can wipe and rebuild for every attempt; the data
    // folder is pointed into it.
    const QString root = w.env.root() + QStringLiteral("/work");
    const QString workData = root + QStringLiteral("/data");
    const QString workPlace = root + QStringLiteral("/backups");
    Global::DataFolder = workData;
    // The first lambda rebuilds the data and the target before each attempt; the second runs the
    // backup and reports whether it was called done.
    CheckWriteFaults({QStringLiteral("MnuBackup_Click"), root,
                      [&] {
                          QDir(root).removeRecursively();
                          layOutData(workData);
                          QDir().mkpath(workPlace);
                      },
                      [&] {
                          dialogs().answerText(workPlace);
                          MnuBackup_Click();
                          return shown().contains(ui(680));
                      }});
}

// --- import -------------------------------------------------------------------

class Import : public ToolsMenu {
  protected:
    // The catalogue already holds Old/O-1.dat, and the source holds a different Old/O-1.dat plus a
    // new maker New, so every import meets one clash.
    void SetUp() override
    {
        ToolsMenu::SetUp();
        put(data + QStringLiteral("/MODULE_DATA/Old/O-1.dat"), NewModelBytes(0));
        put(source + QStringLiteral("/New/N-1.dat"), NewModelBytes(0));
        put(source + QStringLiteral("/Old/O-1.dat"), "VER.8\r\nimported\r\n");
        // The catalogue and its maker lists are read so the grids match the data folder before a
        // test imports.
        ModuleDataRead();
        MakerListIni();
        form->SSTab->setCurrentIndex(3);
        // The setup's own dialogs are dropped, so tests see only those that their own actions
        // cause.
        dialogs().log.clear();
    }
    // Maker names in column 0 of catalogue page `side`; row 0 is skipped as the grid's header row.
    QStringList makers(int side) const
    {
        auto* g = form->control<FlexGrid>(QStringLiteral("MfgMakerList_%1").arg(side));
        QStringList out;
        for (int r = 1; r < g->Rows(); ++r)
            out << g->TextMatrix(r, 0);
        return out;
    }
    // An import with a clash and new makers, in a folder of its own.
    Saver importing()
    {
        // The same work-root pattern as the backup test, with a picture in a Pictures subfolder
        // added, so the checked writes include a nested folder.
        const QString root = w.env.root() + QStringLiteral("/work");
        const QString workData = root + QStringLiteral("/data");
        const QString workSource = root + QStringLiteral("/import/MODULE_DATA");
        Global::DataFolder = workData;
        return {QStringLiteral("MnuInport_Click"), root,
                [=] {
                    QDir(root).removeRecursively();
                    put(workData + QStringLiteral("/MODULE_DATA/Old/O-1.dat"), NewModelBytes(0));
                    put(workSource + QStringLiteral("/Old/O-1.dat"), "VER.8\r\nimported\r\n");
                    put(workSource + QStringLiteral("/New/N-1.dat"), NewModelBytes(0));
                    put(workSource + QStringLiteral("/New/Pictures/N-1.jpg"), QByteArray(3000, 'j'));
                },
                [this, workSource] {
                    dialogs().answerText(workSource);
                    // Yes answers the clash question about Old/O-1.dat, so a successful run ends
                    // with ui(734).
                    dialogs().answer(vbYes);
                    MnuInport_Click();
                    return shown().contains(ui(734));
                }};
    }

    QString source = w.env.root() + QStringLiteral("/import/MODULE_DATA");
};

TEST_F(Import, TheFolderNameMustMatchTheCataloguePageShown)
{
    // The source folder's name decides where it may go: "module_data" in lower case is accepted on
    // page 0, "MODULE_DATA_OLD" is not, and POWER_CONDITIONER_DATA only on page 1.
    put(w.env.root() + QStringLiteral("/b/module_data/M/M-1.dat"), NewModelBytes(0));
    put(w.env.root() + QStringLiteral("/c/MODULE_DATA_OLD/M/M-1.dat"), NewModelBytes(0));
    put(w.env.root() + QStringLiteral("/d/POWER_CONDITIONER_DATA/P/P-1.dat"), NewModelBytes(1));
    // By the table, a refusal shows 731 on page 0 and 732 on page 1; 734 is the completion
    // message.
    const struct {
        int page;
        const char* folder;
        int message;
    } cases[] = {
        {0, "/b/module_data", 734},
        {0, "/c/MODULE_DATA_OLD", 731},
        {1, "/b/module_data", 732},
        {1, "/d/POWER_CONDITIONER_DATA", 734},
        {0, "/d/POWER_CONDITIONER_DATA", 731},
    };
    for (const auto& c : cases) {
        form->SSTab2->setCurrentIndex(c.page);
        dialogs().log.clear();
        dialogs().answerText(w.env.root() + QLatin1String(c.folder));
        trigger("MnuInport");
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(dialogs().log.size(), 2);
        // The folder choice's title follows the page shown: ui(729) on page 0, ui(730) on page 1.
        EXPECT_EQ(dialogs().log[0].title, ui(729 + c.page));
        EXPECT_EQ(dialogs().log[0].defaultText, data);
        EXPECT_EQ(shown(), QStringList{ui(c.message)});
        EXPECT_EQ(dialogs().log[1].message.icon, c.message == 734 ? vbInformation : vbExclamation);
    }
    // The accepted ones were merged into the data folder's catalogues.
    EXPECT_EQ(files(data + QStringLiteral("/MODULE_DATA")), (QStringList{"M/M-1.dat", "Old/O-1.dat"}));
    EXPECT_EQ(files(data + QStringLiteral("/POWER_CONDITIONER_DATA")), QStringList{"P/P-1.dat"});
    EXPECT_EQ(makers(1), QStringList{"P"});
}

TEST_F(Import, AFolderIsNeverImportedIntoItself)
{
    // A folder named MODULE_DATA nested inside the catalogue; choosing it, or the catalogue
    // itself, gives ui(927) and changes nothing.
    put(data + QStringLiteral("/MODULE_DATA/Old/MODULE_DATA/X/X-1.dat"), NewModelBytes(0));
    const QStringList before = files(data);
    for (const QString& chosen :
         {data + QStringLiteral("/MODULE_DATA"), data + QStringLiteral("/MODULE_DATA/Old/MODULE_DATA")}) {
        dialogs().log.clear();
        dialogs().answerText(chosen);
        trigger("MnuInport");
        EXPECT_EQ(shown(), QStringList{ui(927)}) << chosen.toStdString();
    }
    EXPECT_EQ(files(data), before);
}

TEST_F(Import, FilesTheCatalogueHasAlreadyAreReplacedKeptOrLeftAlone)
{
    const QString old = data + QStringLiteral("/MODULE_DATA/Old/O-1.dat");
    const QString question = ui(928) + QStringLiteral("\r\n\r\nOld/O-1.dat");
    // Cancel stops the whole import; No keeps the old file but still adds New; Yes replaces it as
    // well.
    const struct {
        int answer;
        QByteArray oldFile;
        bool newMaker;
        QStringList messages;
    } cases[] = {
        {vbCancel, NewModelBytes(0), false, {question}},
        {vbNo, NewModelBytes(0), true, {question, ui(734)}},
        {vbYes, "VER.8\r\nimported\r\n", true, {question, ui(734)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts over: the old bytes put back, New removed and the catalogue reread, so
        // the grid starts without New.
        put(old, NewModelBytes(0));
        QDir(data + QStringLiteral("/MODULE_DATA/New")).removeRecursively();
        CatalogReload(0);
        dialogs().log.clear();
        dialogs().answerText(source);
        dialogs().answer(c.answer);
        trigger("MnuInport");
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(dialogs().log[1].message.buttons, vbYesNoCancel);
        // Button 1 is the default, which the trailing comment says is No.
        EXPECT_EQ(dialogs().log[1].message.defaultButton, 1); // No
        EXPECT_EQ(bytes(old), c.oldFile);
        EXPECT_EQ(makers(0).contains(QStringLiteral("New")), c.newMaker);
    }
}

// The question names the files a Yes replaces, the user's own copies
// beside a model among them; files the import does not hold are no part of
// it and stay.
TEST_F(Import, TheClashQuestionNamesTheFilesItWouldReplace)
{
    // GM-300.dat and GM-300.dat.old.1 are in both folders and are named; GM-400.dat is new and is
    // not; GM-300.dat.v2.0 is only in the catalogue and stays as it was.
    const QString gaia = data + QStringLiteral("/MODULE_DATA/Gaia/");
    for (const char* name : {"GM-300.dat", "GM-300.dat.old.1", "GM-300.dat.v2.0"})
        put(gaia + QLatin1String(name), "mine\r\n");
    for (const char* name : {"GM-300.dat", "GM-300.dat.old.1", "GM-400.dat"})
        put(source + QStringLiteral("/Gaia/") + QLatin1String(name), "VER.8\r\nimported\r\n");
    dialogs().answerText(source);
    dialogs().answer(vbYes);
    trigger("MnuInport");
    EXPECT_EQ(shown(),
              (QStringList{ui(928) + QStringLiteral("\r\n\r\nGaia/GM-300.dat\r\nGaia/GM-300.dat.old.1\r\n"
                                                    "Old/O-1.dat"),
                           ui(734)}));
    EXPECT_EQ(bytes(gaia + QStringLiteral("GM-300.dat")), "VER.8\r\nimported\r\n");
    EXPECT_EQ(bytes(gaia + QStringLiteral("GM-300.dat.old.1")), "VER.8\r\nimported\r\n");
    EXPECT_EQ(bytes(gaia + QStringLiteral("GM-300.dat.v2.0")), "mine\r\n");
}

TEST_F(Import, UnsavedModelEditsAreAskedAboutBeforeTheCatalogueIsReadAgain)
{
    // Without Old in the source there is no clash question, so the only question is the one about
    // unsaved edits.
    QDir(source + QStringLiteral("/Old")).removeRecursively();
    auto* makerGrid = form->control<FlexGrid>(QStringLiteral("MfgMakerList_0"));
    auto* modelGrid = form->control<FlexGrid>(QStringLiteral("MfgSerialNoList_0"));
    // A maker and then a model are chosen through grid clicks, so a model is current when the tab
    // is marked modified.
    makerGrid->setRow(1);
    emit makerGrid->Click();
    modelGrid->setRow(1);
    emit modelGrid->Click();
    ASSERT_GE(Global::CurModuleModel, 0);
    Global::TabModified[3] = true;
    dialogs().log.clear();
    dialogs().answerText(source);
    // No to the unsaved-edit question (ui(578)) drops the edits: the flag is cleared and the
    // catalogue is reread with New in it.
    dialogs().answer(vbNo);
    trigger("MnuInport");
    EXPECT_EQ(shown(), (QStringList{ui(578), ui(734)}));
    EXPECT_FALSE(Global::TabModified[3]);
    EXPECT_EQ(makers(0), (QStringList{"New", "Old"}));
}

TEST_F(Import, AnIncompleteImportIsNotCalledDone)
{
    QDir(source + QStringLiteral("/Old")).removeRecursively();
    put(source + QStringLiteral("/New/N-2.dat"), NewModelBytes(0));
    // A folder where the second model file would go.
    QDir().mkpath(data + QStringLiteral("/MODULE_DATA/New/N-2.dat"));
    dialogs().answerText(source);
    dialogs().answer(vbYes);
    trigger("MnuInport");
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown()[0], ui(928) + QStringLiteral("\r\n\r\nNew/N-2.dat"));
    EXPECT_TRUE(shown()[1].startsWith(QStringLiteral("ERROR No:58"))) << shown()[1].toStdString();
    // The catalogue is read again all the same.
    EXPECT_EQ(makers(0), (QStringList{"New", "Old"}));
}

TEST_F(Import, ACopyTheCatalogueDoesNotShowIsNotCalledDone)
{
    // Copied whole, but the catalogue read again leaves the file out (far
    // larger than a model file): that model is named, not "complete".
    put(source + QStringLiteral("/New/Huge.dat"), QByteArray(MaxModelFileBytes + 1, 'x'));
    dialogs().answerText(source);
    // No answers the clash about Old/O-1.dat; the import goes on with the new files.
    dialogs().answer(vbNo);
    trigger("MnuInport");
    const QStringList boxes = shown();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_FALSE(boxes.contains(ui(734))) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes.last(), ui(951) + QStringLiteral("\r\n\r\nNew/Huge.dat"));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/MODULE_DATA/New/Huge.dat")).isFile());
    EXPECT_EQ(makers(0), (QStringList{"New", "Old"}));
}

// Makers and models whose names the customer files cannot hold are not
// imported; one report names them with those the catalogue held already.
TEST_F(Import, NamesTheCustomerFilesCannotHoldAreLeftOutAndNamedOnce)
{
    QDir(source + QStringLiteral("/Old")).removeRecursively();
    put(source + QStringLiteral("/Müller Solar/MS-1.dat"), NewModelBytes(0));
    put(source + QStringLiteral("/New/X,Y.dat"), NewModelBytes(0));
    put(source + QStringLiteral("/New/N-2.dat"), NewModelBytes(0));
    put(source + QStringLiteral("/New/Pictures/X,Y.jpg"), "picture");
    // In both: no question about replacing it, named once.
    put(source + QStringLiteral("/Old/A,B.dat"), "VER.8\r\nimported\r\n");
    put(data + QStringLiteral("/MODULE_DATA/Old/A,B.dat"), NewModelBytes(0));
    dialogs().answerText(source);
    trigger("MnuInport");
    EXPECT_EQ(shown(), QStringList{ui(UiNamesPassedOver) +
                                   QStringLiteral("\r\nMüller Solar\r\nNew/X,Y.dat\r\nOld/A,B.dat")});
    EXPECT_EQ(files(data + QStringLiteral("/MODULE_DATA")),
              (QStringList{"New/N-1.dat", "New/N-2.dat", "New/Pictures/X,Y.jpg", "Old/A,B.dat", "Old/O-1.dat"}));
    EXPECT_EQ(bytes(data + QStringLiteral("/MODULE_DATA/Old/A,B.dat")), NewModelBytes(0));
    EXPECT_EQ(makers(0), (QStringList{"New", "Old"}));
    // New counts N-1 and N-2 but not X,Y; Old counts only O-1, as A,B is not catalogued.
    EXPECT_EQ(Global::ModuleCatalog[0].ModelCount, 2);
    EXPECT_EQ(Global::ModuleCatalog[1].ModelCount, 1);
}

TEST_F(Import, AnImportLeavesEveryFileWholeWhateverWriteFails)
{
    // Each check gets a fresh Saver, so both tests start from the same rebuilt work folder.
    CheckWriteFaults(importing());
}

// An import killed at any step of its writes leaves nothing in the
// catalogue that its next listing keeps or a backup takes.
TEST_F(Import, AKilledImportLeavesNoTemporaryFile)
{
    CheckKilledWrites(importing());
}

// --- download page ------------------------------------------------------------

TEST_F(ToolsMenu, TheDownloadPageOpensInTheBrowser)
{
    QStringList opened;
    // The override records the target instead of opening a browser, and no dialog may appear.
    Global::ShellOpenOverride = [&](const QString& target) { opened << target; };
    trigger("MnuUpdateInternet");
    EXPECT_EQ(opened, QStringList{DownloadPageAddress});
    EXPECT_TRUE(DownloadPageAddress.endsWith(QStringLiteral("/maintenance/downloads")));
    EXPECT_TRUE(dialogs().log.isEmpty());
}
