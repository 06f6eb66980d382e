// A customer shown here while another copy of the program on the shared
// data folder saves it: a save from this window never writes its older view
// of a file over the other's saved edit. It names the files in one box and
// writes nothing; with no change outside, saves go through as often as the
// user makes them, after this window's own writes too.
#include "MeasTabsEnv.h"

#include "common/SeenFiles.h"
#include "customers/UserData.h"
#include "support/TestFiles.h"

using namespace MeasTabsTest;

namespace {

const QString Key = QStringLiteral("K001_Kimura");

// The other copy of the program saves K001 as it writes its files: " B-ADDR"
// after the address, " B-MEMO" after West's memo and " B-EXT" after the
// other-equipment memo.
void SaveAsTheOtherCopy(const QString& customer)
{
    const QString user = customer + "/UserData.csv";
    const QByteArray userBytes = Bytes(user);
    UserDataRecordType u = ParseUserData(userBytes);
    u.Address += " B-ADDR";
    ASSERT_TRUE(WriteFileAtomic(user, UserDataBytes(u, userBytes)));

    const QString maker = customer + "/MakerData.csv";
    const QByteArray makerBytes = Bytes(maker);
    ArrayConfigurationType a;
    ParseMakerData(makerBytes, a);
    a.ExtMemo += " B-EXT";
    ASSERT_TRUE(WriteFileAtomic(maker, MakerDataBytes(a, makerBytes)));

    const QString meas = customer + "/2_West/MeasData.csv";
    const QByteArray measBytes = Bytes(meas);
    HistoryRecord h = ParseMeasData(measBytes, "2_West").record;
    h.HistoryMemo += " B-MEMO";
    ASSERT_TRUE(WriteFileAtomic(meas, MeasDataBytes(h, MeasDataTotalsMarked(measBytes), {}, measBytes)));
}

// K001 written anew and chosen on the customer tab, nothing edited.
void ChooseAnew(MeasTabsEnv& t)
{
    QDir(t.Folder(Key)).removeRecursively();
    t.Write(Kimura());
    Global::TabModified = {};
    t.goTo(0);
    t.ClickCustomer("K001");
    t.TakeMessages();
}

} // namespace

TEST(SavedElsewhere, AFileAnotherCopySavedSinceItWasShownIsNamedAndNothingIsWritten)
{
    MeasTabsEnv t;
    const struct {
        const char* what;
        std::function<void()> save;
    } cases[] = {
        {"a Phone 1 edit saved",
         [&] {
             t.Type("TxtIn", 6, "06-2");
             t.Click("CmdBtn", 0);
         }},
        {"the array configuration's Save", [&] { SaveRefusedInArrayWindow(t); }},
        {"a memo edited on history 2, saved from history 1",
         [&] {
             t.Click("CmdScl", 1);
             t.Type("TxtIn", 12, "A-MEMO");
             t.Dialogs().answer(vbNo);
             t.Click("CmdScl", 0);
             EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
             t.Click("CmdBtn", 0);
         }},
        {"a new code, which moves the folder",
         [&] {
             t.Type("TxtIn", 0, "K009");
             t.Click("CmdBtn", 0);
         }},
    };
    const QString c = t.Folder(Key);
    const QString named = Ui(UiChangedOutside) + "\r\n\r\n" + c + "/UserData.csv\r\n" + c +
                          "/MakerData.csv\r\n" + c + "/2_West/MeasData.csv";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ChooseAnew(t);
        SaveAsTheOtherCopy(c);
        const auto before = RawTestTree(t.Users());
        k.save();
        EXPECT_EQ(t.TakeMessages(), QStringList{named});
        EXPECT_EQ(RawTestTree(t.Users()), before);
        EXPECT_TRUE(Global::TabModified[0]) << "the edits are still unsaved";
    }

    // Chosen again, the customer shows the other's edits, and a save keeps
    // them.
    ChooseAnew(t);
    SaveAsTheOtherCopy(c);
    t.ClickCustomer("K001");
    t.Type("TxtIn", 6, "06-2");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    const QStringList user = AnsiCodec::splitLines(Bytes(c + "/UserData.csv"));
    EXPECT_EQ(user.value(5), "Osaka B-ADDR");
    EXPECT_EQ(user.value(6), "06-2");
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/2_West/MeasData.csv")).value(9), "second memo B-MEMO");
}

TEST(SavedElsewhere, SavesGoThroughAfterThisWindowsOwnWrites)
{
    MeasTabsEnv t;
    const QString c = t.Folder(Key);
    const QString source = t.w.env.root() + "/camera/IMG_0001.JPG";
    QDir().mkpath(t.w.env.root() + "/camera");
    WritePicture(source);
    ChooseAnew(t);
    WriteHistoryMeasurements(t.history("2_West"), {{21, "03", "09:00:00"}, {22, "03", "10:00:00"}});

    const struct {
        const char* what;
        std::function<void()> write; // on the customer tab, back there after
    } cases[] = {
        {"a save", [] {}},
        {"another save", [] {}},
        {"a tick on the measurement-data tab, which writes the totals",
         [&] {
             t.choose("K001", 1);
             t.goTo(1);
             ASSERT_EQ(Global::MeasFileCount, 2);
             MeasTabsEnv::tick(t.measList(), {1});
             t.goTo(0);
         }},
        {"a site picture registered",
         [&] {
             t.Dialogs().answerText(source);
             t.Click("CmdPicReg", 0);
         }},
        {"a read-out moved into the history",
         [&] {
             t.choose("K001", 1);
             t.goTo(2);
             MeasTabsEnv::tick(t.forwardList(), {1});
             t.Dialogs().answer(vbYes);
             t.Click("CmdDataControl", 5);
             t.goTo(0);
         }},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.write();
        t.TakeMessages();
        const QString phone = QStringLiteral("06-%1").arg(++n);
        t.Type("TxtIn", 6, phone);
        t.Click("CmdBtn", 0);
        EXPECT_EQ(t.TakeMessages(), QStringList());
        EXPECT_EQ(AnsiCodec::splitLines(Bytes(c + "/UserData.csv")).value(6), phone);
    }
}
