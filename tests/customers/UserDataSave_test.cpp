// Writing the loaded customer: the fixture written back byte for byte, a
// new customer, renamed and new histories, the totals' marker, the
// PictureData.csv flag, and failures that must not pass for success.
#include "common/Global.h"
#include "customers/CustomerGlobals.h"
#include "customers/UserData.h"
#include "customers/support/CustomerFixture.h"
#include "platform/AnsiCodec.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace CustomerFixture;

namespace {

// Each test starts with the UI texts loaded and the global customer records reset, because
// UserDataRead and UserDataSave work on globals shared by every test; `env` is the test's own
// temporary data folder that Install fills.
class UserDataSaveTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestEnv::loadUiText();
        // Clears what an earlier test's read or save left in the globals, so a test sees only its
        // own read.
        ResetRecords();
    }
    // Installs the fixture and reads it, as selecting the customer does.
    QString Load()
    {
        const QString c = Install(env);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(UserDataRead(Key()));
        return c;
    }
    TestEnv env;
};

QStringList Entries(const QString& folder)
{
    // Only the folder's direct entries, sorted by name so tests can compare them with literal
    // lists; hidden entries are left out because QDir::Hidden is not passed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray EmptyMakerData()
{
    // The MakerData.csv a new customer gets: one empty first line, ten groups of nine lines (an
    // empty line, five ",,,,," lines, three empty lines), and an empty last line, 92 lines in all.
    QStringList lines{""};
    for (int g = 0; g < 10; ++g)
        lines << ""
              << ",,,,,"
              << ",,,,,"
              << ",,,,,"
              << ",,,,,"
              << ",,,,,"
              << ""
              << ""
              << "";
    lines << "";
    return Lines(lines);
}

// The fixture customer in `env`, listed in row 1 and read as choosing it
// does; its folder, or an empty text when it could not be read.
QString InstallListedAndRead(const TestEnv& env)
{
    TestEnv::loadUiText();
    // Row 1 and index 0 place the customer as the first listed entry, unlike row 0, which the
    // tests below use for a customer not yet in the list.
    Global::CurUserRow = 1;
    Global::CurUserIndex = 0;
    const QString c = Install(env);
    // An empty text marks the failed read; callers assert on it before using the folder.
    return UserDataRead(Key()) ? c : QString();
}

} // namespace

TEST_F(UserDataSaveTest, FixtureIsWrittenBackByteForByte)
{
    const QString c = Load();
    // false is the flag FlagDecidesWhetherPictureDataIsWritten covers.
    ASSERT_TRUE(UserDataSave(Key(), false));
    // The one picture whose file is gone is named; its line is emptied.
    EXPECT_EQ(env.dialogs->messages(),
              QStringList{Global::UiText.value(UiPicturesGone) + "\r\n\r\n2_西面屋根: west.jpg"});

    // The outside picture Install points 3_旧形式 at ends up as a copy in that history's Pictures
    // folder, which the expected tree does not hold, so it is checked for and dropped from this
    // map only; the files on disk keep it.
    auto actual = Snapshot(c);
    const QString copy = "3_旧形式/Pictures/old1.jpg";
    ASSERT_TRUE(actual.contains(copy));
    actual.remove(copy);
    const auto expected = ExpectedAfterSave(env);
    // Keys first, so a missing or extra file shows as one failure; then each file, tagged with its
    // path.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();

    // Saving again, or reading and saving again, writes the same bytes.
    const auto once = Snapshot(c);
    ASSERT_TRUE(UserDataSave(Key(), false));
    ASSERT_TRUE(UserDataRead(Key()));
    // A second save with no read in between, and a save after a fresh read, must both leave the
    // bytes as the first save wrote them.
    ASSERT_TRUE(UserDataSave(Key(), false));
    EXPECT_EQ(Snapshot(c), once);
}

TEST_F(UserDataSaveTest, NewCustomerWithoutHistories)
{
    // No read: the records are set by hand, with three listed customers and row 0, so the save has
    // to append a list entry.
    Global::UserDataRecord.CustomerCode = "B002";
    Global::UserDataRecord.CustomerName = "新規";
    Global::UserDataRecord.CustomerMemo = "一行目\r\n二行目";
    Global::UserListCount = 3;
    Global::CurUserRow = 0;
    ASSERT_TRUE(UserDataSave("B002_新規", true));

    const QString c = env.dataFolder() + "/USER_DATA/B002_新規";
    // No history names are set, so no history folder is made, only the documents folder and the
    // two customer files.
    EXPECT_EQ(Entries(c), (QStringList{"Documents", "MakerData.csv", "UserData.csv"}));
    EXPECT_EQ(Entries(c + "/Documents"), QStringList{"Customer documents.txt"});
    EXPECT_EQ(Bytes(c + "/Documents/Customer documents.txt"), QByteArray("\r\n"));
    // The memo's CRLF splits it over the last two lines, after the code, the name and eight empty
    // lines.
    EXPECT_EQ(Bytes(c + "/UserData.csv"),
              Lines({"B002", "新規", "", "", "", "", "", "", "", "", "一行目", "二行目"}));
    EXPECT_EQ(Bytes(c + "/MakerData.csv"), EmptyMakerData());

    // The customer takes the list entry after the listed ones.
    EXPECT_EQ(Global::CurUserIndex, 3);
    // The new index is the old UserListCount (3); the row is one past it, as the list's data rows
    // start at 1.
    EXPECT_EQ(Global::CurUserRow, 4);
    EXPECT_EQ(Global::UserListItems[3].CustomerCode, "B002");
    EXPECT_EQ(Global::UserListItems[3].CustomerName, "新規");
}

TEST_F(UserDataSaveTest, ExistingDocumentsFolderIsNotTouched)
{
    const QString c = Load();
    // The folder stays but is emptied; the save writes the documents text only where it makes the
    // Documents folder, as the new-customer test does.
    QFile::remove(c + "/Documents/Customer documents.txt");
    ASSERT_TRUE(UserDataSave(Key(), false));
    EXPECT_TRUE(Entries(c + "/Documents").isEmpty());
}

TEST_F(UserDataSaveTest, RenamedHistoryKeepsItsPicturesAndFiles)
{
    const QString c = Load();
    // The folder keeps its number prefix 1, and only the name part after it follows the edited
    // name.
    Global::HistoryRecords[0].HistoryName = "東面屋根改";
    ASSERT_TRUE(UserDataSave(Key(), false));

    const QString h = c + "/1_東面屋根改";
    EXPECT_FALSE(QFileInfo::exists(c + "/1_東面屋根"));
    // Every file of the old folder moves with it, the dated csv and Pictures included.
    EXPECT_EQ(Entries(h),
              (QStringList{"240510_101010_0001-01-01.csv", "CheckMemory.csv", "ConstructionContractor.csv",
                           "MeasData.csv", "PictureData.csv", "Pictures"}));
    EXPECT_EQ(Bytes(h + "/PictureData.csv"), Lines({"east.jpg", "", "", ""}));
    // The save also updates the folder name and picture paths held in memory, so they point into
    // the renamed folder without a new read.
    EXPECT_EQ(Global::HistoryRecords[0].FolderName, "1_東面屋根改");
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], h + "/Pictures/east.jpg");

    // A fresh read of the renamed folder gives the same name and path.
    ASSERT_TRUE(UserDataRead(Key()));
    EXPECT_EQ(Global::HistoryRecords[0].HistoryName, "東面屋根改");
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], h + "/Pictures/east.jpg");
}

TEST_F(UserDataSaveTest, NewHistoryOnTheEmptyPage)
{
    const QString c = Load();
    // Page index 3 holds history number 4, which the fixture has no folder for.
    HistoryRecord& h = Global::HistoryRecords[3];
    h.HistoryName = "増設";
    h.HistoryPmTotal = h.HistoryVocTotal = h.HistoryIscTotal = "----";
    Global::ContractorRecords[3].ContractorNames[4] = "最後の業者";
    ASSERT_TRUE(UserDataSave(Key(), false));

    const QString f = c + "/4_増設";
    // A new history gets its three csv files but no Pictures folder.
    EXPECT_EQ(Entries(f), (QStringList{"ConstructionContractor.csv", "MeasData.csv", "PictureData.csv"}));
    // Ten lines: name, an empty date, the three totals, and five empty lines.
    EXPECT_EQ(Bytes(f + "/MeasData.csv"), Lines({"増設", "", "----", "----", "----", "", "", "", "", ""}));
    EXPECT_EQ(Bytes(f + "/PictureData.csv"), Lines({"", "", "", ""}));
    EXPECT_EQ(Bytes(f + "/ConstructionContractor.csv"),
              Lines({"", "", "", "", "", "", "", "", "", "", "", "", "最後の業者", "", ""}));
    // The folder without a number and the stray file are left alone.
    EXPECT_TRUE(QFileInfo(c + "/backup_old").isDir());
    EXPECT_TRUE(QFileInfo(c + "/notes_2020.txt").isFile());
}

TEST_F(UserDataSaveTest, TheFolderOfACustomerReadFromDiskIsNeverMadeAgain)
{
    const QString c = Load();
    // Marks the customer as read from disk, which is what makes the missing folder an error here
    // instead of a folder to create.
    Global::LoadedCustomerKey = Key();
    // Renamed in a file manager after the read.
    const QString renamed = c + QStringLiteral(" (from office PC)");
    ASSERT_TRUE(QDir().rename(c, renamed));
    const auto before = Snapshot(renamed);
    // Drops the messages of the read so the check below sees only the save's.
    env.dialogs->log.clear();

    EXPECT_FALSE(UserDataSave(Key(), false));
    EXPECT_EQ(Boxes(*env.dialogs), QStringList{"UserDataSave|ERROR No:76 Path not found: " + c});
    EXPECT_FALSE(QFileInfo::exists(c)) << "no second folder";
    EXPECT_EQ(Snapshot(renamed), before);
    // Cleared here as well, though the next SetUp's ResetRecords clears it too.
    Global::LoadedCustomerKey.clear();
}

TEST_F(UserDataSaveTest, TotalsKeepTheFormOfTheFile)
{
    const struct {
        const char* history;
        // Each case replaces history 1's MeasData.csv after the read, so the totals written (5.123
        // and 17.8) come from the records read, and only the form comes from the replaced file.
        QByteArray before; // MeasData.csv as it lies before the save; empty: no file
        const char* line3;
    } cases[] = {
        {"1_東面屋根", Lines({"n", "d", "SEL_OK,9", "SEL_OK,9", "SEL_OK,9"}), "SEL_OK,5.123"},
        {"1_東面屋根", Lines({"n", "d", "9", "9", "9"}), "5.123"},
        {"1_東面屋根", Lines({"n", "sel_ok,9"}), "SEL_OK,5.123"},
        {"1_東面屋根", QByteArray(), "5.123"},
    };
    for (const auto& k : cases) {
        // A fresh TestEnv per case, so each case starts from an untouched fixture folder.
        TestEnv local;
        TestEnv::loadUiText();
        const QString c = Install(local);
        ASSERT_TRUE(UserDataRead(Key()));
        const QString meas = c + "/" + k.history + "/MeasData.csv";
        QFile::remove(meas);
        // An empty `before` leaves the file deleted.
        if (!k.before.isEmpty()) {
            QFile f(meas);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.before);
        }
        ASSERT_TRUE(UserDataSave(Key(), false));
        const QStringList lines = QString::fromUtf8(Bytes(meas)).split("\r\n");
        ASSERT_GE(lines.size(), 5);
        EXPECT_EQ(lines[2], QString::fromUtf8(k.line3)) << k.before.toStdString();
        // The third total must take the same form as the first, with its own value.
        EXPECT_EQ(lines[4], QString(k.line3).replace("5.123", "17.8")) << k.before.toStdString();
    }
}

TEST_F(UserDataSaveTest, FlagDecidesWhetherPictureDataIsWritten)
{
    const struct {
        bool keepPictureData;
        // With true, 2_西面屋根 keeps the lines it was read with; with false it gets four empty lines,
        // while 1_東面屋根 keeps east.jpg either way.
        QByteArray pictureData; // 2_西面屋根/PictureData.csv after the save
    } cases[] = {
        {true, Lines({"../../evil.jpg", "west.jpg", "", ""})},
        {false, Lines({"", "", "", ""})},
    };
    for (const auto& k : cases) {
        TestEnv local;
        TestEnv::loadUiText();
        const QString c = Install(local);
        ASSERT_TRUE(UserDataRead(Key()));
        ASSERT_TRUE(UserDataSave(Key(), k.keepPictureData));
        EXPECT_EQ(Bytes(c + "/2_西面屋根/PictureData.csv"), k.pictureData) << k.keepPictureData;
        EXPECT_EQ(Bytes(c + "/1_東面屋根/PictureData.csv"), Lines({"east.jpg", "", "", ""}));
    }
}

TEST_F(UserDataSaveTest, HistorySearchFindsFoldersOnly)
{
    const QString c = Load();
    // A file that looks like the folder of history 4 is no history folder.
    QFile stray(c + "/4_stray");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    Global::HistoryRecords[3].HistoryName = "new";
    ASSERT_TRUE(UserDataSave(Key(), false));
    EXPECT_TRUE(QFileInfo(c + "/4_stray").isFile());
    EXPECT_TRUE(QFileInfo(c + "/4_new").isDir());
}

TEST_F(UserDataSaveTest, TwoFoldersOfOneNumberSaveIntoTheOneRead)
{
    // Written by hand: history 3 has its data in one folder, and another
    // folder of the same number (a copy left by a file manager) holds only
    // contractors: the page is the folder named after its own history, and
    // the other is never read into it nor written.
    const QString c = env.dataFolder() + "/USER_DATA/H_dup";
    QDir().mkpath(c + "/3_a");
    QDir().mkpath(c + "/3_b");
    QFile user(c + "/UserData.csv"), maker(c + "/MakerData.csv"), meas(c + "/3_a/MeasData.csv"),
        contractors(c + "/3_b/ConstructionContractor.csv");
    for (QFile* f : {&user, &maker, &meas, &contractors})
        ASSERT_TRUE(f->open(QIODevice::WriteOnly));
    user.write(Lines({"H", "dup"}));
    maker.write(Lines({"1"}));
    meas.write(Lines({"a", "2024/01/01"}));
    contractors.write(Lines({"B社"}));
    for (QFile* f : {&user, &maker, &meas, &contractors})
        f->close();

    // The read takes 3_a for page index 2 because its MeasData names history "a", records 3_b in
    // HistoryCopies, and reads none of 3_b's contractors.
    ASSERT_TRUE(UserDataRead("H_dup"));
    EXPECT_EQ(Global::HistoryRecords[2].HistoryName, "a");
    EXPECT_EQ(Global::HistoryRecords[2].FolderName, "3_a");
    EXPECT_EQ(Global::ContractorRecords[2].ContractorNames[0], "");
    EXPECT_EQ(Global::HistoryCopies, QStringList{"3_b"});

    ASSERT_TRUE(UserDataSave("H_dup", false));
    // No message box at all: the copy folder is not reported as a fault.
    EXPECT_TRUE(env.dialogs->log.isEmpty()) << env.dialogs->messages().join('\n').toStdString();
    EXPECT_EQ(Entries(c), (QStringList{"3_a", "3_b", "Documents", "MakerData.csv", "UserData.csv"}));
    // The short MeasData.csv is completed to ten lines with "----" totals, and 3_a gets an empty
    // 15-line contractor file.
    EXPECT_EQ(Bytes(c + "/3_a/MeasData.csv"),
              Lines({"a", "2024/01/01", "----", "----", "----", "", "", "", "", ""}));
    EXPECT_EQ(Bytes(c + "/3_a/ConstructionContractor.csv"), Lines(QStringList(15)));
    // 3_b is neither written nor given new files.
    EXPECT_EQ(Entries(c + "/3_b"), QStringList{"ConstructionContractor.csv"});
    EXPECT_EQ(Bytes(c + "/3_b/ConstructionContractor.csv"), Lines({"B社"}));
}

TEST_F(UserDataSaveTest, FailureHalfWayReturnsFalseAndKeepsTheOldFiles)
{
    // Each case reads a fresh fixture, changes two memos so a successful write would change
    // UserData.csv and history 1's MeasData.csv, then arranges one failure; the old bytes of both
    // files must survive.
    const struct {
        const char* what;
        std::function<void(const QString& c)> arrange;
        const char* report;
        const char* named; // the entry of the customer folder the report names
    } cases[] = {
        {"history renamed onto an existing folder",
         [](const QString& c) {
             // The renamed history's target folder already exists, so the rename fails with error
             // 58 naming that folder.
             QDir().mkpath(c + "/1_taken");
             Global::HistoryRecords[0].HistoryName = "taken";
         },
         "ERROR No:58 File already exists", "/1_taken"},
        {"MakerData.csv cannot be written",
         [](const QString& c) {
             QFile::remove(c + "/MakerData.csv");
             // A folder in place of MakerData.csv, with a child so it is not empty, stops the file
             // from being written.
             QDir().mkpath(c + "/MakerData.csv/blocked");
         },
         "ERROR No:75 Path/File access error", "/MakerData.csv"},
        {"history name naming another place",
         [](const QString&) { Global::HistoryRecords[1].HistoryName = "../../../escape"; },
         "ERROR No:52 Bad file name or number", nullptr},
        {"a 1025th customer",
         [](const QString&) {
             Global::CurUserRow = 0;
             // Row 0 asks for a new list entry while 1024 are listed, which fails with error 9.
             Global::UserListCount = 1024;
         },
         "ERROR No:9 Subscript out of range", nullptr},
    };
    for (const auto& k : cases) {
        TestEnv local;
        const QString c = InstallListedAndRead(local);
        ASSERT_FALSE(c.isEmpty());
        const QByteArray userBefore = Bytes(c + "/UserData.csv");
        const QByteArray measBefore = Bytes(c + "/1_東面屋根/MeasData.csv");
        Global::UserDataRecord.CustomerMemo = "changed";
        Global::HistoryRecords[0].HistoryMemo = "changed";
        k.arrange(c);

        EXPECT_FALSE(UserDataSave(Key(), false)) << k.what;
        // Exactly one message box, titled UserDataSave, whose text is the report plus ": " and the
        // named path when a path is named.
        ASSERT_EQ(local.dialogs->log.size(), 1) << k.what;
        EXPECT_EQ(local.dialogs->log[0].message.text,
                  QString(k.report) + (k.named ? ": " + c + k.named : QString()))
            << k.what;
        EXPECT_EQ(local.dialogs->log[0].title, "UserDataSave");
        EXPECT_EQ(Bytes(c + "/UserData.csv"), userBefore) << k.what;
        EXPECT_EQ(Bytes(c + "/1_東面屋根/MeasData.csv"), measBefore) << k.what;
        EXPECT_FALSE(QFileInfo::exists(local.dataFolder() + "/escape")) << k.what;
    }
}

TEST_F(UserDataSaveTest, ATextTheFilesCannotHoldFailsTheSaveBeforeAnythingIsWritten)
{
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* character;
    } cases[] = {
        {"the customer's address", [] { Global::UserDataRecord.Address = "Müllerstraße 5"; }, "ü"},
        {"the other equipment", [] { Global::ArrayConfiguration.ExtMemo = "line\r\nStraße"; }, "ß"},
        {"a history memo", [] { Global::HistoryRecords[0].HistoryMemo = "Café"; }, "é"},
        {"a contractor", [] { Global::ContractorRecords[0].ContractorPersons[4] = "😀"; }, "😀"},
    };
    for (const auto& k : cases) {
        TestEnv local;
        const QString c = InstallListedAndRead(local);
        ASSERT_FALSE(c.isEmpty());
        const auto before = Snapshot(c);
        Global::UserDataRecord.CustomerMemo = "changed";
        // The rename is part of the arrangement, so an unchanged snapshot shows the check runs
        // before even the folder rename.
        Global::HistoryRecords[0].HistoryName = "renamed";
        k.arrange();

        EXPECT_FALSE(UserDataSave(Key(), false)) << k.what;
        ASSERT_EQ(local.dialogs->log.size(), 1) << k.what;
        // Each case puts one character code page 932 cannot hold into a different record; error 5
        // names that character.
        EXPECT_EQ(local.dialogs->log[0].message.text,
                  QStringLiteral("ERROR No:5 Invalid procedure call or argument: \"") + QString::fromUtf8(k.character) +
                      QStringLiteral("\" cannot be held in code page 932"))
            << k.what;
        EXPECT_EQ(Snapshot(c), before) << k.what;
    }
}

// Characters code page 932 writes in two forms keep the form they were read
// in: a customer read and saved is written back byte for byte, however
// often, and an edit re-encodes only what it changed.
TEST_F(UserDataSaveTest, TextsKeepTheBytesTheyWereReadFrom)
{
    const QString c = MakeCustomer(env, "T1_Twin");
    // joinLineBytes joins raw byte lines without encoding them, so the files hold exactly these
    // bytes.
    const auto file = [](QList<QByteArray> lines) { return AnsiCodec::joinLineBytes(lines); };
    QList<QByteArray> user{"T1", "Twin", "", "\x87\x90", "", "", "", "", "", ""};
    user << "\xFA\x4A"
         << "\xEE\xFB";
    QList<QByteArray> maker{"\x87\x90"};
    for (int g = 0; g < 10; ++g)
        maker << (g == 0 ? QByteArray("\xFA\x55") : QByteArray()) << QList<QByteArray>(5, ",,,,,")
              << QList<QByteArray>(3);
    maker << "\xEE\xFB";
    const QByteArray meas = file(
        {"East", "2024/05/01", "SEL_OK,1", "SEL_OK,2", "SEL_OK,3", "", "", "", "", "\xEE\xFB", "\x87\x90"});
    QList<QByteArray> contractors{"\xFA\x55", "03", "\xEE\xEF"};
    for (int n = 3; n < 15; ++n)
        contractors << QByteArray();
    Put(c + "/UserData.csv", file(user));
    Put(c + "/MakerData.csv", file(maker));
    Put(c + "/1_East/MeasData.csv", meas);
    Put(c + "/1_East/ConstructionContractor.csv", file(contractors));
    Put(c + "/1_East/PictureData.csv", Lines({"", "", "", ""}));
    Put(c + "/Documents/Customer documents.txt", "\r\n");
    const auto before = Snapshot(c);

    // Two rounds of read then save, each compared with the files as written by hand.
    for (int save = 1; save <= 2; ++save) {
        ASSERT_TRUE(UserDataRead("T1_Twin"));
        ASSERT_TRUE(UserDataSave("T1_Twin", false));
        EXPECT_EQ(Snapshot(c), before) << "save " << save;
    }

    // An edit keeps the bytes of the line's unchanged start; new text is
    // written as the code page writes it.
    Global::UserDataRecord.SiteName = QString::fromUtf8("≒ ≒");
    ASSERT_TRUE(UserDataSave("T1_Twin", false));
    user[3] = "\x87\x90 \x81\xE0";
    EXPECT_EQ(Bytes(c + "/UserData.csv"), file(user));
    // MeasData.csv, untouched by the edit, keeps its read bytes, and the save shows no message.
    EXPECT_EQ(Bytes(c + "/1_East/MeasData.csv"), meas);
    EXPECT_TRUE(env.dialogs->log.isEmpty());
}
