// Reading a customer folder into the records: the fixture customer, folders
// written by hand or by older versions, and failures that must leave the
// loaded customer whole.
#include "customers/CustomerGlobals.h"
#include "customers/UserData.h"
#include "customers/support/CustomerFixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace CustomerFixture;

namespace {

// Each test starts from cleared customer memory with UI text loaded; `env` owns the test's data
// folder and the dialog log the tests read.
class UserDataReadTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // UI text comes first, so messages raised during a read, such as the missing-file report,
        // carry their text.
        TestEnv::loadUiText();
        UserMemoryClear();
        // UserMemoryClear keeps the coefficients (see the last-but-one test), so the whole array
        // configuration is reset here to stop values leaking from one test into the next.
        Global::ArrayConfiguration = ArrayConfigurationType{};
    }
    TestEnv env;
};

} // namespace

TEST_F(UserDataReadTest, FixtureFillsTheRecords)
{
    const QString c = Install(env);
    // Set before the read and checked again below: a read leaves the rated Pm and K fields alone.
    Global::ArrayConfiguration.GroupRatedPm[0] = "kept";
    Global::ArrayConfiguration.GroupK[1] = "kept too";
    ASSERT_TRUE(UserDataRead(Key()));
    // An empty dialog log means the read raised no message; if one was raised, its text is printed
    // with the failure.
    EXPECT_TRUE(env.dialogs->log.isEmpty()) << env.dialogs->messages().join('\n').toStdString();

    const UserDataRecordType& u = Global::UserDataRecord;
    EXPECT_EQ(u.CustomerCode, "A001");
    EXPECT_EQ(u.CustomerName, "山田商店");
    EXPECT_EQ(u.NameReading, "ヤマダショウテン");
    EXPECT_EQ(u.RegistrationDate, "2024/04/01");
    EXPECT_EQ(u.CustomerMemo, "屋上に2系統\r\n保守契約あり");

    const ArrayConfigurationType& a = Global::ArrayConfiguration;
    EXPECT_EQ(a.TotalPm, "12.5");
    EXPECT_EQ(a.GroupMaker[0], "Tolvane Solar");
    EXPECT_EQ(a.StringRows[0], (StringRow{"TS-250", "10", "2", "250", "37.5", "8.9"}));
    // A field left empty in a row stays an empty string and does not shift the fields after it.
    EXPECT_EQ(a.StringRows[1], (StringRow{"TS-250", "8", "", "250", "37.5", "8.9"}));
    EXPECT_EQ(a.StringRows[2], StringRow{}) << "a short row line reads as no row";
    EXPECT_EQ(a.StringRows[5], (StringRow{"HK-100", "12", "1", "100", "21.5", "6.1"}));
    EXPECT_EQ(a.GroupPowCon[0], (GroupPowConEntry{"1", "ソルベル", "SB55M"}));
    EXPECT_EQ(a.GroupPowCon[1].PowConModel, "SB40");
    EXPECT_EQ(a.ExtMemo, "接続箱2台\r\n監視装置あり");
    EXPECT_EQ(a.GroupRatedPm[0], "kept");
    EXPECT_EQ(a.GroupK[1], "kept too");

    // Files and the documents folder are not histories; a folder without a
    // number is counted but fills no record.
    EXPECT_EQ(Global::HistoryCount, 5);
    // The names are in text order, so "10_倉庫" comes before "1_東面屋根"; all five folders are counted,
    // "backup_old" included, though it fills no record.
    EXPECT_EQ(QStringList(Global::HistoryFolderNames.begin(), Global::HistoryFolderNames.begin() + 5),
              (QStringList{"10_倉庫", "1_東面屋根", "2_西面屋根", "3_旧形式", "backup_old"}));

    // A history's record index is its folder number minus one: "1_" goes to 0 and "10_" to 9.
    const HistoryRecord& h0 = Global::HistoryRecords[0];
    EXPECT_EQ(h0.HistoryName, "東面屋根");
    EXPECT_EQ(h0.MeasDate, "2024/05/10");
    EXPECT_EQ(h0.HistoryPmTotal, "5.123");
    EXPECT_EQ(h0.HistoryVocTotal, "412.5");
    EXPECT_EQ(h0.HistoryIscTotal, "17.8");
    EXPECT_EQ(h0.HistoryMemo, "晴天\r\n午前測定");
    // Picture paths are absolute and lie under the history's own Pictures folder.
    EXPECT_EQ(h0.PicturePaths[0], c + "/1_東面屋根/Pictures/east.jpg");
    EXPECT_EQ(h0.FolderName, "1_東面屋根");
    EXPECT_EQ(Global::ContractorRecords[0].ContractorNames[1], "佐藤工務店");
    EXPECT_EQ(Global::ContractorRecords[0].ContractorPersons[0], "山田一郎");

    const HistoryRecord& h1 = Global::HistoryRecords[1];
    // The totals in h2's file start with "sel_ok" and "Sel_OK" and still read as 1.5 and 40, so
    // the mark's case does not matter; h1's unmarked totals show as "----".
    EXPECT_EQ(h1.HistoryPmTotal, "----") << "bare totals are not shown";
    EXPECT_EQ(h1.PicturePaths[0], "") << "a picture line pointing outside is ignored";
    EXPECT_EQ(h1.PicturePaths[1], c + "/2_西面屋根/Pictures/west.jpg");
    EXPECT_EQ(Global::ContractorRecords[1].ContractorPhones[1], "06-7777");
    EXPECT_EQ(Global::ContractorRecords[1].ContractorPersons[1], "");
    // The read creates a Pictures folder for a history that has a MeasData.csv.
    EXPECT_TRUE(QFileInfo(c + "/2_西面屋根/Pictures").isDir());

    const HistoryRecord& h2 = Global::HistoryRecords[2];
    EXPECT_EQ(h2.HistoryPmTotal, "1.5");
    EXPECT_EQ(h2.HistoryVocTotal, "40");
    EXPECT_EQ(h2.PicturePaths[0], c + "/3_旧形式/Pictures/old1.jpg") << "the copy's own name";
    // A picture whose file does not exist keeps its path as written, so a later read can try it
    // again.
    EXPECT_EQ(h2.PicturePaths[1], "/nonexistent/old2.jpg");

    EXPECT_EQ(Global::HistoryRecords[9].HistoryName, "倉庫");
    EXPECT_EQ(Global::HistoryRecords[9].FolderName, "10_倉庫");
    // Numbers 4 to 9 have no folder, so records 3 to 8 stay default.
    for (int k = 3; k < 9; ++k)
        EXPECT_EQ(Global::HistoryRecords[k], HistoryRecord{}) << k;
}

// A picture path written in an older MeasData.csv is copied into the history's Pictures folder,
// entered in PictureData.csv, and cleared from MeasData.csv.
TEST_F(UserDataReadTest, OlderHistoryMovesItsPicturesIntoThePictureFolder)
{
    const QString c = Install(env);
    const QString h = c + "/3_旧形式";
    ASSERT_TRUE(UserDataRead(Key()));

    QImage copy(h + "/Pictures/old1.jpg");
    ASSERT_FALSE(copy.isNull());
    // The copy comes out 640 by 480; the next test shows a 960 by 320 source gets the same size.
    EXPECT_EQ(copy.size(), QSize(640, 480));
    EXPECT_TRUE(QFile::exists(OlderPicturePath(env))) << "the user's own picture stays";
    // PictureData.csv holds bare file names, one line per slot, four lines in all.
    EXPECT_EQ(Bytes(h + "/PictureData.csv"), Lines({"old1.jpg", "", "", ""}));
    // Only the line of the copied picture is emptied; the missing one stays
    // for a later read, and every other byte is kept.
    EXPECT_EQ(Bytes(h + "/MeasData.csv"),
              Lines({"旧形式", "2023/11/02", "sel_ok,1.5", "Sel_OK,40", "SEL_OK,5", "",
                     "/nonexistent/old2.jpg", "", "", "古い版で作成"}));
    // Histories with nothing to move are not rewritten.
    EXPECT_EQ(Bytes(c + "/1_東面屋根/MeasData.csv"),
              Bytes(HX_FIXTURES "/customer/input/USER_DATA/" + Key() + "/1_東面屋根/MeasData.csv"));
}

TEST_F(UserDataReadTest, MovedPictureIsEnteredInAnExistingPictureData)
{
    const QString c = MakeCustomer(env, "G_mixed");
    const QString outside = env.root() + "/outside/wide.png";
    QDir().mkpath(env.root() + "/outside");
    QImage(960, 320, QImage::Format_RGB32).save(outside, "PNG");
    Put(c + "/1_h/MeasData.csv", Lines({"h", "d", "", "", "", outside, outside, "", ""}));
    Put(c + "/1_h/PictureData.csv", Lines({"", "kept.jpg", "", ""}));

    // A PNG source is copied under a .jpg name.
    ASSERT_TRUE(UserDataRead("G_mixed"));
    // Slot 1 had no picture: the moved one is entered; slot 2's own line wins.
    EXPECT_EQ(Bytes(c + "/1_h/PictureData.csv"), Lines({"wide.jpg", "kept.jpg", "", ""}));
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], c + "/1_h/Pictures/wide.jpg");
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[1], c + "/1_h/Pictures/kept.jpg");
    // Both picture lines are emptied, even the one whose slot already had its own PictureData
    // entry.
    EXPECT_EQ(Bytes(c + "/1_h/MeasData.csv"), Lines({"h", "d", "", "", "", "", "", "", ""}));
    EXPECT_EQ(QImage(c + "/1_h/Pictures/wide.jpg").size(), QSize(640, 480));
}

// The first read has already moved the older pictures, so a second read writes nothing and yields
// equal records.
TEST_F(UserDataReadTest, ReadingTwiceChangesNothing)
{
    const QString c = Install(env);
    ASSERT_TRUE(UserDataRead(Key()));
    const auto files = Snapshot(c);
    const auto histories = Global::HistoryRecords;
    const auto contractors = Global::ContractorRecords;
    const auto array = Global::ArrayConfiguration;
    ASSERT_TRUE(UserDataRead(Key()));
    EXPECT_EQ(Snapshot(c), files);
    EXPECT_EQ(Global::HistoryRecords, histories);
    EXPECT_EQ(Global::ContractorRecords, contractors);
    EXPECT_EQ(Global::ArrayConfiguration, array);
}

// Copies taken after a good read show that each failing read below leaves the loaded customer as
// it was.
TEST_F(UserDataReadTest, FailedReadsLeaveTheLoadedCustomerWhole)
{
    Install(env);
    ASSERT_TRUE(UserDataRead(Key()));
    const auto user = Global::UserDataRecord;
    const auto array = Global::ArrayConfiguration;
    const auto histories = Global::HistoryRecords;
    const auto count = Global::HistoryCount;

    // No UserData.csv: nothing happens, no message.
    QDir().mkpath(env.dataFolder() + "/USER_DATA/B_empty");
    // A folder without UserData.csv gives false and shows no dialog.
    EXPECT_FALSE(UserDataRead("B_empty"));
    EXPECT_TRUE(env.dialogs->log.isEmpty());

    // No MakerData.csv: the report, and still the customer read before.
    const QString broken = MakeCustomer(env, "C_broken");
    QFile::remove(broken + "/MakerData.csv");
    Put(broken + "/1_x/MeasData.csv", Lines({"x"}));
    // A missing MakerData.csv gives false and exactly one dialog, titled "UserDataRead", that
    // names the missing path.
    EXPECT_FALSE(UserDataRead("C_broken"));
    ASSERT_EQ(env.dialogs->log.size(), 1);
    EXPECT_EQ(env.dialogs->log[0].message.text, "ERROR No:53 File not found: " + broken + "/MakerData.csv");
    EXPECT_EQ(env.dialogs->log[0].title, "UserDataRead");

    // Keys that would lead out of USER_DATA are never read.
    for (const QString& key : QStringList{"..", ".", "../USER_DATA/" + Key(), ""})
        EXPECT_FALSE(UserDataRead(key)) << key.toStdString();

    EXPECT_EQ(Global::UserDataRecord, user);
    EXPECT_EQ(Global::ArrayConfiguration, array);
    EXPECT_EQ(Global::HistoryRecords, histories);
    EXPECT_EQ(Global::HistoryCount, count);
}

// After a second customer is read, the rows, makers and histories of the first are gone, not
// merged.
TEST_F(UserDataReadTest, ANewCustomerReadReplacesEveryRowAndHistory)
{
    Install(env);
    ASSERT_TRUE(UserDataRead(Key()));
    MakeCustomer(env, "D_next");
    ASSERT_TRUE(UserDataRead("D_next"));
    EXPECT_EQ(Global::UserDataRecord.CustomerCode, "D");
    EXPECT_EQ(Global::ArrayConfiguration.StringRows[0], StringRow{});
    EXPECT_EQ(Global::ArrayConfiguration.GroupMaker[0], "");
    EXPECT_EQ(Global::HistoryCount, 0);
    EXPECT_EQ(Global::HistoryRecords[0], HistoryRecord{});
}

// Malformed folders beside good ones: none stops the read, no dialog appears, and each good folder
// still fills its record.
TEST_F(UserDataReadTest, BadHistoryFoldersDoNotStopTheOthers)
{
    const QString c = MakeCustomer(env, "E_odd");
    Put(c + "/0_zero/MeasData.csv", Lines({"zero"}));
    Put(c + "/100_big/MeasData.csv", Lines({"big"}));
    Put(c + "/x_nonumber/ConstructionContractor.csv", Lines({"x"}));
    Put(c + "/2_short/MeasData.csv", Lines({"short"}));
    Put(c + "/2_short/ConstructionContractor.csv", Lines({"only a name"}));
    // An empty MeasData.csv still gives a record, and its name is taken from the folder name after
    // the underscore.
    Put(c + "/3_empty/MeasData.csv", QByteArray());
    Put(c + "/4_sjis/MeasData.csv", QByteArray("\x93\x8c\r\n\xff\xfe\r\n"));
    Put(c + "/5_nofile/readme.txt", "x");
    Put(c + "/6_pics/MeasData.csv", Lines({"pics"}));
    Put(c + "/6_pics/PictureData.csv", Lines({"../../../../escape.jpg", "/etc/passwd", "ok.jpg"}));

    ASSERT_TRUE(UserDataRead("E_odd"));
    EXPECT_TRUE(env.dialogs->log.isEmpty()) << env.dialogs->messages().join('\n').toStdString();
    // Eight folders were written here and all eight are counted, even those whose numbers fall
    // outside the pages.
    EXPECT_EQ(Global::HistoryCount, 8);
    EXPECT_EQ(Global::HistoryRecords[1].HistoryName, "short");
    EXPECT_EQ(Global::ContractorRecords[1].ContractorNames[0], "only a name");
    EXPECT_EQ(Global::HistoryRecords[2].HistoryName, "empty");
    EXPECT_EQ(Global::HistoryRecords[3].HistoryName, "東");
    // A folder with no MeasData.csv fills only its folder name and identity.
    HistoryRecord folderOnly;
    folderOnly.FolderName = "5_nofile";
    folderOnly.FolderId = FolderIdentityOf(c + "/5_nofile");
    EXPECT_EQ(Global::HistoryRecords[4], folderOnly);
    // PictureData lines that climb out of the folder or are absolute are dropped; only "ok.jpg"
    // fills its slot, the third.
    EXPECT_EQ(Global::HistoryRecords[5].PicturePaths,
              (std::array<QString, 5>{"", "", c + "/6_pics/Pictures/ok.jpg", "", ""}));
    EXPECT_FALSE(QFileInfo::exists(c + "/5_nofile/Pictures")) << "no picture folder without MeasData.csv";
    // Slot 0 stays empty because "0_zero" has no page, and slot 99 stays empty although "100_big"
    // exists.
    for (int k : {0, 6, 7, 98, 99})
        EXPECT_EQ(Global::HistoryRecords[k].HistoryName, "") << k;
}

// Folders sharing a number take the next free slots, and a folder whose name matches no history
// beside a real one is listed as a copy; nothing on disk is renamed.
TEST_F(UserDataReadTest, EveryFolderNamedAfterItsOwnHistoryIsAPageAndOnlyACopyOfOneIsNot)
{
    const struct {
        const char* what;
        // In the third case "1_a", "1_B" and "1_C" fill slots 0 to 2, so 2_D moves on to slot 3,
        // while 5_E stays at 4.
        QList<QPair<QString, QString>> folders; // name, the name its MeasData.csv holds ("-": none)
        QMap<int, QString> pages;               // record -> folder
        QStringList copies;
    } cases[] = {
        {"two histories of one number, then the next",
         {{"1_A", "A"}, {"1_B", "B"}, {"2_C", "C"}},
         {{0, "1_A"}, {1, "1_B"}, {2, "2_C"}},
         {}},
        {"a gap stays a gap", {{"1_A", "A"}, {"4_D", "D"}}, {{0, "1_A"}, {3, "4_D"}}, {}},
        {"three of one number move the next one on",
         {{"1_C", "C"}, {"1_a", "a"}, {"1_B", "B"}, {"2_D", "D"}, {"5_E", "E"}},
         {{0, "1_a"}, {1, "1_B"}, {2, "1_C"}, {3, "2_D"}, {4, "5_E"}},
         {}},
        {"copies beside a history",
         {{"2_West", "West"}, {"2_West - Copy", "West"}, {"2_West.bak", "West"}, {"2_Old", "-"}},
         {{1, "2_West"}},
         {"2_Old", "2_West - Copy", "2_West.bak"}},
        {"a copy renumbered away from its history",
         {{"2_West", "West"}, {"3_West - コピー", "West"}},
         {{1, "2_West"}},
         {"3_West - コピー"}},
        {"a folder renamed by hand, alone at its number", {{"1_East", "East"}, {"5_North", "East"}},
         {{0, "1_East"}, {4, "5_North"}},
         {}},
        {"folders named after no history, and none beside them that is",
         {{"2_West - Copy", "West"}, {"2_West (2)", "West"}},
         {{1, "2_West (2)"}, {2, "2_West - Copy"}},
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The same key is reused for every case, and its folder is removed at the end of each.
        const QString c = MakeCustomer(env, "G_pages");
        for (const auto& [folder, name] : k.folders)
            Put(c + u'/' + folder + "/MeasData.csv", name == "-" ? QByteArray() : Lines({name}));
        // The directory listing taken before the read is compared after it, to prove the read
        // renamed nothing.
        const QStringList before = QDir(c).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

        ASSERT_TRUE(UserDataRead("G_pages"));
        EXPECT_TRUE(env.dialogs->log.isEmpty());
        QMap<int, QString> pages;
        for (int i = 0; i < Customer::HistorySlots; ++i)
            if (const QString& f = Global::HistoryRecords[std::size_t(i)].FolderName; !f.isEmpty())
                pages.insert(i, f);
        EXPECT_EQ(pages, k.pages);
        EXPECT_EQ(Global::HistoryCopies, k.copies);
        EXPECT_EQ(QDir(c).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before) << "nothing renamed";
        QDir(c).removeRecursively();
    }
}

// A "~renumber-2-0" folder returns to number 2 if that number is free, or else to the next free
// one; with no name in its file, the folder's own name is used.
TEST_F(UserDataReadTest, AHistoryAnOlderRenumberingLeftParkedGoesBackUnderANumberOfItsOwn)
{
    const struct {
        const char* what;
        QStringList folders;   // beside the parked one
        QByteArray parkedMeas; // its MeasData.csv
        QString back;          // its folder after the read
    } cases[] = {
        {"its number free", {"1_East", "3_North"}, Lines({"West", "2024/03/02", "SEL_OK,1.5"}), "2_West"},
        {"its number another's", {"1_East", "2_North"}, Lines({"West"}), "3_West"},
        {"no name in its file", {"1_East"}, QByteArray(), "2_renumber-2-0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString c = MakeCustomer(env, "P_parked");
        for (const QString& f : k.folders)
            Put(c + u'/' + f + "/MeasData.csv", Lines({f.mid(2)}));
        Put(c + "/~renumber-2-0/MeasData.csv", k.parkedMeas);
        // The extra file shows that the whole folder moves, not only MeasData.csv.
        Put(c + "/~renumber-2-0/0012_m.csv", "measurement");

        ASSERT_TRUE(UserDataRead("P_parked"));
        EXPECT_FALSE(QFileInfo::exists(c + "/~renumber-2-0"));
        EXPECT_EQ(Bytes(c + u'/' + k.back + "/0012_m.csv"), "measurement");
        // Number minus one gives the record: "3_West" goes to record 2.
        const int page = k.back.section(u'_', 0, 0).toInt() - 1;
        EXPECT_EQ(Global::HistoryRecords[std::size_t(page)].FolderName, k.back);
        QDir(c).removeRecursively();
    }
}

// Of 120 zero-padded folders, only 99 are counted; padded numbers read as numbers, so "001_h"
// fills record 0.
TEST_F(UserDataReadTest, FoldersPastTheNinetyNinthAreIgnored)
{
    const QString c = MakeCustomer(env, "F_many");
    for (int k = 1; k <= 120; ++k)
        QDir().mkpath(c + QString("/%1_h").arg(k, 3, 10, QChar('0')));
    Put(c + "/001_h/MeasData.csv", Lines({"first"}));
    ASSERT_TRUE(UserDataRead("F_many"));
    EXPECT_EQ(Global::HistoryCount, 99);
    // Text order puts "099_h" at index 98, and index 99 stays empty.
    EXPECT_EQ(Global::HistoryFolderNames[98], "099_h");
    EXPECT_EQ(Global::HistoryFolderNames[99], "");
    EXPECT_EQ(Global::HistoryRecords[0].HistoryName, "first");
}

// The clear empties the customer, the used array entries and the histories, but keeps temperature
// coefficients, entries past the used ranges, and the folder names.
TEST_F(UserDataReadTest, UserMemoryClearEmptiesTheCustomerButKeepsTheCoefficients)
{
    Install(env);
    ASSERT_TRUE(UserDataRead(Key()));
    auto& a = Global::ArrayConfiguration;
    a.GroupRatedPm[0] = "2500";
    a.GroupAlpha[0] = "0.05";
    a.GroupPmTempCoef[9] = "-0.4";
    // Entries no page uses are not the clear's business.
    a.GroupMaker[10] = "unused";
    a.StringRows[50].ModelCode = "unused";
    Global::HistoryRecords[7].PicturePaths[4] = "unused";
    Global::ContractorRecords[7].ContractorNames[5] = "unused";
    Global::HistoryRecords[7].PicturePaths[3] = "/p/4.jpg";
    Global::ContractorRecords[7].ContractorPersons[4] = "last";
    const auto folderNames = Global::HistoryFolderNames;
    UserMemoryClear();

    EXPECT_EQ(Global::UserDataRecord, UserDataRecordType{});
    // Code and name are both empty, so joined with "_" they give just "_".
    EXPECT_EQ(Global::UserDataRecord.CustomerCode + "_" + Global::UserDataRecord.CustomerName, "_");
    EXPECT_EQ(a.TotalPm, "");
    EXPECT_EQ(a.ExtMemo, "");
    for (int g = 0; g < 10; ++g) {
        EXPECT_EQ(a.GroupMaker[g], "");
        EXPECT_EQ(a.GroupPowCon[g], GroupPowConEntry{});
        EXPECT_EQ(a.GroupRatedPm[g], "");
    }
    EXPECT_EQ(a.StringRows[0], StringRow{});
    EXPECT_EQ(a.GroupAlpha[0], "0.05");
    EXPECT_EQ(a.GroupPmTempCoef[9], "-0.4");
    EXPECT_EQ(Global::HistoryRecords[0], HistoryRecord{}) << "the folder read from is cleared too";
    EXPECT_EQ(Global::ContractorRecords[0], ContractorRecord{});
    EXPECT_EQ(Global::HistoryRecords[7].PicturePaths[3], "");
    EXPECT_EQ(Global::ContractorRecords[7].ContractorPersons[4], "");
    EXPECT_EQ(Global::HistoryCount, 0) << "a new customer has no pages of the one read before";

    EXPECT_EQ(a.GroupMaker[10], "unused");
    EXPECT_EQ(a.StringRows[50].ModelCode, "unused");
    EXPECT_EQ(Global::HistoryRecords[7].PicturePaths[4], "unused");
    EXPECT_EQ(Global::ContractorRecords[7].ContractorNames[5], "unused");
    EXPECT_EQ(Global::HistoryFolderNames, folderNames);
}

// Each corpus file runs through every parser; files split by "#@#" are also read and saved as a
// customer folder, and no write may land outside that folder.
TEST_F(UserDataReadTest, FuzzRegressionInputs)
{
    // As the fuzzer takes them: every parser on the whole input, and the
    // parts between "#@#" as the files of a customer folder, read and saved.
    const QDir dir(HX_SOURCE_DIR "/tests/fuzz/corpus/fuzz_customer_read");
    int seen = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QByteArray bytes = Bytes(dir.filePath(name));
        ParseUserData(bytes);
        ArrayConfigurationType a;
        ParseMakerData(bytes, a);
        ParseMeasData(bytes, "1_x");
        ParsePictureData(bytes);
        ParseContractors(bytes);
        ++seen;
        if (!bytes.contains("#@#"))
            continue;
        QList<QByteArray> files;
        // "a#@#b" splits into "a" and "b"; a trailing "#@#" leaves an empty last part, because
        // mid(from, -1) takes the rest.
        for (qsizetype from = 0;;) {
            const qsizetype at = bytes.indexOf("#@#", from);
            files << bytes.mid(from, at < 0 ? -1 : at - from);
            if (at < 0)
                break;
            from = at + 3;
        }
        // A fresh environment for each input keeps files from earlier inputs out; UI text is
        // loaded again after it is made.
        TestEnv local;
        TestEnv::loadUiText();
        const QString c = local.dataFolder() + "/USER_DATA/F_" + name;
        const QString targets[] = {"/UserData.csv", "/MakerData.csv", "/1_h/MeasData.csv",
                                   "/1_h/PictureData.csv", "/1_h/ConstructionContractor.csv"};
        QDir().mkpath(c + "/1_h");
        // Parts past the fifth are ignored, and with fewer parts the later files are never
        // written.
        for (int i = 0; i < 5 && i < files.size(); ++i)
            Put(c + targets[i], files[i]);
        // A save is tried only after a successful read.
        if (UserDataRead("F_" + name))
            UserDataSave("F_" + name, false);
        EXPECT_EQ(QDir(local.dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"USER_DATA"});
        EXPECT_EQ(QDir(local.dataFolder() + "/USER_DATA").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"F_" + name});
    }
    // This fails if the corpus folder is missing or nearly empty, which would otherwise let the
    // test pass without checking anything.
    EXPECT_GT(seen, 10);
}
