// Two or more history folders of one number, each named after its own
// history, in a data folder of UTF-8 names and in one copied from Windows
// (code page 932 bytes): each history has a page of its own, an entry of
// the measurement tabs' history lists, and is reached by ticks, reports
// and moves; none is named as a copy. Delete History renumbers every
// history that stays whatever their names and numbers, each whole, and a
// copy beside a history stays a copy through it. Register Picture looks at
// its page's folder again once a file is chosen.
#include "SpelledDataFolder.h"

#include "instrument/DataControl.h"
#include "measview/MeasViewTab.h"
#include "report/ReportContents.h"

using namespace MeasTabsTest;

namespace {

const QString kKey = QStringLiteral("C002_北村");


// The read-out file the instrument tab lists.
const QString kReadOut = QStringLiteral("240503_101500_0012-03-01.csv");

// C002's histories as the program wrote them.
const SpelledHistory kRoof{"1_屋根", "屋根", "memo 屋根", {kA}};
const SpelledHistory kVacant{"2_空き", "空き", "memo 空き", {kB}};
const SpelledHistory kNorth{"3_北", "北", "memo 北", {kC, kD}};

using Tree = QMap<QByteArray, QByteArray>;

class OneNumber : public SpelledDataFolder {
  public:
    OneNumber(Spelling s, const QList<SpelledHistory>& histories) : SpelledDataFolder(s)
    {
        putCustomer(kKey, "C002", "北村");
        for (const SpelledHistory& h : histories)
            putHistory(kKey, h);
        Load();
        TakeMessages();
    }

    QString history(const QString& folder) const { return customer(kKey) + u'/' + folder; }

    // The entries directly in C002's folder (SpelledDataFolder::entriesIn).
    QMap<QByteArray, Tree> folders() const { return entriesIn(kKey); }
    // `before` with each folder of `moves` under its new name ("" for one
    // gone), names as shown.
    QMap<QByteArray, Tree> renamed(QMap<QByteArray, Tree> before, const QList<QPair<QString, QString>>& moves) const
    {
        QMap<QByteArray, Tree> taken;
        for (const auto& [from, to] : moves)
            taken.insert(spelled(to), before.take(spelled(from)));
        taken.remove(QByteArray());
        for (auto [name, below] : taken.asKeyValueRange())
            before.insert(name, below);
        return before;
    }

    void deletePage(int page)
    {
        turnTo(page);
        Dialogs().answer(vbYes);
        Dialogs().answer(vbYes);
        Click("CmdDelete");
        EXPECT_EQ(TakeMessages(), (QStringList{Ui(553), Ui(554), Ui(UiDataDeleted)}));
    }
};

// The history `h` under the folder name `folder`.
SpelledHistory In(const SpelledHistory& h, const QString& folder)
{
    SpelledHistory moved = h;
    moved.folder = folder;
    return moved;
}

// Each of `pages` is on the page of its place, in order, and after them
// the empty page for a new history; the measurement-data tab lists each
// with the measurements of its own folder, and the report shows its memo.
void ExpectOnPages(OneNumber& t, const QList<SpelledHistory>& pages)
{
    t.goTo(0);
    for (int i = 0; i < pages.size(); ++i) {
        const SpelledHistory& h = pages[i];
        SCOPED_TRACE(h.folder.toStdString());
        t.turnTo(i + 1);
        EXPECT_EQ(t.Text("TxtIn", 11), h.name);
        EXPECT_EQ(t.Text("TxtIn", 12), h.memo);
        EXPECT_EQ(Global::HistoryRecords[std::size_t(i)].FolderName, h.folder);
    }
    t.turnTo(int(pages.size()) + 1);
    EXPECT_TRUE(t.Text("TxtIn", 11).isEmpty());
    t.Click("CmdScl", 1);
    EXPECT_EQ(t.Text("LblPage"), QString::number(pages.size() + 1)) << "no page after the empty one";
    t.turnTo(1);

    t.goTo(1);
    ASSERT_EQ(t.Tabs().currentIndex(), 1);
    QComboBox& list = t.combo("CmbHistorySel", 0);
    ASSERT_EQ(list.count(), pages.size());
    for (int j = 0; j < pages.size(); ++j) {
        const SpelledHistory& h = pages[j];
        SCOPED_TRACE(h.folder.toStdString());
        EXPECT_EQ(list.itemText(j), h.name);
        list.setCurrentIndex(j);
        EXPECT_EQ(Global::MeasHistoryFolder, t.history(h.folder));
        EXPECT_EQ(LoadedFiles(), h.measurements);
        EXPECT_EQ(ReportHeaderOf(ReportHistoryIndex()).memo, h.memo);
    }
    t.goTo(0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

class HistoriesOfOneNumber : public ::testing::TestWithParam<Spelling> {};

} // namespace

TEST_P(HistoriesOfOneNumber, AHistoryPutInUnderANumberInUseIsAHistoryBesideTheOneThere)
{
    // 南, brought from another customer, put in as 2_南 beside 2_空き.
    const SpelledHistory south{"2_南", "南", "memo 南", {kE}};
    OneNumber t(GetParam(), {kRoof, kVacant, kNorth, south});
    const QString forward = t.w.env.dataFolder() + QStringLiteral("/FORWARD_DATA");
    QDir().mkpath(forward);
    MeasRecord readOut = ReadOut("0012-03-01", "24/05/03", "10:15:00", "250");
    WriteReadOutMeasFile(forward, readOut, 1184);
    const auto before = t.folders();

    t.ClickCustomer("C002");
    EXPECT_TRUE(t.TakeMessages().isEmpty()) << "none named as a copy";
    EXPECT_TRUE(Global::HistoryCopies.isEmpty());
    EXPECT_EQ(t.folders(), before) << "nothing renamed for it";
    // Folders of one number in the order a folder lists them.
    ExpectOnPages(t, {kRoof, south, kVacant, kNorth});
    const auto listed = t.folders();

    // Ticks on 南's list are stored in its folder alone.
    t.goTo(1);
    t.combo("CmbHistorySel", 0).setCurrentIndex(1);
    MeasTabsEnv::tick(*t.w.form->MfgMeasList, {1});
    EXPECT_EQ(KindOf(t.history(south.folder) + "/CheckMemory.csv"), DiskKind::File);
    EXPECT_EQ(t.folders().value(t.spelled(kVacant.folder)), listed.value(t.spelled(kVacant.folder)));

    // Read-out data moved into 空き, chosen on its page, lands in its folder.
    t.goTo(0);
    t.turnTo(3);
    t.goTo(2);
    ASSERT_EQ(ChosenHistoryFolder(1), t.history(kVacant.folder));
    MeasTabsEnv::tick(*t.w.form->MfgForwardList, {1});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});
    EXPECT_EQ(KindOf(t.history(kVacant.folder) + u'/' + kReadOut), DiskKind::File);
    EXPECT_EQ(t.Text("TxtIn", 11), kVacant.name);
    EXPECT_EQ(t.folders().value(t.spelled(kNorth.folder)), listed.value(t.spelled(kNorth.folder)));
}

TEST_P(HistoriesOfOneNumber, HistoriesOfOneNumberEachKeepAPageThroughDeleteHistory)
{
    // Two copies of the program each added histories, or folders tidied by
    // hand.
    const SpelledHistory apple{"1_Apple", "Apple", "memo Apple", {kA}};
    const SpelledHistory berry1{"1_Berry", "Berry", "memo 1_Berry", {kB}};
    const SpelledHistory cherry{"1_Cherry", "Cherry", "memo Cherry", {kC}};
    const SpelledHistory berry2{"2_Berry", "Berry", "memo 2_Berry", {kD}};
    const SpelledHistory damson{"3_Damson", "Damson", "memo Damson", {kE}};
    OneNumber t(GetParam(), {apple, berry1, cherry, berry2, damson});
    const auto before = t.folders();

    t.ClickCustomer("C002");
    EXPECT_TRUE(t.TakeMessages().isEmpty()) << "none named as a copy";
    EXPECT_EQ(t.folders(), before) << "nothing renamed for it";
    ExpectOnPages(t, {apple, berry1, cherry, berry2, damson});
    const auto listed = t.folders();

    // Every history that stays takes a number of its own, each whole.
    t.deletePage(5);
    EXPECT_EQ(t.folders(),
              t.renamed(listed, {{"3_Damson", ""}, {"1_Berry", "2_Berry"}, {"1_Cherry", "3_Cherry"}, {"2_Berry", "4_Berry"}}));
    ExpectOnPages(t, {apple, In(berry1, "2_Berry"), In(cherry, "3_Cherry"), In(berry2, "4_Berry")});
}

TEST_P(HistoriesOfOneNumber, AHistoryCopiedByHandUnderANumberInUseIsReachedAndDeleteHistoryCompletes)
{
    // A copy of 3_北 put in as 2_北, beside 2_空き: a whole history of its own.
    const SpelledHistory copied{"2_北", "北", "memo 北", {kC, kD}};
    OneNumber t(GetParam(), {kRoof, kVacant, kNorth, copied});
    t.ClickCustomer("C002");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    ExpectOnPages(t, {kRoof, copied, kVacant, kNorth});
    const auto before = t.folders();

    t.deletePage(1);
    EXPECT_EQ(t.folders(), t.renamed(before, {{"1_屋根", ""}, {"2_北", "1_北"}}));
    ExpectOnPages(t, {In(copied, "1_北"), kVacant, kNorth});

    // Two histories of one name: the save's refusal names both.
    const auto deleted = t.tree();
    t.Type("TxtIn", 6, "03-2222");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(559) + "\r\n\r\n1_北\r\n3_北"});
    EXPECT_EQ(t.tree(), deleted);
}

TEST_P(HistoriesOfOneNumber, ACopyBesideAHistoryStaysACopyWhenDeleteHistoryRenumbersIt)
{
    const SpelledHistory copy{"3_北 - コピー", "北", "memo of the copy", {kC}};
    OneNumber t(GetParam(), {kRoof, kVacant, kNorth, copy});
    const auto pristine = t.folders();
    t.ClickCustomer("C002");
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(868) + "\r\n\r\n" + t.history(copy.folder)});
    ExpectOnPages(t, {kRoof, kVacant, kNorth});
    const auto before = t.folders();
    EXPECT_EQ(before.value(t.spelled(copy.folder)), pristine.value(t.spelled(copy.folder)));

    t.deletePage(1);
    EXPECT_EQ(t.folders(), t.renamed(before, {{"1_屋根", ""}, {"2_空き", "1_空き"}, {"3_北", "2_北"}}));
    EXPECT_EQ(Global::HistoryCopies, QStringList{copy.folder});
    ExpectOnPages(t, {In(kVacant, "1_空き"), In(kNorth, "2_北")});

    // Saved, by the button and by the question of a tab switch; the copy is
    // as it was.
    t.Type("TxtIn", 6, "03-2222");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(LineOf(t.customer(kKey) + "/UserData.csv", 6), "03-2222");
    t.Type("TxtIn", 6, "03-3333");
    t.Dialogs().answer(vbYes);
    t.goTo(3);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
    EXPECT_EQ(t.Tabs().currentIndex(), 3);
    EXPECT_EQ(LineOf(t.customer(kKey) + "/UserData.csv", 6), "03-3333");

    // A new history on the page after the last takes its number beside the
    // copy, which stays a copy.
    t.goTo(0);
    t.turnTo(3);
    t.Type("TxtIn", 11, "南");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(LineOf(t.history("3_南") + "/MeasData.csv", 0), "南");
    EXPECT_EQ(Global::HistoryCopies, QStringList{copy.folder});
    EXPECT_EQ(t.folders().value(t.spelled(copy.folder)), pristine.value(t.spelled(copy.folder)));
}

TEST_P(HistoriesOfOneNumber, DeleteHistoryRenumbersTwoLaterHistoriesOfOneName)
{
    const SpelledHistory roof2{"2_Roof", "Roof", "memo 2_Roof", {kB}};
    const SpelledHistory roof3{"3_Roof", "Roof", "memo 3_Roof", {kC, kD}};
    OneNumber t(GetParam(), {kRoof, roof2, roof3});
    t.ClickCustomer("C002");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    ExpectOnPages(t, {kRoof, roof2, roof3});
    const auto before = t.folders();

    t.deletePage(1);
    EXPECT_EQ(t.folders(), t.renamed(before, {{"1_屋根", ""}, {"2_Roof", "1_Roof"}, {"3_Roof", "2_Roof"}}));
    ExpectOnPages(t, {In(roof2, "1_Roof"), In(roof3, "2_Roof")});
}

TEST_P(HistoriesOfOneNumber, RegisterPictureLooksAtThePagesFolderAgainOnceAFileIsChosen)
{
    const SpelledHistory roof2{"2_Roof", "Roof", "memo 2_Roof", {kB}};
    const SpelledHistory roof3{"3_Roof", "Roof", "memo 3_Roof", {kC}};
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "history 2 deleted while the dialog is open" : "nothing changes meanwhile");
        OneNumber t(GetParam(), {kRoof, roof2, roof3});
        const QString blue = t.w.env.root() + QStringLiteral("/camera/blue.jpg");
        Put(blue, PictureBytes(320, 240, Qt::blue));
        t.ClickCustomer("C002");
        t.turnTo(2);
        t.TakeMessages();
        const auto before = t.folders();

        // Another copy of the program deletes history 2: its 3_Roof becomes
        // 2_Roof.
        if (changed)
            t.Dialogs().whileNextFileDialogOpen = [&] {
                t.remove(kKey + "/2_Roof");
                t.rename(kKey + "/3_Roof", kKey + "/2_Roof");
            };
        t.Dialogs().answerText(blue);
        t.Click("CmdPicReg", 0);
        if (changed) {
            EXPECT_EQ(Boxes(t.Dialogs()),
                      QStringList{"CmdPicReg_Click|ERROR No:76 Path not found: " + t.history("2_Roof")});
            EXPECT_EQ(t.folders(), t.renamed(before, {{"2_Roof", ""}, {"3_Roof", "2_Roof"}}));
            continue;
        }
        EXPECT_TRUE(t.TakeMessages().isEmpty());
        EXPECT_EQ(LineOf(t.history("2_Roof") + "/PictureData.csv", 0), "blue.jpg");
        EXPECT_EQ(KindOf(t.history("2_Roof") + "/Pictures/blue.jpg"), DiskKind::File);
        EXPECT_EQ(t.folders().value(t.spelled("3_Roof")), before.value(t.spelled("3_Roof")));
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, HistoriesOfOneNumber, ::testing::Values(Spelling::Utf8, Spelling::CodePage932),
                         SpellingName);
