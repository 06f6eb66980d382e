// A command acts on the history the user chose, whatever comes into the
// customer folder while one of its questions is open (a history folder
// brought in by a file manager or another copy of the program) and however
// its own save reads the customer again: Delete History deletes the page
// it was pressed on or nothing, every other history stays byte for byte,
// and a history that came in is left as it is and named; a save, and the
// move of read-out data, show the history the user was on afterwards.
// In a data folder of UTF-8 names and in one copied from Windows (code
// page 932 bytes).
#include "SpelledDataFolder.h"

#include "instrument/DataControl.h"
#include "measview/MeasViewTab.h"

using namespace MeasTabsTest;

namespace {

const QString kKey = QStringLiteral("C002_北村");

const SpelledHistory kRoof{"1_屋根", "屋根", "memo 屋根", {kA, kB}};
const SpelledHistory kBerry{"2_Berry", "Berry", "memo Berry", {kC}};

using Tree = QMap<QByteArray, QByteArray>;

class Chosen : public SpelledDataFolder {
  public:
    Chosen(Spelling s, const QList<SpelledHistory>& histories) : SpelledDataFolder(s)
    {
        putCustomer(kKey, "C002", "北村");
        for (const SpelledHistory& h : histories)
            putHistory(kKey, h);
        Load();
        ClickCustomer("C002");
        TakeMessages();
    }

    QString history(const QString& folder) const { return customer(kKey) + u'/' + folder; }
    // The history folders of C002 (its own files left out), each with
    // what lies below it.
    QMap<QByteArray, Tree> histories() const { return historiesIn(kKey); }
};

class WhatTheUserChose : public ::testing::TestWithParam<Spelling> {};

} // namespace

TEST_P(WhatTheUserChose, DeleteHistoryDeletesThePageItWasPressedOnWhateverCameInMeanwhile)
{
    const SpelledHistory apple2{"2_Apple", "Apple", "memo Apple", {kD, kE, kF}};
    const SpelledHistory apple1{"1_Apple", "Apple", "memo Apple", {kD, kE, kF}};
    const SpelledHistory cherry3{"3_Cherry", "Cherry", "memo Cherry", {kD}};
    const struct {
        const char* what;
        SpelledHistory brought;
        bool edited;           // an unsaved edit: the save question comes first
        QStringList pagesThen; // the pages once Berry is deleted
    } cases[] = {
        {"2_Apple during the save question", apple2, true, {"1_屋根", "2_Apple"}},
        {"1_Apple during the save question", apple1, true, {"1_Apple", "1_屋根"}},
        {"3_Cherry, after Berry, during the save question", cherry3, true, {"1_屋根", "3_Cherry"}},
        {"2_Apple during the first delete question", apple2, false, {"1_屋根", "2_Apple"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Chosen t(GetParam(), {kRoof, kBerry});
        t.turnTo(2);
        ASSERT_EQ(t.Text("TxtIn", 11), "Berry");
        if (c.edited)
            t.Type("TxtIn", 6, "03-2222");
        const auto before = t.histories();

        Tree brought;
        t.Dialogs().whileNextMessageShown = [&] {
            t.putHistory(kKey, c.brought);
            brought = t.histories().value(t.spelled(c.brought.folder));
        };
        for (int answers = c.edited ? 3 : 2; answers > 0; --answers)
            t.Dialogs().answer(vbYes);
        t.Click("CmdDelete");

        QStringList boxes{Ui(553), Ui(554), Ui(UiDataDeleted),
                          Ui(869) + "\r\n\r\n" + t.history(c.brought.folder)};
        if (c.edited)
            boxes.prepend(Ui(578));
        EXPECT_EQ(t.TakeMessages(), boxes);
        // Berry alone went; 屋根 and the history brought in are as they were,
        // under their names.
        QMap<QByteArray, Tree> expected = before;
        expected.remove(t.spelled(kBerry.folder));
        expected.insert(t.spelled(c.brought.folder), brought);
        EXPECT_EQ(t.histories(), expected);
        EXPECT_EQ(PageFolders(), c.pagesThen);
        if (c.edited) {
            EXPECT_EQ(LineOf(t.customer(kKey) + "/UserData.csv", 6), "03-2222");
        }
    }
}

// Berry gone or replaced while a question is open: nothing is deleted or
// renumbered, and the box names it.
TEST_P(WhatTheUserChose, DeleteHistoryDeletesNothingWhenThePagesFolderWentDuringAQuestion)
{
    const SpelledHistory other{"Berry_new", "Berry", "memo of another Berry", {kD}};
    SpelledHistory madeAnew = other;
    madeAnew.folder = "2_Berry";
    for (const bool edited : {true, false})
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(edited ? "during the save question" : "during the first delete question");
        SCOPED_TRACE(beside ? "brought in beside it, then moved over it" : "removed, then made anew at once");
        Chosen t(GetParam(), {kRoof, kBerry});
        t.turnTo(2);
        if (edited)
            t.Type("TxtIn", 6, "03-2222");
        // A folder made at once where one was removed may take its freed
        // inode number: it is another folder all the same.
        t.Dialogs().whileNextMessageShown = [&] {
            if (beside) {
                t.putHistory(kKey, other);
                t.remove(kKey + "/2_Berry");
                t.rename(kKey + "/Berry_new", kKey + "/2_Berry");
            } else {
                t.remove(kKey + "/2_Berry");
                t.putHistory(kKey, madeAnew);
            }
        };
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Click("CmdDelete");
        const QStringList boxes = t.TakeMessages();
        ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
        EXPECT_EQ(boxes[0], Ui(edited ? 578 : 553));
        EXPECT_EQ(boxes[1], "ERROR No:76 Path not found: " + t.history("2_Berry"));
        const auto now = t.histories();
        EXPECT_EQ(now.keys(), (QList<QByteArray>{t.spelled("1_屋根"), t.spelled("2_Berry")}));
        EXPECT_EQ(LineOf(t.history("2_Berry") + "/MeasData.csv", 9), other.memo) << "the other Berry stays";
    }
}

TEST_P(WhatTheUserChose, ASaveShowsTheHistoryTheUserWasOnWhereverItsPageMoved)
{
    // Two histories of number 1: Cherry, on page 2, renamed Apple goes
    // before Berry once the customer is read again.
    const SpelledHistory berry{"1_Berry", "Berry", "memo Berry", {kA}};
    const SpelledHistory cherry{"1_Cherry", "Cherry", "memo Cherry", {kB}};
    Chosen t(GetParam(), {berry, cherry});
    t.turnTo(2);
    t.Type("TxtIn", 11, "Apple");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(PageFolders(), (QStringList{"1_Apple", "1_Berry"}));
    EXPECT_EQ(t.Text("LblPage"), "1");
    EXPECT_EQ(t.Text("TxtIn", 11), "Apple");
    EXPECT_EQ(t.Text("TxtIn", 12), cherry.memo);

    // A page turn saving on the way goes on from the history the user was
    // on, as far as the pages go: Berry, once Apple's new name Zebra is
    // saved, is on the first page, and there is none before it.
    t.turnTo(1);
    t.Type("TxtIn", 11, "Zebra");
    t.Dialogs().answer(vbNo);
    t.Click("CmdScl", 1);
    t.Type("TxtIn", 6, "03-2222");
    t.Dialogs().answer(vbYes);
    t.Click("CmdScl", 0);
    EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(578), Ui(578)}));
    EXPECT_EQ(PageFolders(), (QStringList{"1_Berry", "1_Zebra"}));
    EXPECT_EQ(t.Text("LblPage"), "1");
    EXPECT_EQ(t.Text("TxtIn", 11), "Berry");

    // A new history typed on the empty page is shown once saved, with the
    // empty page after it.
    t.turnTo(3);
    t.Type("TxtIn", 11, "Damson");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(PageFolders(), (QStringList{"1_Berry", "1_Zebra", "3_Damson"}));
    EXPECT_EQ(t.Text("LblPage"), "3");
    EXPECT_EQ(t.Text("TxtIn", 11), "Damson");
}

// Read-out data moved into the history the customer tab showed: back on the
// customer tab, that history is shown, whatever came in before it while the
// move's question was open.
TEST_P(WhatTheUserChose, TheMoveShowsTheHistoryTheUserWasOnAfterwards)
{
    Chosen t(GetParam(), {kRoof, kBerry});
    const QString forward = t.w.env.dataFolder() + QStringLiteral("/FORWARD_DATA");
    QDir().mkpath(forward);
    MeasRecord readOut = ReadOut("0012-03-01", "24/05/03", "10:15:00", "250");
    WriteReadOutMeasFile(forward, readOut, 1184);
    t.turnTo(2);
    t.goTo(2);
    ASSERT_EQ(ChosenHistoryFolder(1), t.history(kBerry.folder));
    MeasTabsEnv::tick(*t.w.form->MfgForwardList, {1});
    t.Dialogs().whileNextMessageShown = [&] {
        t.putHistory(kKey, {"1_Apple", "Apple", "memo Apple", {kD}});
    };
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});
    EXPECT_EQ(KindOf(t.history(kBerry.folder) + "/240503_101500_0012-03-01.csv"), DiskKind::File);
    EXPECT_EQ(t.Tabs().currentIndex(), 0);
    EXPECT_EQ(t.Text("LblPage"), "3");
    EXPECT_EQ(t.Text("TxtIn", 11), "Berry");
}

INSTANTIATE_TEST_SUITE_P(Spellings, WhatTheUserChose, ::testing::Values(Spelling::Utf8, Spelling::CodePage932),
                         SpellingName);
