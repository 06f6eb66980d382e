// The data-control buttons: moving ticked read-out measurements into the
// history chosen on the instrument-data tab, deleting ticked read-out files
// and ticked measurement files of a history.
#include "MeasTabsEnv.h"

#include "app/DataControl.h"
#include "instrument/DataControl.h"
#include "instrument/ForwardTab.h"
#include "platform/PathText.h"
#include "support/TestFiles.h"
#include "support/WriteFaults.h"

using namespace MeasTabsTest;

namespace {

const QString West = QStringLiteral("2_West");

// The instrument-data tab entered with history page 1 ("West") chosen on
// the customer tab.
void OnInstrumentTab(MeasTabsEnv& t)
{
    // Customer K001 with history page 1 is chosen on the customer tab and then tab 2 is entered.
    // Messages are taken afterwards so each test sees only what its own command shows.
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(2);
    ASSERT_EQ(t.combo("CmbHistorySel", 1).currentText(), QStringLiteral("West"));
    t.TakeMessages();
}

QList<QByteArray> LinesOf(const QString& path)
{
    // The file is compared as raw byte lines, split by the app's own line splitter, so the check
    // covers the bytes written and not a decoded text.
    return AnsiCodec::splitLineBytes(Bytes(path));
}

} // namespace

TEST(DataControlMove, TickedFilesGoIntoTheChosenHistoryWithItsDateAndTheCustomerTabIsShown)
{
    MeasTabsEnv t;
    // A folder that is no history but whose name ends in the same history
    // name, listed first: it never receives anything.
    QDir().mkpath(t.history(QStringLiteral("0_West")));
    OnInstrumentTab(t);
    // List rows count from 1, so ticking rows 2 and 3 picks ReadOutNames[1] and [2], and record 1
    // is the one on row 2. The moved file must carry this in-memory edit, which shows the move
    // writes from the list's records.
    MeasRecord& second = Global::ForwardRecords[1];
    second.F[3] = QStringLiteral("South face"); // typed into the list

    MeasTabsEnv::tick(t.forwardList(), {2, 3});
    // The answer is queued before the click; the move's question takes it, and Yes lets the move
    // go on.
    t.Dialogs().answer(vbYes);
    // Index 5 of the CmdDataControl array is the move into the chosen history.
    t.Click("CmdDataControl", 5);

    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});
    const QString west = t.history(West);
    // Row 1 was not ticked, so its file is the only one left in the read-out folder.
    EXPECT_EQ(t.filesIn(t.forward()), QStringList{ReadOutNames[0]});
    for (int i : {1, 2})
        EXPECT_TRUE(QFileInfo(west + u'/' + ReadOutNames[i]).isFile()) << i;
    // The decoy 0_West sorts before 2_West yet stays empty, so the history is found by its whole
    // folder name and not by the part after the prefix.
    EXPECT_TRUE(t.filesIn(t.history(QStringLiteral("0_West"))).isEmpty());
    const MeasRecord moved = ReadMeasFile(west + u'/' + ReadOutNames[1], MeasFileVariant::History);
    EXPECT_EQ(moved.F[3], QStringLiteral("South face"));
    EXPECT_EQ(moved.F[15], QStringLiteral("240"));

    // MeasData.csv: the last moved row's date, no totals, the memo kept.
    const QList<QByteArray> lines = LinesOf(west + QStringLiteral("/MeasData.csv"));
    // Exactly ten lines are required before any indexing, so the line checks below never read past
    // the end.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "West");
    EXPECT_EQ(lines[1], "24/05/04");
    for (int i = 2; i < 9; ++i)
        EXPECT_TRUE(lines[i].isEmpty()) << i;
    EXPECT_EQ(lines[9], "second memo");

    // The list without the moved rows, nothing ticked; the customer tab on
    // the same customer and page, the new date shown.
    EXPECT_EQ(t.forwardList().Rows(), 2);
    // The tick vector shrinks to the two rows left, and both are cleared.
    EXPECT_EQ(Global::ForwardTick, std::vector<std::uint8_t>(2, 0));
    EXPECT_EQ(t.Tabs().currentIndex(), 0);
    EXPECT_EQ(Global::HookedGrid, 1);
    EXPECT_EQ(Global::CurUserRow, t.RowOf(QStringLiteral("K001")));
    EXPECT_EQ(Global::HistoryPage, 1);
    EXPECT_EQ(t.Text("TxtIn", 11), QStringLiteral("West"));
    // LblPage shows the page index plus one: page 1 reads "2".
    EXPECT_EQ(t.Text(QStringLiteral("LblPage")), QStringLiteral("2"));
    EXPECT_EQ(t.Text(QStringLiteral("LblDate")), QStringLiteral("24/05/04"));
    // The history name box of the customer tab takes focus again by click and by tab.
    EXPECT_EQ(qobject_cast<QWidget*>(t.Ctl("TxtIn", 11))->focusPolicy(), Qt::StrongFocus);
}

TEST(DataControlMove, TheTicksOfTheHistoryStayOnTheirMeasurements)
{
    MeasTabsEnv t;
    const QString west = t.history(West);
    // Three measurements of the history, two of them ticked; the read-out
    // files moved in sort between them.
    WriteHistoryMeasurements(west, {{20, "03", "09:00:00"}, {21, "03", "11:00:00"}, {22, "05", "09:00:00"}});
    // One line per list row, with the total row first: total unticked, 0020 ticked, 0021 unticked,
    // 0022 ticked.
    Put(west + QStringLiteral("/CheckMemory.csv"), "False\r\nTrue\r\nFalse\r\nTrue\r\n");
    OnInstrumentTab(t);
    MeasTabsEnv::tick(t.forwardList(), {2, 3});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
    ASSERT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});

    // 0020, the moved 0013, 0021, the moved 0016, 0022.
    EXPECT_EQ(Bytes(west + QStringLiteral("/CheckMemory.csv")),
              QByteArray("False\r\nTrue\r\nFalse\r\nFalse\r\nFalse\r\nTrue\r\n"));
    // Listing the history again reads the ticks back from CheckMemory.csv: five files, with only
    // 0020 and 0022 ticked. The moved files come in unticked.
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    ASSERT_EQ(Global::MeasFileCount, 5);
    EXPECT_EQ(TickedNumbers(), QStringList({QStringLiteral("0020-01-01"), QStringLiteral("0022-01-01")}));
}

TEST(DataControlMove, TheCustomerTheFilesWentToIsShownAgainWhenTwoShareItsNumber)
{
    MeasTabsEnv t;
    // Kato shares Kimura's control number and is listed before her.
    CustomerOnDisk kato{"K001", "Kato", "kato", "Shed", "111-2222", "Kobe", "078-1", "2024/02/03", {}, "3"};
    kato.histories = {{1, "Shed", "2024/03/05", "", {}}};
    t.Write(kato);
    UserListIni(true);
    // Finds the grid row holding number K001 and the given name, scanning from row 1, and gives 0
    // when there is none.
    auto rowOf = [&](const QString& name) {
        for (int r = 1; r < t.Grid().Rows(); ++r)
            if (t.Grid().TextMatrix(r, 0) == QStringLiteral("K001") && t.Grid().TextMatrix(r, 1) == name)
                return r;
        return 0;
    };
    // The cases rely on this order, in which the same number appears on two rows with Kato above.
    ASSERT_LT(rowOf(QStringLiteral("Kato")), rowOf(QStringLiteral("Kimura")));
    // Position of a customer in the instrument tab's customer combo, or -1 when the name is
    // absent.
    auto listIndexOf = [](const QString& name) {
        for (int i = 0; i < Global::UserListCount; ++i)
            if (Global::UserListItems[std::size_t(i)].CustomerName == name)
                return i;
        return -1;
    };

    struct Case {
        const char* what;
        QString shown;   // the customer tab's customer before
        int shownPage;   // and its page
        QString target;  // the customer chosen on the instrument-data tab
        int history;     // and its history
        int pageAfter;   // the page shown afterwards
        QString nameOnPage;
    };
    // Case 1 shows Kato page 0 and moves into Kimura history 1, and Kimura page 1 (West) is shown.
    // Case 2 moves from Kimura page 2 into Kato history 0, and Kato page 0 (Shed) is shown. In
    // case 3 the target is the customer already shown, so page 2 stays.
    const Case cases[] = {
        {"from the other customer of the number", "Kato", 0, "Kimura", 1, 1, "West"},
        {"to the one listed first", "Kimura", 2, "Kato", 0, 0, "Shed"},
        {"the same customer keeps its page", "Kimura", 2, "Kimura", 0, 2, "North_roof"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.goTo(0);
        Global::TabModified = {};
        t.ClickRow(rowOf(c.shown));
        // Each click of CmdScl index 1 advances the shown page by one, until shownPage is reached.
        for (int p = 0; p < c.shownPage; ++p)
            t.Click("CmdScl", 1);
        t.goTo(2);
        t.combo("CmbUserName", 1).setCurrentIndex(listIndexOf(c.target));
        t.combo("CmbHistorySel", 1).setCurrentIndex(c.history);
        t.TakeMessages();
        // Each case moves row 1's read-out away, so the read-outs are written again and the list
        // rebuilt before ticking.
        t.writeReadOuts();
        ForwardDataView();
        MeasTabsEnv::tick(t.forwardList(), {1});
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", 5);

        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});
        EXPECT_EQ(t.Tabs().currentIndex(), 0);
        // The loaded key joins number and name, which is what tells the two K001 customers apart.
        EXPECT_EQ(Global::LoadedCustomerKey, QStringLiteral("K001_") + c.target);
        EXPECT_EQ(Global::CurUserRow, rowOf(c.target));
        EXPECT_EQ(t.Text("TxtIn", 1), c.target);
        EXPECT_EQ(Global::HistoryPage, c.pageAfter);
        EXPECT_EQ(t.Text("TxtIn", 11), c.nameOnPage);
        EXPECT_EQ(t.Text(QStringLiteral("LblPage")), QString::number(c.pageAfter + 1));
    }
}

TEST(DataControlMove, ADifferentFileOfTheSameNameInTheHistoryIsKeptAndReported)
{
    MeasTabsEnv t;
    // A file with the first read-out's name is put into the history beforehand.
    const QString taken = t.history(West) + u'/' + ReadOutNames[0];
    MeasRecord other = ReadOut(QStringLiteral("0012-03-01"), QStringLiteral("24/05/03"), QStringLiteral("10:15:00"),
                               QStringLiteral("111"));
    // Its bytes come from a different record, so the history copy and the read-out differ.
    const QByteArray otherBytes = MovedMeasFileBytes(other);
    Put(taken, otherBytes);
    OnInstrumentTab(t);

    MeasTabsEnv::tick(t.forwardList(), {1, 2});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);

    // After the question comes one report: the not-moved text, CRLF, then each name the move
    // skipped.
    EXPECT_EQ(t.TakeMessages(),
              QStringList({Ui(UiMoveQuestion), Ui(UiReadOutNotMoved) + QStringLiteral("\r\n") + ReadOutNames[0]}));
    // The history's own file is left byte for byte as it was.
    EXPECT_EQ(Bytes(taken), otherBytes);
    // The skipped read-out stays in the read-out folder next to the unticked row 3, while row 2
    // moved.
    EXPECT_EQ(t.filesIn(t.forward()), QStringList({ReadOutNames[0], ReadOutNames[2]}));
    EXPECT_TRUE(QFileInfo(t.history(West) + u'/' + ReadOutNames[1]).isFile());
    EXPECT_EQ(LinesOf(t.history(West) + QStringLiteral("/MeasData.csv")).value(1), "24/05/03");
}

TEST(DataControlMove, RefusalsAndAnswersThatMoveNothing)
{
    struct Case {
        const char* name;
        std::function<void(MeasTabsEnv&)> arrange;
        QList<int> answers;
        QList<int> messages; // UI texts; FileNotFound for the error report
        int shown;           // the tab shown afterwards
    };
    // The error report of a missing file, in place of a UI text, and of
    // the chosen history's folder gone.
    constexpr int FileNotFound = -53;
    constexpr int HistoryGone = -76;
    // In every case the read-out folder keeps all its files and tab 2 stays shown. Only cases that
    // reach the question consume an answer, and no history chosen is refused before asking.
    const Case cases[] = {
        {"nothing ticked", [](MeasTabsEnv&) {}, {}, {}, 2},
        {"No to the question", [](MeasTabsEnv& t) { MeasTabsEnv::tick(t.forwardList(), {1}); }, {vbNo},
         {UiMoveQuestion}, 2},
        {"no history chosen",
         [](MeasTabsEnv& t) {
             MeasTabsEnv::tick(t.forwardList(), {1});
             // Index -1 leaves the history combo with no selection.
             t.combo("CmbHistorySel", 1).setCurrentIndex(-1);
         },
         {},
         {UiNoTargetHistory},
         2},
        {"801 files", [](MeasTabsEnv& t) {
             // 3 files of the history's own and 796 more, 2 ticked.
             for (int i = 0; i < 796; ++i)
                 Put(t.history(West) + QStringLiteral("/f%1.txt").arg(i), "x");
             // The history's 3 files plus 796 plus the 2 ticked come to 801, one more than is
             // accepted, so the move is refused after Yes.
             MeasTabsEnv::tick(t.forwardList(), {1, 2});
         },
         {vbYes}, {UiMoveQuestion, UiHistoryFull}, 2},
        {"no MeasData.csv",
         [](MeasTabsEnv& t) {
             QFile::remove(t.history(West) + QStringLiteral("/MeasData.csv"));
             MeasTabsEnv::tick(t.forwardList(), {1});
         },
         {vbYes},
         {UiMoveQuestion, FileNotFound},
         2},
        {"the history's folder moved away",
         [](MeasTabsEnv& t) {
             // A fatal assertion inside the lambda only returns from the lambda, though the
             // failure is still recorded.
             ASSERT_TRUE(QDir().rename(t.history(West), t.history(QStringLiteral("elsewhere"))));
             MeasTabsEnv::tick(t.forwardList(), {1});
         },
         {vbYes},
         {UiMoveQuestion, HistoryGone},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasTabsEnv t;
        OnInstrumentTab(t);
        c.arrange(t);
        for (int a : c.answers)
            t.Dialogs().answer(a);
        t.Click("CmdDataControl", 5);
        // The error 53 text goes on with the missing file's path, so it is cut to its fixed prefix
        // and the expected line does not depend on which file was looked up.
        QStringList shown = t.TakeMessages();
        // The error report names the file.
        for (QString& m : shown)
            if (m.startsWith(QStringLiteral("ERROR No:53")))
                m = m.left(QStringLiteral("ERROR No:53 File not found: ").size());
        QStringList expected;
        for (int key : c.messages)
            expected << (key == FileNotFound  ? QStringLiteral("ERROR No:53 File not found: ")
                         : key == HistoryGone ? QStringLiteral("ERROR No:76 Path not found: ") + t.history(West)
                                              : Ui(key));
        EXPECT_EQ(shown, expected);
        // Compared with the whole name list: no refusal or error moves a single read-out.
        EXPECT_EQ(t.filesIn(t.forward()), ReadOutNames);
        EXPECT_EQ(t.Tabs().currentIndex(), c.shown);
    }
}

TEST(DataControlMove, ExactlyEightHundredFilesAreAccepted)
{
    MeasTabsEnv t;
    OnInstrumentTab(t);
    // 3 files of the history plus 795 plus the 2 ticked come to 800, which is the largest count
    // accepted.
    for (int i = 0; i < 795; ++i)
        Put(t.history(West) + QStringLiteral("/f%1.txt").arg(i), "x");
    MeasTabsEnv::tick(t.forwardList(), {1, 2});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});
    EXPECT_EQ(t.filesIn(t.forward()), QStringList{ReadOutNames[2]});
}

TEST(DataControlMove, EveryWriteFailingInTurnLeavesEveryFileWhole)
{
    MeasTabsEnv t;
    const QString data = t.w.env.dataFolder();
    // The first lambda puts everything back before each run. Fault counters are reset and the
    // history's copies removed, so no file of the same name is waiting there. The read-outs and
    // Kimura's history 1 are rewritten, the tab is reopened with three rows ticked, and Yes is
    // queued.
    CheckWriteFaults({QStringLiteral("CmdDataControl_Click (move into a history)"), data,
                      [&] {
                          FileIoFaults::Reset();
                          for (const QString& name : ReadOutNames)
                              QFile::remove(t.history(West) + u'/' + name);
                          t.writeReadOuts();
                          CustomerTabEnv::WriteHistory(t.Folder(QStringLiteral("K001_Kimura")),
                                                       Kimura().histories[1]);
                          Global::TabModified = {};
                          t.goTo(0);
                          OnInstrumentTab(t);
                          MeasTabsEnv::tick(t.forwardList(), {1, 2, 3});
                          t.Dialogs().answer(vbYes);
                      },
                      [&] {
                          // The handler is called directly with index 5, the move, while the write
                          // faults are injected.
                          CmdDataControl_Click(5);
                          return true;
                      }});
}

TEST(DataControlDelete, TickedReadOutFilesAreDeletedOnYesOnly)
{
    MeasTabsEnv t;
    OnInstrumentTab(t);
    MeasTabsEnv::tick(t.forwardList(), {1, 3});
    // With No to the question, every read-out stays.
    t.Dialogs().answer(vbNo);
    t.Click("CmdDataControl", 6);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiDeleteTickedReadOutQuestion)});
    EXPECT_EQ(t.filesIn(t.forward()), ReadOutNames);

    // Yes deletes rows 1 and 3, leaving only the second read-out.
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 6);
    EXPECT_EQ(t.TakeMessages(), QStringList({Ui(UiDeleteTickedReadOutQuestion), Ui(UiDataDeleted)}));
    EXPECT_EQ(t.filesIn(t.forward()), QStringList{ReadOutNames[1]});
    EXPECT_EQ(t.forwardList().Rows(), 2);
    // Deleting read-outs keeps tab 2 shown, unlike the move, which switches to the customer tab.
    EXPECT_EQ(t.Tabs().currentIndex(), 2);

    // Nothing ticked: nothing asked.
    t.Click("CmdDataControl", 6);
    // With the ticks cleared by the deletion, a third click finds nothing ticked and asks nothing.
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

TEST(DataControlDelete, TickedMeasurementFilesOfTheListedHistoryAreDeleted)
{
    MeasTabsEnv t;
    const QString west = t.history(West);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // Numbers 0020 to 0022 with times 09:00:00 to 09:00:02 give three distinct history files.
        MeasRecord r = ReadOut(QStringLiteral("00%1-01-01").arg(20 + i), QStringLiteral("24/06/01"),
                               QStringLiteral("09:00:0%1").arg(i), QStringLiteral("200"));
        names << QFileInfo(WriteMeasFile(west, r, {MeasFileVariant::History})).fileName();
    }
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    ASSERT_EQ(Global::MeasFileCount, 3);
    t.TakeMessages();

    // The total row alone does not count.
    MeasTabsEnv::tick(t.measList(), {1});
    // Index 0 of CmdDataControl deletes ticked measurement files; with only row 1, the total row,
    // ticked, no question is shown.
    t.Click("CmdDataControl", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());

    // Rows 2 and 4 are the first and third measurements, names[0] and names[2].
    MeasTabsEnv::tick(t.measList(), {2, 4});
    t.Dialogs().answer(vbNo);
    t.Click("CmdDataControl", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiDeleteTickedMeasQuestion)});
    // Filtering on "_00" keeps only the measurement files out of the history folder.
    EXPECT_EQ(t.filesIn(west).filter(QStringLiteral("_00")), names);

    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList({Ui(UiDeleteTickedMeasQuestion), Ui(UiDataDeleted)}));
    EXPECT_EQ(t.filesIn(west).filter(QStringLiteral("_00")), QStringList{names[1]});
    EXPECT_EQ(Global::MeasFileCount, 1);
    EXPECT_EQ(t.measList().Rows(), 3);
    // Tab 1 stays shown after the deletion.
    EXPECT_EQ(t.Tabs().currentIndex(), 1);
}

TEST(DataControlDelete, TheTicksLeftStayOnTheirMeasurements)
{
    MeasTabsEnv t;
    const QString west = t.history(West);
    const QStringList names = WriteHistoryMeasurements(
        west, {{20, "03", "09:00:00"}, {21, "03", "10:00:00"}, {22, "03", "11:00:00"}, {23, "03", "12:00:00"}});
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    ASSERT_EQ(Global::MeasFileCount, 4);
    t.TakeMessages();
    // Row 1 is the total row and rows 3 and 4 are 0021 and 0022.
    MeasTabsEnv::tick(t.measList(), {1, 3, 4});
    ASSERT_EQ(TickedNumbers(), QStringList({QStringLiteral("total"), QStringLiteral("0021-01-01"),
                                            QStringLiteral("0022-01-01")}));

    // The first ticked file turned into a folder meanwhile: the deletion
    // stops there, and the other ticked measurement stays, ticked.
    ASSERT_TRUE(QFile::remove(west + u'/' + names[1]));
    // A folder under the file's exact name makes the deletion fail on it.
    ASSERT_TRUE(QDir().mkpath(west + u'/' + names[1]));
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
    const QStringList shown = t.TakeMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("ERROR No:75"))) << shown[1].toStdString();
    // The folder is no longer listed as a measurement, so three rows remain: 0020, 0022, 0023.
    ASSERT_EQ(Global::MeasFileCount, 3);
    EXPECT_EQ(TickedNumbers(), QStringList({QStringLiteral("total"), QStringLiteral("0022-01-01")}));
    // Total ticked, 0020 unticked, 0022 still ticked, 0023 unticked.
    EXPECT_EQ(Bytes(west + QStringLiteral("/CheckMemory.csv")), QByteArray("True\r\nFalse\r\nTrue\r\nFalse\r\n"));

    // Deleted as asked, it takes its tick along; the total row keeps its own.
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList({Ui(UiDeleteTickedMeasQuestion), Ui(UiDataDeleted)}));
    ASSERT_EQ(Global::MeasFileCount, 2);
    EXPECT_EQ(TickedNumbers(), QStringList{QStringLiteral("total")});
    // With 0022 deleted, its line goes too: total True, 0020 False, 0023 False.
    EXPECT_EQ(Bytes(west + QStringLiteral("/CheckMemory.csv")), QByteArray("True\r\nFalse\r\nFalse\r\n"));
}

namespace {

// West holding measurements 0020 to 0023, listed on the measurement-data
// tab; their paths.
QStringList ListedWest(MeasTabsEnv& t)
{
    const QString west = t.history(West);
    QStringList paths;
    // The names returned by the writer are turned into full paths, in the order 0020 to 0023.
    for (const QString& name : WriteHistoryMeasurements(west, {{20, "03", "09:00:00"},
                                                               {21, "03", "10:00:00"},
                                                               {22, "03", "11:00:00"},
                                                               {23, "03", "12:00:00"}}))
        paths << west + u'/' + name;
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    EXPECT_EQ(Global::MeasFileCount, 4);
    t.TakeMessages();
    return paths;
}

QString NotFound(const QString& path)
{
    // One line of a combined error 53 report. The lines are joined with CRLF after a single "ERROR
    // No:53 " prefix.
    return QStringLiteral("File not found: ") + path;
}

} // namespace

// Ticked files deleted or renamed in a file manager after the list was made
// are named, one report for all, and the others are done; nothing says the
// data has been deleted when some of it was not there to delete.
TEST(DataControlFilesOnDisk, TickedFilesGoneOrRenamedByHandAreNamedAndTheOthersDone)
{
    {
        SCOPED_TRACE("Delete Ticked Data");
        MeasTabsEnv t;
        const QStringList paths = ListedWest(t);
        // Rows 2 to 4 are 0020, 0021 and 0022.
        MeasTabsEnv::tick(t.measList(), {2, 3, 4});
        ASSERT_TRUE(QFile::remove(paths[0]));
        const QString old = t.history(West) + QStringLiteral("/240503_100000_0021-01-01 (old).csv");
        // The renamed file is no longer at the listed path, so it is reported under its old path.
        ASSERT_TRUE(QFile::rename(paths[1], old));
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", 0);
        EXPECT_EQ(t.TakeMessages(),
                  QStringList({Ui(UiDeleteTickedMeasQuestion),
                               "ERROR No:53 " + NotFound(paths[0]) + "\r\n" + NotFound(paths[1])}));
        // Only 0022 was deleted; the renamed file and 0023 stay beside the history's own files.
        EXPECT_EQ(t.filesIn(t.history(West)).filter(QStringLiteral(".csv")),
                  QStringList({PathFileName(old), PathFileName(paths[3]), QStringLiteral("CheckMemory.csv"),
                               QStringLiteral("ConstructionContractor.csv"), QStringLiteral("MeasData.csv"),
                               QStringLiteral("PictureData.csv")}));
        // The renamed file no longer counts as a measurement, so 0023 is the only one listed.
        EXPECT_EQ(Global::MeasFileCount, 1);
    }
    {
        SCOPED_TRACE("Delete Ticked Files of the read-out");
        MeasTabsEnv t;
        OnInstrumentTab(t);
        MeasTabsEnv::tick(t.forwardList(), {1, 2, 3});
        const QString gone = t.forward() + u'/' + ReadOutNames[0];
        const QString renamed = t.forward() + u'/' + ReadOutNames[1];
        // The kept name is the second read-out's name without its last four characters, followed
        // by " (keep).csv".
        const QString kept = t.forward() + QStringLiteral("/") + PathFileName(renamed).chopped(4) +
                             QStringLiteral(" (keep).csv");
        ASSERT_TRUE(QFile::remove(gone));
        ASSERT_TRUE(QFile::rename(renamed, kept));
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", 6);
        EXPECT_EQ(t.TakeMessages(), QStringList({Ui(UiDeleteTickedReadOutQuestion),
                                                 "ERROR No:53 " + NotFound(gone) + "\r\n" + NotFound(renamed)}));
        // The third ticked read-out was deleted, leaving only the renamed file.
        EXPECT_EQ(t.filesIn(t.forward()), QStringList{PathFileName(kept)});
    }
    {
        SCOPED_TRACE("a move into a history");
        MeasTabsEnv t;
        OnInstrumentTab(t);
        MeasTabsEnv::tick(t.forwardList(), {1, 2, 3});
        const QString gone = t.forward() + u'/' + ReadOutNames[0];
        const QString renamed = t.forward() + u'/' + ReadOutNames[1];
        ASSERT_TRUE(QFile::remove(gone));
        ASSERT_TRUE(QFile::rename(renamed, t.forward() + QStringLiteral("/copy.csv")));
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", 5);
        EXPECT_EQ(t.TakeMessages(), QStringList({Ui(UiMoveQuestion), "ERROR No:53 " + NotFound(gone) +
                                                                         "\r\n" + NotFound(renamed)}));
        // The renamed copy is neither moved nor deleted.
        EXPECT_EQ(t.filesIn(t.forward()), QStringList{QStringLiteral("copy.csv")});
        // Row 3 still moves, and its date goes into MeasData.csv.
        EXPECT_TRUE(QFileInfo(t.history(West) + u'/' + ReadOutNames[2]).isFile());
        EXPECT_EQ(LinesOf(t.history(West) + QStringLiteral("/MeasData.csv")).value(1), "24/05/04");
    }
    {
        SCOPED_TRACE("the in-place edit");
        MeasTabsEnv t;
        const QStringList paths = ListedWest(t);
        const QString renamed = t.history(West) + QStringLiteral("/kept.csv");
        ASSERT_TRUE(QFile::rename(paths[1], renamed));
        // A snapshot of the history's raw tree, taken before the edit.
        const auto before = RawTestTree(t.history(West));
        t.editMeasurement(2, 1, QStringLiteral("10:30:00"));
        EXPECT_EQ(t.TakeMessages(), QStringList{"ERROR No:53 " + NotFound(paths[1])});
        // The failed edit leaves every file in the history as it was.
        EXPECT_EQ(RawTestTree(t.history(West)), before);
    }
}

// The customer's folder renamed in a file manager while the customer is
// shown: a command that would write into one of its histories names the
// folder once and writes nothing, nor makes the folder anew.
TEST(DataControlFilesOnDisk, ACustomerFolderRenamedMeanwhileIsNamedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(MeasTabsEnv&)> arrange;
        std::function<void(MeasTabsEnv&)> run;
        bool asked; // the command's question comes first
    };
    const Case cases[] = {
        {"a move into a history",
         [](MeasTabsEnv& t) {
             OnInstrumentTab(t);
             MeasTabsEnv::tick(t.forwardList(), {1, 2});
         },
         [](MeasTabsEnv& t) {
             t.Dialogs().answer(vbYes);
             t.Click("CmdDataControl", 5);
         },
         true},
        {"Delete Ticked Data",
         [](MeasTabsEnv& t) {
             ListedWest(t);
             MeasTabsEnv::tick(t.measList(), {2, 3});
         },
         [](MeasTabsEnv& t) {
             t.Dialogs().answer(vbYes);
             t.Click("CmdDataControl", 0);
         },
         false},
        {"the in-place edit", [](MeasTabsEnv& t) { ListedWest(t); },
         [](MeasTabsEnv& t) { t.editMeasurement(2, 1, QStringLiteral("10:30:00")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasTabsEnv t;
        c.arrange(t);
        t.TakeMessages();
        const QString customer = t.Folder(QStringLiteral("K001_Kimura"));
        // After this rename the old customer path no longer exists, while the shown customer still
        // points at it.
        const QString renamed = customer + QStringLiteral(" (from office PC)");
        ASSERT_TRUE(QDir().rename(customer, renamed));
        // The snapshot is taken after the rename, so any write, delete or new folder afterwards
        // changes the tree.
        const auto before = RawTestTree(t.w.env.dataFolder());
        c.run(t);
        // A single error 76 naming the old customer path; only the move's question comes before
        // it.
        QStringList expected{QStringLiteral("ERROR No:76 Path not found: ") + customer};
        if (c.asked)
            expected.prepend(Ui(UiMoveQuestion));
        EXPECT_EQ(t.TakeMessages(), expected);
        // The old folder is not made anew by any of the commands.
        EXPECT_FALSE(QFileInfo::exists(customer));
        EXPECT_EQ(RawTestTree(t.w.env.dataFolder()), before);
    }
}

// The same, the folder renamed while the command's question is shown (by
// another copy of the program, or in a file manager): the answer Yes still
// writes and deletes nothing, and the folder is named.
TEST(DataControlFilesOnDisk, ACustomerFolderRenamedWhileTheQuestionIsShownIsNamedAndNothingIsWritten)
{
    const struct {
        const char* what;
        std::function<void(MeasTabsEnv&)> arrange;
        int button;
        int question;
    } cases[] = {
        {"a move into a history",
         [](MeasTabsEnv& t) {
             OnInstrumentTab(t);
             MeasTabsEnv::tick(t.forwardList(), {1, 2});
         },
         5, UiMoveQuestion},
        {"Delete Ticked Data",
         [](MeasTabsEnv& t) {
             ListedWest(t);
             MeasTabsEnv::tick(t.measList(), {2, 3});
         },
         0, UiDeleteTickedMeasQuestion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeasTabsEnv t;
        c.arrange(t);
        t.TakeMessages();
        const QString customer = t.Folder(QStringLiteral("K001_Kimura"));
        const QString renamed = customer + QStringLiteral(" (from office PC)");
        std::optional<QMap<QByteArray, QByteArray>> before;
        // The hook runs while the next message box is up, which is the command's question. The
        // rename happens there and the snapshot is taken just after it.
        t.Dialogs().whileNextMessageShown = [&] {
            ASSERT_TRUE(QDir().rename(customer, renamed));
            before = RawTestTree(t.w.env.dataFolder());
        };
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", c.button);
        // The hook must have run, otherwise the snapshot below would be empty.
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(t.TakeMessages(),
                  (QStringList{Ui(c.question), QStringLiteral("ERROR No:76 Path not found: ") + customer}));
        EXPECT_FALSE(QFileInfo::exists(customer));
        // Yes to the question still changes nothing on disk after the rename.
        EXPECT_EQ(RawTestTree(t.w.env.dataFolder()), *before);
    }
}
