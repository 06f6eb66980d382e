// Customer and history folders copied, renamed and renumbered in a file
// manager, or by a second copy of the program on a shared data folder, in a
// data folder of UTF-8 names and in one copied from Windows (code page 932
// bytes). Every customer row and every history page is the folder it was
// read from: a copy beside a customer folder is a row of its own, a copy
// beside a history folder is named once and left as it is, a folder renamed
// while the program was closed opens, and a history folder that has gone or
// been replaced since it was read is named by the command, which writes,
// renames, makes and deletes nothing.
#include "SpelledDataFolder.h"

#include "instrument/DataControl.h"
#include "measview/MeasViewTab.h"

using namespace MeasTabsTest;

namespace {

const QString kOriginal = QStringLiteral("C001_日向農園");
const QString kCopy = QStringLiteral("C001_日向農園 - コピー");


// The read-out file the instrument tab lists, and its name once moved.
const QString kReadOut = QStringLiteral("240503_101500_0012-03-01.csv");

// C001 in a folder and in a copy of it made by a file manager beside it:
// the copy's address changed, its one history holds another measurement,
// and history 2 is only in the original.
class CopiedCustomer : public SpelledDataFolder {
  public:
    explicit CopiedCustomer(Spelling s) : SpelledDataFolder(s)
    {
        putCustomer(kOriginal, "C001", "日向農園", "農場通り");
        putHistory(kOriginal, {"1_東面", "東面", "memo", {kA}});
        putHistory(kOriginal, {"2_屋根B", "屋根B", "memo", {kB, kC}});
        putCustomer(kCopy, "C001", "日向農園", "事務所PC住所");
        putHistory(kCopy, {"1_東面", "東面", "memo of the copy", {kE}});
        Load();
        TakeMessages();
    }
    // The list shows the original first (its name sorts first).
    int rowOf(const QString& folder) const { return folder == kOriginal ? 1 : 2; }
};

// A read-out measurement waiting in FORWARD_DATA.
void PutReadOut(const SpelledDataFolder& t)
{
    const QString forward = t.w.env.dataFolder() + QStringLiteral("/FORWARD_DATA");
    QDir().mkpath(forward);
    MeasRecord readOut = ReadOut("0012-03-01", "24/05/03", "10:15:00", "250");
    WriteReadOutMeasFile(forward, readOut, 1184);
}

// The history chosen on the instrument-data tab takes the read-out, and the
// customer tab shows its customer again.
void MoveReadOut(SpelledDataFolder& t)
{
    MeasTabsEnv::tick(*t.w.form->MfgForwardList, {1});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
}

// The report of error 76 naming each of `folders` (full paths).
QString PathsNotFound(const QStringList& folders)
{
    QStringList lines;
    for (const QString& f : folders)
        lines << "Path not found: " + f;
    return "ERROR No:76 " + lines.join("\r\n");
}

class CopiedAndRenumberedFolders : public ::testing::TestWithParam<Spelling> {};

} // namespace

TEST_P(CopiedAndRenumberedFolders, ACustomerFolderCopiedBesideTheOriginalIsARowOfItsOwn)
{
    {
        CopiedCustomer t(GetParam());
        ASSERT_EQ(t.Column(0), (QStringList{"C001", "C001"}));
        EXPECT_EQ(t.Column(5), (QStringList{"農場通り", "事務所PC住所"}));

        // Each row shows its own folder, and Save on it changes that folder
        // alone, which is chosen again.
        const struct {
            QString folder, address, pages;
        } rows[] = {{kCopy, "事務所PC住所", "1"}, {kOriginal, "農場通り", "2"}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.folder.toStdString());
            t.ClickRow(t.rowOf(r.folder));
            EXPECT_EQ(Global::LoadedCustomerKey, r.folder);
            EXPECT_EQ(t.Text("TxtIn", 5), r.address);
            EXPECT_EQ(t.Text("LblTotalPage"), r.pages);
            const auto others = t.outside(r.folder);
            t.Type("TxtIn", 6, "03-2222");
            t.Click("CmdBtn", 0);
            EXPECT_TRUE(t.TakeMessages().isEmpty());
            EXPECT_EQ(LineOf(t.customer(r.folder) + "/UserData.csv", 6), "03-2222");
            EXPECT_EQ(LineOf(t.customer(r.folder) + "/UserData.csv", 5), r.address);
            EXPECT_EQ(t.outside(r.folder), others);
            EXPECT_EQ(Global::LoadedCustomerKey, r.folder);
            EXPECT_EQ(t.Text("TxtIn", 5), r.address);
        }
    }

    // Delete Customer removes the folder of its row only.
    for (const QString& deleted : {kCopy, kOriginal}) {
        SCOPED_TRACE(deleted.toStdString());
        CopiedCustomer t(GetParam());
        t.ClickRow(t.rowOf(deleted));
        const auto kept = t.outside(deleted);
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Click("CmdBtn", 1);
        EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(517), Ui(518), Ui(677)}));
        EXPECT_EQ(t.tree(), kept);
        EXPECT_EQ(t.Column(0), QStringList{"C001"});
    }
}

TEST_P(CopiedAndRenumberedFolders, FromACopysRowTheMeasurementTabsAndTheCommandsActOnTheCopy)
{
    CopiedCustomer t(GetParam());
    PutReadOut(t);
    const QString history = t.customer(kCopy) + "/1_東面";
    t.ClickRow(t.rowOf(kCopy));
    const auto original = t.subtree(kOriginal);

    // The measurement-data tab lists the copy's histories and measurements;
    // Delete Ticked Data deletes the copy's file.
    t.goTo(1);
    ASSERT_EQ(t.Tabs().currentIndex(), 1);
    EXPECT_EQ(t.combo("CmbHistorySel", 0).count(), 1);
    EXPECT_EQ(Global::MeasHistoryFolder, history);
    EXPECT_EQ(LoadedFiles(), QStringList{kE});
    MeasTabsEnv::tick(*t.w.form->MfgMeasList, {2});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
    EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(UiDeleteTickedMeasQuestion), Ui(UiDataDeleted)}));
    EXPECT_EQ(KindOf(history + u'/' + kE), DiskKind::Missing);

    // A move of read-outs goes into the copy's history.
    t.goTo(0);
    t.goTo(2);
    ASSERT_EQ(t.Tabs().currentIndex(), 2);
    EXPECT_EQ(ChosenHistoryFolder(1), history);
    MoveReadOut(t);
    EXPECT_EQ(KindOf(history + u'/' + kReadOut), DiskKind::File);
    EXPECT_EQ(Global::LoadedCustomerKey, kCopy);

    // Documents Folder opens the copy's own.
    t.Click("CmdBtn", 11);
    EXPECT_EQ(t.opened, QStringList{t.customer(kCopy) + "/Documents"});
    EXPECT_EQ(t.subtree(kOriginal), original);
}

TEST_P(CopiedAndRenumberedFolders, ACustomerFolderRenamedWhileTheProgramWasClosedOpensAndIsSavedInPlace)
{
    SpelledDataFolder t(GetParam());
    const QString renamed = QStringLiteral("K01_日向ソーラー (事務所PC)");
    const QString other = QStringLiteral("K02_月見ソーラー");
    t.putCustomer(renamed, "K01", "日向ソーラー", "東京");
    t.putHistory(renamed, {"1_南面", "南面", "memo", {kA}});
    t.putCustomer(other, "K02", "月見ソーラー", "大阪");
    t.Load();
    t.TakeMessages();

    t.ClickCustomer("K01");
    const auto before = t.tree();
    EXPECT_EQ(Global::LoadedCustomerKey, renamed);
    EXPECT_EQ(t.Text("TxtIn", 1), "日向ソーラー");
    EXPECT_EQ(t.Text("TxtIn", 5), "東京");
    EXPECT_EQ(t.Text("TxtIn", 11), "南面");
    t.Type("TxtIn", 6, "03-2222");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(LineOf(t.customer(renamed) + "/UserData.csv", 6), "03-2222");
    EXPECT_EQ(t.tree().keys(), before.keys()) << "no folder made";

    // The code and name of another customer's folder: refused naming both.
    const auto saved = t.tree();
    t.Type("TxtIn", 0, "K02");
    t.Type("TxtIn", 1, "月見ソーラー");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(),
              QStringList{Ui(687) + "\r\n\r\n" + t.customer(renamed) + "\r\n" + t.customer(other)});
    EXPECT_EQ(t.tree(), saved);
}

TEST_P(CopiedAndRenumberedFolders, HistoriesChangedOutsideWhileShownAreNamedAndNothingIsWritten)
{
    const QString key = QStringLiteral("C002_北村");
    const struct {
        const char* what;
        std::function<void(SpelledDataFolder&)> outside;
        int page;          // shown, its memo typed
        QStringList named; // the folders the commands name
    } cases[] = {
        {"a history deleted and the later ones renumbered",
         [&](SpelledDataFolder& t) {
             t.remove(key + "/2_空き");
             t.rename(key + "/3_北", key + "/2_北");
         },
         1,
         {"2_空き", "3_北"}},
        {"the first history deleted, a memo typed on page 2",
         [&](SpelledDataFolder& t) {
             t.remove(key + "/1_屋根");
             t.rename(key + "/2_空き", key + "/1_空き");
             t.rename(key + "/3_北", key + "/2_北");
         },
         2,
         {"1_屋根", "2_空き", "3_北"}},
        {"a history folder deleted by hand",
         [&](SpelledDataFolder& t) { t.remove(key + "/3_北"); },
         3,
         {"3_北"}},
        {"one renamed by hand",
         [&](SpelledDataFolder& t) { t.rename(key + "/2_空き", key + "/2_空き地"); },
         2,
         {"2_空き"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpelledDataFolder t(GetParam());
        t.putCustomer(key, "C002", "北村");
        t.putHistory(key, {"1_屋根", "屋根", "memo", {kA}});
        t.putHistory(key, {"2_空き", "空き", "memo", {}});
        t.putHistory(key, {"3_北", "北", "memo", {kB, kC}});
        t.Load();
        t.ClickCustomer("C002");
        t.turnTo(c.page);
        t.TakeMessages();

        c.outside(t);
        QStringList named;
        for (const QString& n : c.named)
            named << t.customer(key) + u'/' + n;
        const auto before = t.tree();
        t.Type("TxtIn", 12, "typed memo");
        t.Type("TxtIn", 6, "03-9999");
        t.Click("CmdBtn", 0);
        EXPECT_EQ(Boxes(t.Dialogs()), QStringList{"CmdBtn0_Click|" + PathsNotFound(named)});
        t.Dialogs().log.clear();
        EXPECT_EQ(t.tree(), before);
        t.Click("CmdDelete");
        EXPECT_EQ(Boxes(t.Dialogs()), QStringList{"CmdDelete_Click|" + PathsNotFound(named)});
        t.Dialogs().log.clear();
        EXPECT_EQ(t.tree(), before);

        // Chosen again, the customer is as the disk holds it, and saved.
        t.Dialogs().answer(vbNo);
        t.ClickCustomer("C002");
        t.Type("TxtIn", 6, "03-9999");
        t.Click("CmdBtn", 0);
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
        EXPECT_EQ(LineOf(t.customer(key) + "/UserData.csv", 6), "03-9999");
    }
}

TEST_P(CopiedAndRenumberedFolders, ACopyBesideAHistoryIsNamedOnceAndLeftAsItIs)
{
    const QString key = QStringLiteral("C005_西田");
    const QList<SpelledHistory> pages = {{"1_東面屋根", "東面屋根", "memo East", {kA}},
                                         {"2_West", "West", "memo West", {kB, kC, kD}},
                                         {"3_北面", "北面", "memo North", {kF}}};
    const struct {
        int page; // of the history copied
        QString copy;
    } cases[] = {{2, "2_West - Copy"}, {2, "2_West (2)"}, {2, "2_West.bak"}, {1, "1_東面屋根 - コピー"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy.toStdString());
        const SpelledHistory& copied = pages[c.page - 1];
        SpelledDataFolder t(GetParam());
        t.putCustomer(key, "C005", "西田");
        for (const SpelledHistory& h : pages)
            t.putHistory(key, h);
        // The copy: one measurement fewer, another memo.
        t.putHistory(key, {c.copy, copied.name, "memo of the copy", copied.measurements.mid(1)});
        PutReadOut(t);
        t.Load();
        t.TakeMessages();
        const QString original = t.customer(key) + u'/' + copied.folder;
        const QString copyPath = t.customer(key) + u'/' + c.copy;

        // Named once when the customer is chosen; the page and the
        // measurement tab show the original with all its measurements.
        t.ClickCustomer("C005");
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(868) + "\r\n\r\n" + copyPath});
        const auto copy = t.subtree(key + u'/' + c.copy);
        t.turnTo(c.page);
        EXPECT_EQ(t.Text("TxtIn", 12), copied.memo);
        t.goTo(1);
        EXPECT_EQ(Global::MeasHistoryFolder, original);
        EXPECT_EQ(LoadedFiles(), copied.measurements);
        t.goTo(0);
        EXPECT_TRUE(t.TakeMessages().isEmpty());

        // Save on this page and on another.
        const int other = c.page == 1 ? 2 : 1;
        for (int page : {c.page, other}) {
            t.turnTo(page);
            t.Type("TxtIn", 12, QStringLiteral("saved on page %1").arg(page));
            t.Click("CmdBtn", 0);
            EXPECT_TRUE(t.TakeMessages().isEmpty()) << page;
        }
        EXPECT_EQ(LineOf(original + "/MeasData.csv", 9), QStringLiteral("saved on page %1").arg(c.page));

        // A move of read-outs into the history lands in its folder; Delete
        // Ticked Data and the in-place edit there touch only that folder.
        t.turnTo(c.page);
        t.goTo(2);
        ASSERT_EQ(ChosenHistoryFolder(1), original);
        MoveReadOut(t);
        EXPECT_EQ(KindOf(original + u'/' + kReadOut), DiskKind::File);
        t.goTo(1);
        ASSERT_EQ(Global::MeasHistoryFolder, original);
        ASSERT_EQ(Global::MeasFileCount, copied.measurements.size() + 1);
        EditMeasurement(t, 1, 1, "11:45:00");
        EXPECT_EQ(LoadedFiles().filter("_114500_").size(), 1) << LoadedFiles().join(' ').toStdString();
        MeasTabsEnv::tick(*t.w.form->MfgMeasList, {2});
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", 0);
        EXPECT_EQ(Global::MeasFileCount, copied.measurements.size());
        t.goTo(0);
        t.TakeMessages();
        EXPECT_EQ(t.subtree(key + u'/' + c.copy), copy);

        // Delete History of another page renumbers the pages around the
        // copy, and of this page leaves the copy as it is.
        t.turnTo(other);
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Click("CmdDelete");
        EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(553), Ui(554), Ui(677)}));
        EXPECT_EQ(t.subtree(key + u'/' + c.copy), copy);
        const QString renumbered = t.customer(key) + "/1_" + copied.name;
        ASSERT_EQ(KindOf(renumbered), DiskKind::Folder);
        t.turnTo(1);
        EXPECT_EQ(t.Text("TxtIn", 11), copied.name);
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Click("CmdDelete");
        EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(553), Ui(554), Ui(677)}));
        EXPECT_EQ(KindOf(renumbered), DiskKind::Missing);
        EXPECT_EQ(t.subtree(key + u'/' + c.copy), copy);
    }
}

TEST_P(CopiedAndRenumberedFolders, AMoveIntoAHistoryRenumberedOutsideNamesItAndMovesNothing)
{
    SpelledDataFolder t(GetParam());
    const QString key = QStringLiteral("C003_年次点検");
    t.putCustomer(key, "C003", "年次点検");
    t.putHistory(key, {"1_Roof", "Roof", "first", {kA}}, "2024/01/10");
    t.putHistory(key, {"2_Roof", "Roof", "second", {kB}}, "2024/02/01");
    PutReadOut(t);
    t.Load();
    t.ClickCustomer("C003");
    t.goTo(2);
    ASSERT_EQ(t.combo("CmbHistorySel", 1).currentIndex(), 0);
    t.TakeMessages();

    // The other copy of the program deletes history 1 and renumbers 2.
    t.remove(key + "/1_Roof");
    t.rename(key + "/2_Roof", key + "/1_Roof");
    const auto before = RawTestTree(t.w.env.dataFolder());
    MoveReadOut(t);
    EXPECT_EQ(t.TakeMessages(),
              (QStringList{Ui(UiMoveQuestion), PathsNotFound({t.customer(key) + "/1_Roof"})}));
    EXPECT_EQ(RawTestTree(t.w.env.dataFolder()), before);
}

TEST_P(CopiedAndRenumberedFolders, AHistoryNameNobodyTypedKeepsItsBytesAndItsFolder)
{
    SpelledDataFolder t(GetParam());
    const QString key = QStringLiteral("C004_東");
    t.putCustomer(key, "C004", "東");
    t.putHistory(key, {"1_East", "East", "memo", {kA}});
    // History 2's name saved by a UTF-8 text editor: bytes that are no code
    // page 932 text.
    const QByteArray name("\xe5\x8c\x97");
    t.putHistory(key, {"2_北", "", "memo", {kB}});
    t.put("USER_DATA/" + key + "/2_北/MeasData.csv",
          name + "\r\n" + AnsiCodec::joinLines({"2024/05/10", "", "", "", "", "", "", "", "memo"}));
    t.Load();
    t.ClickCustomer("C004");
    t.TakeMessages();

    const auto before = t.tree();
    const QByteArray measData = t.spelledPath(key + "/2_北/MeasData.csv");
    t.Type("TxtIn", 6, "03-2222");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    const auto after = t.tree();
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after.value(measData).startsWith(name + "\r\n"));
    EXPECT_EQ(LineOf(t.customer(key) + "/UserData.csv", 6), "03-2222");

    // A name the user types that cannot be a folder's is refused naming its
    // history.
    t.Type("TxtIn", 11, "East:West");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(558) + "\r\n\r\n1_East"});
    EXPECT_EQ(t.tree(), after);
}

INSTANTIATE_TEST_SUITE_P(Spellings, CopiedAndRenumberedFolders,
                         ::testing::Values(Spelling::Utf8, Spelling::CodePage932), SpellingName);
