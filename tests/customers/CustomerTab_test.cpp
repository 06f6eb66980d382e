// The customer tab driven through the main window's controls: the list and
// its order, choosing a customer, editing and saving, a new customer, a new
// code or name, the names refused, deleting, and the documents folder.
#include "customers/support/CustomerTabEnv.h"

#include "catalog/ArraySet.h"
#include "customers/UserData.h"
#include "platform/Registry.h"

#include <QFile>
#include <QLabel>

using namespace CustomerTabTest;
using CustomerFixture::Bytes;
using CustomerFixture::Lines;

namespace {

// Five customers whose columns sort differently.
const QList<CustomerOnDisk> Five = {
    {"C300", "Kato", "kato", "Site 1", "300-0001", "Tsukuba", "029-1", "2023/05/01", {}, "10"},
    {"a100", "Abe", "abe", "Site 2", "500-0001", "Gifu", "058-1", "2024/01/15", {}, "20"},
    {"B200", "ito", "Ito", "Site 3", "100-0001", "Tokyo", "03-1", "2022/12/31", {}, "30"},
    {"d400", "Ueda", "ueda", "Site 4", "900-0001", "Naha", "098-1", "2024/01/15", {}, "40"},
    {"E500", "Oka", "OKA", "Site 5", "060-0001", "Sapporo", "011-1", "2021/07/07", {}, "50"},
};

CustomerOnDisk WithHistories()
{
    // The last field, "12.5", is what LblModulePmMax shows once the customer is chosen. The date
    // "2024/02/02" is shown in TxtIn 9.
    CustomerOnDisk c{"K001", "Kimura", "kimura", "Roof", "123-4567", "Osaka", "06-1", "2024/02/02", {}, "12.5"};
    // Each history is its number, name, date, memo and contractor names. The number and name make
    // its folder, as in "1_East" and "2_West".
    c.histories = {{1, "East", "2024/03/01", "first memo", {"Alpha", "", "", "", "Echo"}},
                   {2, "West", "2024/03/02", "second", {"Bravo"}},
                   {3, "North_roof", "2024/03/03", "", {}}};
    return c;
}

// gtest builds a fresh fixture for each test, so every test starts from its own empty data folder
// and a new main window.
class CustomerTabTest : public ::testing::Test {
  protected:
    // Used throughout for the data folder paths, writing customers, clicking and typing into the
    // window's controls, queued dialog answers and the messages shown.
    CustomerTabEnv t;
};

} // namespace

// Five customers plus four entries that are not customers are put on disk. For each stored sort
// column and direction, the list is rebuilt and the shown column is read top to bottom.
TEST_F(CustomerTabTest, ListShowsEveryCustomerFolderSortedByTheStoredColumnAndDirection)
{
    // Each customer lands in its own folder named code_name, as Folder("C300_Kato") later shows.
    for (const CustomerOnDisk& c : Five)
        t.Write(c);
    // Not customers: a folder without MakerData.csv, one without
    // UserData.csv, and a plain file.
    QDir().mkpath(t.Folder("X_only-user"));
    // Ten lines make a complete UserData.csv, so this folder is left out only because
    // MakerData.csv is missing: a customer needs both files.
    WriteLinesAtomic(t.Folder("X_only-user") + "/UserData.csv", QStringList(10, "x"));
    QDir().mkpath(t.Folder("Y_only-maker"));
    WriteLinesAtomic(t.Folder("Y_only-maker") + "/MakerData.csv", {""});
    WriteLinesAtomic(t.Users() + "/stray.csv", {"a"});
    // A link to a customer folder is no customer of its own: it is named,
    // once, when the list is first made.
    QFile::link(t.Folder("C300_Kato"), t.Users() + "/Z_link");

    // column and direction go into Global::SortColumn and Global::SortDirection before the
    // rebuild; codes is the expected text of that column from row 1 down.
    struct Case {
        int column, direction;
        QStringList codes;
    };
    // The order ignores case. For column 0 ascending, "a100" comes before "B200" and "d400" before
    // "E500". Column 2 descending gives ueda, OKA, kato, Ito, abe.
    const Case cases[] = {
        {0, 0, {"a100", "B200", "C300", "d400", "E500"}},
        {0, 1, {"E500", "d400", "C300", "B200", "a100"}},
        {1, 0, {"Abe", "ito", "Kato", "Oka", "Ueda"}},
        {2, 1, {"ueda", "OKA", "kato", "Ito", "abe"}},
        {4, 0, {"060-0001", "100-0001", "300-0001", "500-0001", "900-0001"}},
        // Equal dates keep the folder order.
        {7, 0, {"2021/07/07", "2022/12/31", "2023/05/01", "2024/01/15", "2024/01/15"}},
        {3, 1, {"Site 5", "Site 4", "Site 3", "Site 2", "Site 1"}},
        // A stored column that names no column sorts by the code.
        {12, 0, {"a100", "B200", "C300", "d400", "E500"}},
        {-3, 0, {"a100", "B200", "C300", "d400", "E500"}},
    };
    // Only this first load names the link. The nine rebuilds below add no message, as the single
    // message taken after the loop shows.
    t.Load();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "column " << k.column << " direction " << k.direction);
        Global::SortColumn = k.column;
        Global::SortDirection = k.direction;
        // Passing true builds the list visible; the false call further down builds it hidden.
        UserListIni(true);
        // Columns 12 and -3 fall outside the eight shown columns, so their order is read from the
        // code column, column 0.
        const int shown = k.column >= 0 && k.column < 8 ? k.column : 0;
        EXPECT_EQ(t.Column(shown), k.codes);
        // Five customers: the two half folders, the stray file and the link are not counted.
        EXPECT_EQ(Global::UserListCount, 5);
        // Every rebuild leaves the grid cursor on row 1, column 1, whatever row was current
        // before.
        EXPECT_EQ(t.Grid().Row(), 1);
        EXPECT_EQ(t.Grid().Col(), 1);
        EXPECT_TRUE(t.Grid().isVisibleTo(t.w.form.get()));
    }
    // The header row holds the texts Ui(44) to Ui(51), one for each of the eight columns.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(t.Grid().TextMatrix(0, k), Ui(44 + k));
    // The last case sorted by code, so row 1 is a100, whose date is 2024/01/15.
    EXPECT_EQ(t.Grid().TextMatrix(1, 7), "2024/01/15") << "line 10 of UserData.csv";
    // Data cells are left-centred while the header row is centred.
    EXPECT_EQ(t.Grid().cellAlignment(1, 0), FlexGrid::flexAlignLeftCenter);
    EXPECT_EQ(t.Grid().cellAlignment(0, 0), FlexGrid::flexAlignCenterCenter);
    // With customers listed, the commands 0, 1, 2, 10 and 11 are enabled; the empty-folder test
    // checks the opposite.
    for (int b : {0, 1, 2, 10, 11})
        EXPECT_TRUE(t.Enabled(Name("CmdBtn", b))) << b;
    // One message over the whole loop. It is the text Ui(996), the data folder path and the link's
    // name, joined by blank lines ("\r\n\r\n").
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(996) + "\r\n\r\n" + t.Users() + "\r\n\r\nZ_link"});

    // Built hidden, the list is still filled and sorted.
    UserListIni(false);
    // The hidden list still has six rows: the header and the five customers.
    EXPECT_FALSE(t.Grid().isVisibleTo(t.w.form.get()));
    EXPECT_EQ(t.Grid().Rows(), 6);
}

// A data folder with no customer folder, only a stray file, gives a list with no customer rows.
TEST_F(CustomerTabTest, EmptyDataFolderListsNothingAndLocksTheCommands)
{
    WriteLinesAtomic(t.Users() + "/stray.csv", {"a"});
    t.Load();
    // The header row alone; the stray csv is not a customer.
    EXPECT_EQ(t.Grid().Rows(), 1);
    for (int b : {0, 1, 2, 10, 11})
        EXPECT_FALSE(t.Enabled(Name("CmdBtn", b))) << b;
    EXPECT_TRUE(t.Enabled(Name("CmdBtn", 3))) << "a new customer can always be started";
    // The code, name, history and memo boxes stay disabled until a customer is chosen.
    for (int k : {0, 1, 11, 12})
        EXPECT_FALSE(t.Enabled(Name("TxtIn", k))) << "locked until a customer is chosen";
    // A click on the empty list does nothing.
    emit t.Grid().Click();
    // CurUserRow 0 means no customer is chosen, so the click chose nothing and raised no message.
    EXPECT_EQ(Global::CurUserRow, 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

// Two good customers are listed next to two folders whose UserData.csv runs short.
TEST_F(CustomerTabTest, DamagedFoldersAreReportedOnceAndTheOtherCustomersStayListed)
{
    t.Write(Five[0]);
    t.Write(Five[1]);
    // A UserData.csv of three lines and one of none: both named in one
    // report, listed with empty fields.
    QDir().mkpath(t.Folder("S9_short"));
    WriteLinesAtomic(t.Folder("S9_short") + "/UserData.csv", {"S9", "short", "reading"});
    WriteLinesAtomic(t.Folder("S9_short") + "/MakerData.csv", {""});
    QDir().mkpath(t.Folder("S8_empty"));
    WriteFileAtomic(t.Folder("S8_empty") + "/UserData.csv", QByteArray());
    WriteLinesAtomic(t.Folder("S8_empty") + "/MakerData.csv", {""});
    t.Load();
    // The empty file gives an empty code, which sorts first. S9 keeps the code from its first
    // line. So the order is "", a100, C300, S9.
    EXPECT_EQ(t.Column(0), (QStringList{"", "a100", "C300", "S9"}));
    // Both damaged folders share one dialog, not one dialog each.
    ASSERT_EQ(t.Dialogs().log.size(), 1);
    // The error prefix appears once. The two paths follow in folder order, S8_empty before
    // S9_short, separated by "\r\n".
    EXPECT_EQ(t.Dialogs().log[0].message.text,
              "ERROR No:62 Input past end of file: " + t.Folder("S8_empty") +
                  "/UserData.csv\r\nInput past end of file: " + t.Folder("S9_short") + "/UserData.csv");
    EXPECT_EQ(t.Dialogs().log[0].message.title, "UserListIni");
    EXPECT_EQ(t.Dialogs().log[0].message.icon, 0);
}

// 1025 customer folders, one more than the list can hold.
TEST_F(CustomerTabTest, A1025thCustomerIsReportedAndTheFirst1024AreListed)
{
    for (int i = 0; i < 1025; ++i) {
        // Keys run from N0000_n to N1024_n. Zero-padding to four digits makes folder order match
        // number order.
        const QString key = QString("N%1_n").arg(i, 4, 10, QChar('0'));
        QDir().mkpath(t.Folder(key));
        WriteLinesAtomic(t.Folder(key) + "/UserData.csv",
                         {QString("N%1").arg(i, 4, 10, QChar('0')), "n", "", "", "", "", "", "", "", ""});
        WriteLinesAtomic(t.Folder(key) + "/MakerData.csv", {""});
    }
    t.Load();
    // Listing stops at 1024 customers. The rows are the header plus 1024, and the last listed is
    // N1023, so N1024 is the one left out.
    EXPECT_EQ(Global::UserListCount, 1024);
    EXPECT_EQ(t.Grid().Rows(), 1025);
    EXPECT_EQ(t.Grid().TextMatrix(1024, 0), "N1023");
    // The overflow is reported once, as a single error message.
    EXPECT_EQ(t.TakeMessages(), QStringList{"ERROR No:9 Subscript out of range"});
    // The last one listed is chosen like any other.
    t.ClickRow(1024);
    EXPECT_EQ(Global::CurUserIndex, 1023);
    EXPECT_EQ(t.Text("TxtIn", 0), "N1023");
}

// Choosing a customer fills all its boxes from the files, shows the first history and marks its
// row.
TEST_F(CustomerTabTest, ChoosingACustomerShowsItWithItsFirstHistoryAndHighlightsItsRow)
{
    t.Write(Five[0]);
    t.Write(WithHistories());
    t.Load();
    t.ClickCustomer("K001");
    const int row = t.RowOf("K001");
    EXPECT_EQ(Global::CurUserRow, row);
    EXPECT_EQ(Global::UserListItems[std::size_t(Global::CurUserIndex)].CustomerCode, "K001");
    // The loaded key is the customer's folder name, code and name joined by "_".
    EXPECT_EQ(Global::LoadedCustomerKey, "K001_Kimura");
    const QStringList fields{"K001", "Kimura", "kimura", "Roof", "123-4567", "Osaka",
                             "06-1", "0120-000", "m@example.jp", "2024/02/02", "memo of K001"};
    // TxtIn 0 to 10 hold the customer's eleven fields in file order; 11 and 12 belong to the shown
    // history.
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(t.Text("TxtIn", k), fields[k]) << k;
    EXPECT_EQ(t.Text("LblModulePmMax"), "12.5");
    // TxtIn 11, LblDate, LblMeasDataPm, TxtIn 12 and the TxtCompanyName boxes all come from the
    // first history. Its blank contractor names 1 to 3 stay blank.
    EXPECT_EQ(t.Text("TxtIn", 11), "East");
    EXPECT_EQ(t.Text("LblDate"), "2024/03/01");
    EXPECT_EQ(t.Text("LblMeasDataPm"), "1.5");
    EXPECT_EQ(t.Text("TxtIn", 12), "first memo");
    EXPECT_EQ(t.Text("TxtCompanyName", 0), "Alpha");
    EXPECT_EQ(t.Text("TxtCompanyName", 4), "Echo");
    // LblPage counts from 1 while HistoryPage counts from 0; three histories give three pages.
    EXPECT_EQ(t.Text("LblPage"), "1");
    EXPECT_EQ(t.Text("LblTotalPage"), "3");
    EXPECT_EQ(Global::HistoryPage, 0);
    // These are the boxes and buttons that the empty-list test finds locked; choosing a customer
    // unlocks them.
    for (const char* box : {"TxtIn_0", "TxtIn_11", "TxtCompanyTel_3", "CmdScl_1", "CmdPicReg_0", "OpPicSel_2"})
        EXPECT_TRUE(t.Enabled(box)) << box;
    // All eight cells of the chosen row carry the selected colours.
    for (int col = 0; col < 8; ++col) {
        EXPECT_EQ(t.Grid().cellBackColor(row, col), UserRowSelectedBack);
        EXPECT_EQ(t.Grid().cellForeColor(row, col), UserRowSelectedFore);
    }
    EXPECT_FALSE(Global::TabModified[0]) << "showing a customer is no edit";

    // Another customer: the first row's highlight goes.
    t.ClickCustomer("C300");
    EXPECT_EQ(t.Grid().cellBackColor(row, 0), UserRowBack);
    EXPECT_EQ(t.Text("TxtIn", 1), "Kato");
    // C300 was written without histories, so the history boxes are empty and the page total is 0.
    EXPECT_EQ(t.Text("TxtIn", 11), "") << "no histories";
    EXPECT_EQ(t.Text("LblTotalPage"), "0");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

// The customer is chosen once, then its folder is removed and its row is clicked again.
TEST_F(CustomerTabTest, ARowWhoseCustomerCannotBeReadLeavesNoCustomerChosen)
{
    t.Write(Five[0]);
    t.Write(WithHistories());
    t.Load();
    t.ClickCustomer("K001");
    // The folder goes away behind the program's back.
    QDir(t.Folder("K001_Kimura")).removeRecursively();
    t.ClickCustomer("K001");
    // A failed read clears the choice completely: no row, no loaded key, empty and locked boxes,
    // and no highlight left on the row.
    EXPECT_EQ(Global::CurUserRow, 0);
    EXPECT_EQ(Global::LoadedCustomerKey, "");
    EXPECT_EQ(t.Text("TxtIn", 0), "") << "nothing of the customer shown before";
    EXPECT_FALSE(t.Enabled("TxtIn_0"));
    EXPECT_EQ(t.Grid().cellBackColor(t.RowOf("K001"), 0), UserRowBack);
}

// Edits on the second history page, to user data, the history memo and a contractor phone, are
// saved with CmdBtn 0.
TEST_F(CustomerTabTest, EditsAreSavedToTheFilesAndTheCustomerIsShownAgainOnTheSamePage)
{
    t.Write(Five[0]);
    const QString c = t.Write(WithHistories());
    t.Load();
    t.ClickCustomer("K001");
    // CmdScl 1 turns to the next history, page 2, which is West.
    t.Click("CmdScl", 1);
    ASSERT_EQ(t.Text("TxtIn", 11), "West");
    t.Type("TxtIn", 3, "New roof");
    t.Type("TxtIn", 12, "line one");
    t.Type("TxtCompanyTel", 1, "045-9");
    ASSERT_TRUE(Global::TabModified[0]);

    // No message is shown. MessWindowText receives "Save OK" and the tab is no longer marked
    // modified.
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(Global::MessWindowText, "Save OK");
    EXPECT_FALSE(Global::TabModified[0]);
    // The fourth line (index 3) of UserData.csv holds the site, which is typed into TxtIn 3.
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/UserData.csv")).value(3), "New roof");
    // The whole MeasData.csv of 2_West is rewritten. The name and date come first and the memo
    // typed into TxtIn 12 is the last of its ten lines.
    EXPECT_EQ(Bytes(c + "/2_West/MeasData.csv"),
              Lines({"West", "2024/03/02", "SEL_OK,1.5", "SEL_OK,40", "SEL_OK,9", "", "", "", "", "line one"}));
    // The phone typed into TxtCompanyTel 1 lands on the fifth line of the contractor file.
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/2_West/ConstructionContractor.csv")).value(4), "045-9");
    // Shown again, on the same page.
    EXPECT_EQ(Global::HistoryPage, 1);
    EXPECT_EQ(t.Text("LblPage"), "2");
    EXPECT_EQ(t.Text("TxtIn", 11), "West");
    EXPECT_EQ(t.Text("TxtIn", 3), "New roof");
    EXPECT_EQ(Global::CurUserRow, t.RowOf("K001"));
    EXPECT_EQ(t.Grid().cellBackColor(t.RowOf("K001"), 0), UserRowSelectedBack);
    // The list row is refreshed with the new site as well.
    EXPECT_EQ(t.Grid().TextMatrix(t.RowOf("K001"), 3), "New roof");
}

// Clicking another customer while the tab has unsaved edits asks the question Ui(578). Each answer
// is checked: No, Yes with a save that goes through, and Yes with a save that is refused.
TEST_F(CustomerTabTest, SaveQuestionOfTheCustomerChoice)
{
    t.Write(Five[0]);
    t.Write(WithHistories());
    t.Load();

    // No: the clicked customer is shown, the edits are gone.
    t.ClickCustomer("K001");
    t.Type("TxtIn", 3, "typed");
    // Answers are queued before the click that raises the question.
    t.Dialogs().answer(vbNo);
    t.ClickCustomer("C300");
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
    EXPECT_EQ(t.Text("TxtIn", 0), "C300");
    EXPECT_FALSE(Global::TabModified[0]);
    // After No the typed site never reaches K001's UserData.csv.
    EXPECT_NE(AnsiCodec::splitLines(Bytes(t.Folder("K001_Kimura") + "/UserData.csv")).value(3), "typed");

    // Yes with a save that goes through: the saved customer stays chosen.
    t.Type("TxtIn", 3, "saved site");
    t.Dialogs().answer(vbYes);
    t.ClickCustomer("K001");
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
    EXPECT_EQ(t.Text("TxtIn", 0), "C300");
    EXPECT_EQ(t.Text("TxtIn", 3), "saved site");
    EXPECT_EQ(Global::CurUserRow, t.RowOf("C300"));

    // Yes with a refused save: the edits and the customer stay.
    t.Type("TxtIn", 1, "");
    t.Dialogs().answer(vbYes);
    t.ClickCustomer("K001");
    EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(578), Ui(555)}));
    EXPECT_EQ(t.Text("TxtIn", 0), "C300");
    EXPECT_EQ(t.Text("TxtIn", 1), "");
    EXPECT_TRUE(Global::TabModified[0]) << "the edits are still unsaved";
    EXPECT_EQ(Global::LoadedCustomerKey, "C300_Kato");

    // Shown from another tab, the customer is chosen without a question
    // (the edits given up first: the way to another tab asks about them).
    Global::TabModified[0] = false;
    // Tab index 3 is current, so the click on the list comes from outside the customer tab.
    t.Tabs().setCurrentIndex(3);
    t.ClickCustomer("K001");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(t.Text("TxtIn", 0), "K001");
}

TEST_F(CustomerTabTest, NewCustomerIsTypedSavedListedAndChosen)
{
    t.Write(Five[0]);
    t.Write(WithHistories());
    t.Load();
    t.ClickCustomer("K001");
    // CmdBtn 3 clears every box and the loaded key, so the next save creates a folder instead of
    // moving one.
    t.Click("CmdBtn", 3);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    for (int k : {0, 1, 3, 10, 11, 12})
        EXPECT_EQ(t.Text("TxtIn", k), "") << k;
    EXPECT_EQ(t.Text("LblModulePmMax"), "");
    EXPECT_EQ(Global::HistoryPage, 0);
    EXPECT_EQ(Global::LoadedCustomerKey, "");
    EXPECT_TRUE(t.Enabled("TxtIn_0"));

    // Only code, name, date, history name and one contractor name are typed; every other field is
    // saved empty.
    t.Type("TxtIn", 0, "N777");
    t.Type("TxtIn", 1, "Nakamura");
    t.Type("TxtIn", 9, "2024/06/01");
    t.Type("TxtIn", 11, "Carport");
    t.Type("TxtCompanyName", 0, "Delta");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());

    // The new folder is named from the typed code and name joined by "_".
    const QString c = t.Folder("N777_Nakamura");
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/UserData.csv")).mid(0, 2), (QStringList{"N777", "Nakamura"}));
    EXPECT_TRUE(QFileInfo::exists(c + "/MakerData.csv"));
    // The first save also creates the documents marker Ui(521), holding a single "\r\n".
    EXPECT_EQ(Bytes(c + "/Documents/" + Ui(521)), "\r\n");
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/1_Carport/MeasData.csv")).value(0), "Carport");
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/1_Carport/ConstructionContractor.csv")).value(0), "Delta");
    EXPECT_EQ(Bytes(c + "/1_Carport/PictureData.csv"), Lines({"", "", "", ""})) << "made by the read";
    EXPECT_FALSE(QFileInfo::exists(t.Folder("K001_Kimura") + "/1_Carport")) << "nothing of it in the customer before";

    // The list is rebuilt in code order, so N777 lands on row 3 and becomes the chosen row.
    EXPECT_EQ(t.Column(0), (QStringList{"C300", "K001", "N777"}));
    EXPECT_EQ(Global::CurUserRow, 3);
    EXPECT_EQ(Global::LoadedCustomerKey, "N777_Nakamura");
    EXPECT_EQ(t.Text("TxtIn", 11), "Carport");
    // One history typed gives a page total of 1.
    EXPECT_EQ(t.Text("LblTotalPage"), "1");
    EXPECT_EQ(t.Grid().cellBackColor(t.RowOf("K001"), 0), UserRowBack) << "one row highlighted";
    EXPECT_EQ(t.Grid().cellBackColor(3, 0), UserRowSelectedBack);
}

// A new customer whose code and name equal a listed customer's folder is refused.
TEST_F(CustomerTabTest, ANewCustomerOfAnExistingKeyIsRefused)
{
    const QString c = t.Write(WithHistories());
    // A snapshot of every file below the data folder. Comparing it afterwards proves that nothing
    // was written.
    const auto before = CustomerFixture::Snapshot(t.Users());
    t.Load();
    t.Click("CmdBtn", 3);
    t.Type("TxtIn", 0, "K001");
    t.Type("TxtIn", 1, "Kimura");
    t.Type("TxtIn", 11, "East");
    t.Click("CmdBtn", 0);
    // The refusal is the text Ui(687) with no folder named. The next test shows that a folder the
    // list does not show gets named.
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(687)});
    EXPECT_TRUE(SameFiles(CustomerFixture::Snapshot(t.Users()), before));
    EXPECT_TRUE(Global::TabModified[0]);
    // Still the header and K001 only, with no customer chosen.
    EXPECT_EQ(t.Grid().Rows(), 2) << "no row for the refused customer";
    EXPECT_EQ(Global::CurUserRow, 0);
    EXPECT_EQ(t.Text("TxtIn", 11), "East") << "the edits stay";
}

// Three kinds of leftover block a new key without being listed: a folder with only a history, a
// folder with only UserData.csv, and a plain file.
TEST_F(CustomerTabTest, AFolderInTheWayThatTheListDoesNotShowIsNamed)
{
    t.Write(WithHistories());
    // Left over without the customer's files: a folder with a history only,
    // one with UserData.csv alone, and a plain file of a customer's name.
    QDir().mkpath(t.Folder("L404_Lost") + "/1_East");
    QDir().mkpath(t.Folder("L405_Half"));
    WriteLinesAtomic(t.Folder("L405_Half") + "/UserData.csv", QStringList(10, "x"));
    // L406_File is a file, not a folder, yet it still takes the customer's key.
    WriteLinesAtomic(t.Folder("L406_File"), {"x"});
    const auto before = CustomerFixture::Snapshot(t.Users());
    t.Load();
    // Drops whatever the load reported, so that only the save messages are compared below.
    t.TakeMessages();
    for (const char* name : {"Lost", "Half", "File"}) {
        const QString code = name == QString("Lost") ? "L404" : name == QString("Half") ? "L405" : "L406";
        SCOPED_TRACE(name);
        EXPECT_EQ(t.RowOf(code), 0) << "the list shows no such customer";
        // Clearing the flag lets CmdBtn 3 start a new customer without asking the save question.
        Global::TabModified[0] = false;
        t.Click("CmdBtn", 3);
        t.Type("TxtIn", 0, code);
        t.Type("TxtIn", 1, name);
        t.Click("CmdBtn", 0);
        // The refusal names the blocking path in brackets, after three blanks.
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(687) + "   [" + t.Folder(code + "_" + name) + "]"});
    }
    EXPECT_TRUE(SameFiles(CustomerFixture::Snapshot(t.Users()), before));

    // Re-keying a listed customer onto a left-over folder names it as well,
    // after the customer's own.
    Global::TabModified[0] = false;
    t.ClickCustomer("K001");
    t.Type("TxtIn", 0, "L404");
    t.Type("TxtIn", 1, "Lost");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(),
              QStringList{Ui(687) + "\r\n\r\n" + t.Folder("K001_Kimura") + "\r\n" + t.Folder("L404_Lost")});
    EXPECT_TRUE(SameFiles(CustomerFixture::Snapshot(t.Users()), before));
}

// A saved customer is renamed with a picture in its second history. Both the picture file and
// PictureData.csv must move with the folder.
TEST_F(CustomerTabTest, ANewCodeOrNameMovesTheFolderAndAnExistingKeyIsRefused)
{
    t.Write(Five[0]);
    const QString old = t.Write(WithHistories());
    QDir().mkpath(old + "/2_West/Pictures");
    WritePicture(old + "/2_West/Pictures/site.jpg");
    WriteLinesAtomic(old + "/2_West/PictureData.csv", {"site.jpg", "", "", ""});
    t.Load();
    t.ClickCustomer("K001");
    // The move is started from page 2, so the page must survive the save.
    t.Click("CmdScl", 1);

    // Onto the key of another customer: refused naming both folders,
    // nothing moves.
    t.Type("TxtIn", 0, "C300");
    t.Type("TxtIn", 1, "Kato");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(687) + "\r\n\r\n" + old + "\r\n" + t.Folder("C300_Kato")});
    EXPECT_TRUE(QFileInfo::exists(old + "/UserData.csv"));

    // The same boxes, now typed with an unused key. The earlier refusal left the tab modified, so
    // no question comes between.
    t.Type("TxtIn", 0, "K002");
    t.Type("TxtIn", 1, "Kimura Ltd");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    // The new folder name keeps the blank in "Kimura Ltd".
    const QString moved = t.Folder("K002_Kimura Ltd");
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(moved + "/UserData.csv")).mid(0, 2), (QStringList{"K002", "Kimura Ltd"}));
    EXPECT_EQ(Bytes(moved + "/2_West/PictureData.csv"), Lines({"site.jpg", "", "", ""})) << "kept after a move";
    EXPECT_TRUE(QFileInfo::exists(moved + "/2_West/Pictures/site.jpg"));
    EXPECT_EQ(t.Column(0), (QStringList{"C300", "K002"}));
    EXPECT_EQ(Global::LoadedCustomerKey, "K002_Kimura Ltd");
    // The moved customer is shown again on page 2.
    EXPECT_EQ(t.Text("LblPage"), "2");
    // HistoryRecords[1] is the West history, and its picture path now points into the moved
    // folder.
    EXPECT_EQ(Global::HistoryRecords[1].PicturePaths[0], moved + "/2_West/Pictures/site.jpg");
}

// Each refused name is checked for its message. The tab must stay modified with no "Save OK", the
// typed texts must stay, and the data folder must be unchanged.
TEST_F(CustomerTabTest, TypedNamesAreRefusedBeforeAnythingIsWritten)
{
    // A history name of 200 characters, used for the case that makes the path too long.
    const QString longName(200, u'n');
    struct Case {
        const char* what;
        QString code, name, history;
        QString otherHistory; // typed on page 2 and left there
        int key;
        QString named = {}; // what the box names after the text
    };
    // key is the number of the expected text. named lists the existing history folders the refusal
    // names, each after a line break.
    const Case cases[] = {
        {"no code", "", "Kimura", "East", "", 555},
        {"no name", "K001", "", "East", "", 555},
        {"a double-byte code", "Ｋ001", "Kimura", "East", "", 675},
        {"a slash in the code", "K/1", "Kimura", "East", "", 556},
        {"a colon in the name", "K001", "Ki:mura", "East", "", 557},
        {"a question mark in the history", "K001", "Kimura", "East?", "", 558, "\r\n\r\n1_East"},
        {"a backslash in a history not shown", "K001", "Kimura", "East", "We\\st", 558, "\r\n\r\n2_West"},
        {"a name ending in a dot", "K001", "Kimura.", "East", "", 575},
        {"a name ending in a blank", "K001", "Kimura ", "East", "", 575},
        {"a history of dots only", "K001", "Kimura", "..", "", 558, "\r\n\r\n1_East"},
        {"a history ending in a dot", "K001", "Kimura", "East.", "", 575, "\r\n\r\n1_East"},
        {"a tab in the name", "K001", "Ki\tmura", "East", "", 575},
        {"a character code page 932 cannot hold", "K001", "Kim\u00E9ra", "East", "", 575},
        {"an emoji in a history not shown", "K001", "Kimura", "East", "West \U0001F600", 575,
         "\r\n\r\n2_West"},
        {"a folder name above 255 bytes", "K001", QString(90, u'\u5C71'), "East", "", 575},
        {"two histories of one name", "K001", "Kimura", "West", "", 559, "\r\n\r\n1_East\r\n2_West"},
        {"a path of 256 characters", "K001", "Kimura", longName, "", 586},
    };
    // The snapshot is taken after the load, because reading a customer may write files of its own,
    // such as PictureData.csv.
    const QString c = t.Write(WithHistories());
    t.Load();
    const auto before = CustomerFixture::Snapshot(t.Users());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // K001 is chosen afresh each round, so the boxes start from the saved values. The flag
        // cleared at the end of each round keeps this click from asking.
        t.ClickCustomer("K001");
        t.TakeMessages();
        // The history typed on page 2 is left behind by turning back to page 1. No lets the turn
        // go on, and the named 2_West shows that the save still checks that edit.
        if (!k.otherHistory.isEmpty()) {
            t.Click("CmdScl", 1);
            t.Type("TxtIn", 11, k.otherHistory);
            t.Dialogs().answer(vbNo); // the page turn's save question
            t.Click("CmdScl", 0);
            t.TakeMessages();
        }
        t.Type("TxtIn", 0, k.code);
        t.Paste(Name("TxtIn", 1), k.name);
        t.Type("TxtIn", 11, k.history);
        Global::MessWindowText.clear();
        // The save is called directly, and it returns false when it refuses.
        EXPECT_FALSE(CmdBtn0_Click(true));
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(k.key) + k.named});
        EXPECT_TRUE(Global::TabModified[0]);
        // A refusal never reaches the "Save OK" text.
        EXPECT_EQ(Global::MessWindowText, "");
        EXPECT_EQ(t.Text("TxtIn", 1), k.name) << "the typed texts stay";
        EXPECT_TRUE(SameFiles(CustomerFixture::Snapshot(t.Users()), before));
        // Cleared so that choosing K001 in the next round raises no question.
        Global::TabModified[0] = false;
    }
    // A history whose name holds "_" or full-width characters is fine.
    t.ClickCustomer("K001");
    // Full-width characters and "_" pass the checks, and the history gets folder "1_東_面".
    t.Type("TxtIn", 11, "東_面");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(c + "/1_東_面/MeasData.csv"));
}

// Deletion needs Yes to two questions and deletes the loaded customer's folder.
TEST_F(CustomerTabTest, DeletingRemovesTheLoadedCustomersFolderAfterTwoQuestions)
{
    t.Write(Five[0]);
    t.Write(Five[1]);
    t.Write(WithHistories());
    t.Load();
    t.ClickCustomer("K001");

    // No to the first question, or Yes and then No, stops the deletion. Exactly as many messages
    // are shown as answers given.
    for (const QList<int>& answers : QList<QList<int>>{{vbNo}, {vbYes, vbNo}}) {
        for (int a : answers)
            t.Dialogs().answer(a);
        t.Click("CmdBtn", 1);
        EXPECT_EQ(t.TakeMessages().size(), answers.size());
        EXPECT_TRUE(QFileInfo::exists(t.Folder("K001_Kimura")));
        EXPECT_EQ(t.Text("TxtIn", 0), "K001");
    }

    // The boxes name another customer; the loaded one is deleted all the same.
    t.Type("TxtIn", 0, "a100");
    t.Type("TxtIn", 1, "Abe");
    t.Dialogs().answer(vbYes);
    t.Dialogs().answer(vbYes);
    t.Click("CmdBtn", 1);
    // The two questions Ui(517) and Ui(518), then the done text Ui(677).
    EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(517), Ui(518), Ui(677)}));
    EXPECT_FALSE(QFileInfo::exists(t.Folder("K001_Kimura")));
    EXPECT_TRUE(QFileInfo::exists(t.Folder("a100_Abe/UserData.csv")));
    EXPECT_EQ(t.Column(0), (QStringList{"a100", "C300"}));
    // After the deletion no customer is chosen, the boxes are empty and nothing is left unsaved.
    EXPECT_EQ(Global::CurUserRow, 0);
    EXPECT_EQ(Global::UserDataRecord.CustomerCode, "");
    EXPECT_EQ(t.Text("TxtIn", 0), "");
    EXPECT_FALSE(Global::TabModified[0]);
}

// A deletion that fails on a read-only file reports the error and leaves out the done text.
TEST_F(CustomerTabTest, AFailedDeletionIsReportedWithoutTheDoneMessage)
{
    const QString c = t.Write(WithHistories());
    t.Load();
    // A read-only file, there when the customer is shown, stops the folder
    // deletion.
    WriteFileAtomic(c + "/2_West/locked.csv", "x");
    QFile::setPermissions(c + "/2_West/locked.csv", QFileDevice::ReadOwner);
    t.ClickCustomer("K001");
    t.Dialogs().answer(vbYes);
    t.Dialogs().answer(vbYes);
    t.Click("CmdBtn", 1);
    const QStringList shown = t.TakeMessages();
    // Two questions and the error, three messages in all.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2], "ERROR No:70 Permission denied: " + c + "/2_West/locked.csv");
    EXPECT_FALSE(shown.contains(Ui(677)));
    EXPECT_TRUE(QFileInfo::exists(c + "/2_West/locked.csv"));
    // Write permission is given back so the file can be removed afterwards.
    QFile::setPermissions(c + "/2_West/locked.csv", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// CmdBtn 11 opens the loaded customer's documents folder, creating it with its marker when needed.
TEST_F(CustomerTabTest, DocumentsFolderOfTheLoadedCustomer)
{
    const QString c = t.Write(WithHistories());
    t.Load();

    // A saved customer that is listed but not chosen only needs choosing,
    // also when its code and name are typed into the boxes; a customer not
    // saved yet has no folder to open.
    t.Click("CmdBtn", 11);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(988)});
    const struct {
        const char* code;
        const char* name;
        int box;
    } typed[] = {{"K001", "Kimura", 988}, {"Z1", "Unsaved", 519}};
    for (const auto& entry : typed) {
        SCOPED_TRACE(entry.code);
        Global::TabModified[0] = false;
        t.Click("CmdBtn", 3);
        t.Type("TxtIn", 0, entry.code);
        t.Type("TxtIn", 1, entry.name);
        t.Click("CmdBtn", 11);
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(entry.box)});
        // opened collects every folder the window asked to open, so it stays empty after a
        // refusal.
        EXPECT_TRUE(t.opened.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(t.Folder("Z1_Unsaved")));

    Global::TabModified[0] = false;
    t.ClickCustomer("K001");
    t.Click("CmdBtn", 11);
    // The documents folder is the customer folder plus Ui(520). The first open also writes the
    // marker Ui(521), holding "\r\n".
    const QString docs = c + "/" + Ui(520);
    EXPECT_EQ(t.opened, QStringList{docs});
    EXPECT_EQ(Bytes(docs + "/" + Ui(521)), "\r\n");

    // An existing folder without its marker is opened as it is.
    QFile::remove(docs + "/" + Ui(521));
    t.Type("TxtIn", 0, "OTHER");
    t.Click("CmdBtn", 11);
    EXPECT_EQ(t.opened.size(), 2);
    EXPECT_EQ(t.opened.last(), docs) << "the loaded customer's, not the edited boxes'";
    EXPECT_FALSE(QFileInfo::exists(docs + "/" + Ui(521)));
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

// CmdBtn 10 opens the array window only for a chosen customer, or for a new one with both code and
// name typed.
TEST_F(CustomerTabTest, ArrayConfigurationCommandNeedsAChosenOrANewCustomer)
{
    t.Write(WithHistories());
    t.Load();
    // A saved customer that is listed but not chosen only needs choosing,
    // also when its code and name are typed into the boxes; a customer
    // being made needs its code and name first. The documents folder says
    // the same.
    const struct {
        const char* code;
        const char* name;
        int box;
    } refused[] = {{"", "", 988}, {"K001", "Kimura", 988}, {"Z1", "", 519}, {"", "Unsaved", 519}};
    for (int button : {10, 11}) {
        for (const auto& entry : refused) {
            SCOPED_TRACE(std::to_string(button) + " " + entry.code + "_" + entry.name);
            Global::TabModified[0] = false;
            t.Click("CmdBtn", 3);
            t.Type("TxtIn", 0, entry.code);
            t.Type("TxtIn", 1, entry.name);
            t.Click("CmdBtn", button);
            EXPECT_EQ(t.TakeMessages(), QStringList{Ui(entry.box)});
            // ArraySetForm may still be null if the window has never been made.
            EXPECT_FALSE(ArraySetForm() && ArraySetForm()->isVisible());
            EXPECT_TRUE(t.opened.isEmpty());
        }
    }
    // The chosen customer's opens, whatever its boxes hold meanwhile.
    Global::TabModified[0] = false;
    t.ClickCustomer("K001");
    // The name edit makes CmdBtn 10 ask the save question first. No goes on to open the window for
    // the chosen customer.
    t.Type("TxtIn", 1, "Renamed");
    t.Dialogs().answer(vbNo);
    t.Click("CmdBtn", 10);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
    ASSERT_TRUE(ArraySetForm());
    EXPECT_TRUE(ArraySetForm()->isVisible());
    // Hidden again, so the new customer below starts with the window closed.
    ArraySetForm()->hide();

    // A new customer's opens before its first save.
    Global::TabModified[0] = false;
    // A new customer with code and name but not yet saved passes the check; the answer No clears
    // the unsaved mark.
    t.Click("CmdBtn", 3);
    t.Type("TxtIn", 0, "Q1");
    t.Type("TxtIn", 1, "Q");
    // Opening the window asks the save question first; No goes on.
    t.Dialogs().answer(vbNo);
    t.Click("CmdBtn", 10);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
    EXPECT_FALSE(Global::TabModified[0]);
}

// Closing with unsaved edits asks the save question. Yes saves to the files for real, and a
// refused save stops the close.
TEST_F(CustomerTabTest, SaveOnCloseSavesForRealAndARefusedSaveKeepsTheWindow)
{
    const QString c = t.Write(WithHistories());
    FrmMain& form = t.Load();
    t.ClickCustomer("K001");
    t.Type("TxtIn", 3, "closing site");
    // Yes to the save, No to the end question.
    t.Dialogs().answer(vbYes);
    t.Dialogs().answer(vbNo);
    form.MnuEnd_Click();
    EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(578), Ui(516)}));
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/UserData.csv")).value(3), "closing site");

    // A save that is refused keeps the window and its edits: no end question.
    t.Type("TxtIn", 0, "");
    t.Dialogs().answer(vbYes);
    form.MnuEnd_Click();
    EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(578), Ui(555)}));
    EXPECT_TRUE(Global::TabModified[0]);
    EXPECT_EQ(t.Text("TxtIn", 3), "closing site");
}

// The shared records are switched to another customer behind the customer tab. Saving the shown
// customer must still write only its own files.
TEST_F(CustomerTabTest, ACustomerAnotherTabReadIsNeverSavedIntoTheShownOne)
{
    CustomerOnDisk other = Five[0];
    // C300 gets a history of its own, so a save that mixed the two customers would leave a "1_Kato
    // roof" folder inside K001.
    other.histories = {{1, "Kato roof", "2024/01/01", "kato memo", {"KatoFirm"}}};
    t.Write(other);
    const QString c = t.Write(WithHistories());
    t.Load();
    t.ClickCustomer("K001");
    // C300's files are snapshotted before the shared read, so any write into them would show up.
    const auto katoBefore = CustomerFixture::Snapshot(t.Folder("C300_Kato"));
    // The measurement tab chooses another customer: the shared records now
    // hold it, while the customer tab still shows K001.
    ASSERT_TRUE(UserDataRead("C300_Kato"));
    t.Type("TxtIn", 3, "edited site");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/UserData.csv")).value(3), "edited site");
    // Exactly K001's three history folders, with none taken from C300.
    EXPECT_EQ(QDir(c).entryList({"*_*"}, QDir::Dirs), (QStringList{"1_East", "2_West", "3_North_roof"}));
    EXPECT_FALSE(QFileInfo::exists(c + "/1_Kato roof"));
    EXPECT_TRUE(SameFiles(CustomerFixture::Snapshot(t.Folder("C300_Kato")), katoBefore));
    // After the save, the tab shows K001's first history again, not C300's.
    EXPECT_EQ(t.Text("TxtIn", 11), "East");
}
