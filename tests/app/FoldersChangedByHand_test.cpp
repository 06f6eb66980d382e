// A customer folder changed by hand while the program shows the customer, in
// a data folder of UTF-8 names and in one copied from Windows (code page
// 932 bytes): the customer folder renamed in a file manager is named by
// every command on the customer, which writes nothing and never makes the
// folder a second time; history folders numbered with gaps (histories
// removed or copied in by hand) are each reached on the customer tab and
// in both measurement tabs' history lists, and a refusal of two histories
// of one name names both folders.
#include "SpelledDataFolder.h"

#include "catalog/ArraySet.h"
#include "catalog/FrmArraySet.h"
#include "measview/MeasViewTab.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

using namespace MeasTabsTest;

namespace {

const QString kCode = QStringLiteral("C002");
const QString kKey = QStringLiteral("C002_混在");
const QString kRenamed = QStringLiteral("C002_混在 (from office PC)");

// A history folder to write: its number, folder name, the name its
// MeasData.csv holds, and the measurement fixtures it holds.
struct HistoryFolder {
    int number;
    QString folderName;
    QString name;
    QStringList measurements;
};

// East, North and South, each with measurements of its own, in folders 1, 5
// and 9.
const QList<HistoryFolder> kGaps = {
    {1, "East", "East", {"240503_101500_0001-01-01.csv"}},
    {5,
     "North",
     "North",
     {"240503_102000_0002-02-01.csv", "240503_103000_0003-01-02.csv", "240504_080000_0005-02-02.csv"}},
    {9, "South", "South", {"240504_090000_0006-01-03.csv", "240504_100000_0007-01-04.csv"}},
};

class HandChangedFolder : public SpelledDataFolder {
  public:
    explicit HandChangedFolder(Spelling s, const QList<HistoryFolder>& histories = kGaps)
        : SpelledDataFolder(s)
    {
        put("USER_DATA/" + kKey + "/UserData.csv",
            AnsiCodec::joinLines(
                {kCode, "混在", "コンザイ", "丘の上", "", "", "03-1111", "", "", "2024/04/01", "memo"}));
        put("USER_DATA/" + kKey + "/MakerData.csv", AnsiCodec::joinLines({"8"}));
        for (const HistoryFolder& h : histories)
            putHistory(kKey, {QString::number(h.number) + u'_' + h.folderName, h.name, "memo " + h.name,
                              h.measurements});
        Load();
        TakeMessages();
    }

    QString customer() const { return Folder(kKey); }
    QString history(int number, const QString& folderName) const
    {
        return customer() + u'/' + QString::number(number) + u'_' + folderName;
    }
    // The customer's folders in USER_DATA, by their bytes on disk.
    QList<QByteArray> customerFolders() const
    {
        QList<QByteArray> out;
        for (auto [path, bytes] : tree().asKeyValueRange())
            if (bytes == "<folder>" && !path.contains('/'))
                out << path;
        return out;
    }
};

class FoldersChangedByHand : public ::testing::TestWithParam<Spelling> {};

} // namespace

TEST_P(FoldersChangedByHand, ACustomerFolderRenamedWhileShownIsNamedOnceAndNothingIsWritten)
{
    HandChangedFolder t(GetParam());
    t.ClickCustomer(kCode);
    ASSERT_EQ(Global::LoadedCustomerKey, kKey);
    ASSERT_FALSE(qobject_cast<QLabel*>(t.Ctl("ImgPic", 0))->pixmap().isNull());
    t.TakeMessages();

    t.rename(kKey, kRenamed);
    const auto before = t.tree();
    const QString gone = "|ERROR No:76 Path not found: " + t.customer();

    const struct {
        const char* what;
        std::function<void()> act;
        QStringList boxes; // every box, in order
    } cases[] = {
        {"Save",
         [&] {
             t.Type("TxtIn", 6, "03-9999");
             t.Click("CmdBtn", 0);
         },
         {"CmdBtn0_Click" + gone}},
        {"a page turn that saves",
         [&] {
             t.Type("TxtIn", 6, "03-9999");
             t.Dialogs().answer(vbYes);
             t.Click("CmdScl", 1);
         },
         {AppTitle + "|" + Ui(578), "CmdBtn0_Click" + gone}},
        {"a history picture", [&] { t.Click("CmdPicReg", 0); }, {"CmdPicReg_Click" + gone}},
        {"picture removal", [&] { t.Trigger("MnuPicDelete"); }, {"MnuPicDelete_Click" + gone}},
        {"Delete History", [&] { t.Click("CmdDelete"); }, {"CmdDelete_Click" + gone}},
        {"the array configuration's Save", [&] { SaveRefusedInArrayWindow(t); }, {"CmdBtn0_Click" + gone}},
        {"Documents Folder", [&] { t.Click("CmdBtn", 11); }, {"CmdBtn_Click" + gone}},
        {"the measurement-data tab", [&] { t.goTo(1); }, {"SSTab_Click" + gone}},
        {"the instrument-data tab", [&] { t.goTo(2); }, {"SSTab_Click" + gone}},
        {"Delete Customer", [&] { t.Click("CmdBtn", 1); }, {"CmdBtn_Click" + gone}},
        {"a new code",
         [&] {
             t.Type("TxtIn", 0, "C003");
             t.Click("CmdBtn", 0);
         },
         {"CmdBtn0_Click" + gone}},
        // The customer folder is named, not the picture inside it.
        {"pages turned to a history with a picture", [&] { t.turnTo(5); }, {"MeasDataPageChange" + gone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(Boxes(t.Dialogs()), c.boxes);
        t.Dialogs().log.clear();
        EXPECT_EQ(t.tree(), before) << "every file byte for byte, and no new folder";
        EXPECT_TRUE(t.opened.isEmpty());
        EXPECT_EQ(t.Tabs().currentIndex(), 0);
        EXPECT_EQ(Global::LoadedCustomerKey, kKey);
        EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0].section(u'/', -1), "site.jpg");
        Global::TabModified[0] = false;
    }

    // Renamed back: the customer is saved into its own folder, as it is
    // spelled on disk.
    t.rename(kRenamed, kKey);
    t.Type("TxtIn", 0, kCode);
    t.Type("TxtIn", 6, "03-9999");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(t.customerFolders(), QList<QByteArray>{t.spelled(kKey)});
    EXPECT_EQ(LineOf(t.customer() + "/UserData.csv", 6), "03-9999");
}

TEST_P(FoldersChangedByHand, EveryNumberedHistoryIsReachedWhateverTheGaps)
{
    HandChangedFolder t(GetParam());
    t.ClickCustomer(kCode);
    EXPECT_EQ(t.Text("LblTotalPage"), "3");

    // Every page to the empty one after the highest number, and no further.
    QStringList pages{t.Text("TxtIn", 11)};
    for (int page = 2; page <= 10; ++page) {
        t.Click("CmdScl", 1);
        pages << t.Text("TxtIn", 11);
    }
    EXPECT_EQ(pages, (QStringList{"East", "", "", "", "North", "", "", "", "South", ""}));
    t.Click("CmdScl", 1);
    EXPECT_EQ(t.Text("LblPage"), "10");
    t.turnTo(5);
    EXPECT_EQ(t.Text("TxtIn", 12), "memo North");

    // The measurement-data tab: each history with its own measurements; the
    // gaps are entries that cannot be chosen.
    t.goTo(1);
    ASSERT_EQ(t.Tabs().currentIndex(), 1);
    EXPECT_EQ(Global::MeasHistoryFolder, t.history(5, "North"));
    EXPECT_EQ(LoadedFiles(), kGaps[1].measurements);
    QComboBox& histories = t.combo("CmbHistorySel", 0);
    ASSERT_EQ(histories.count(), 9);
    const auto* model = qobject_cast<QStandardItemModel*>(histories.model());
    for (int j = 0; j < histories.count(); ++j)
        EXPECT_EQ(model->item(j)->isEnabled(), j == 0 || j == 4 || j == 8) << j;
    for (int k : {0, 2}) {
        const HistoryFolder& h = kGaps[k];
        histories.setCurrentIndex(h.number - 1);
        EXPECT_EQ(histories.currentText(), h.name);
        EXPECT_EQ(Global::MeasHistoryFolder, t.history(h.number, h.folderName));
        EXPECT_EQ(LoadedFiles(), h.measurements);
    }

    // The instrument-data tab offers the history of the page shown.
    t.goTo(0);
    t.turnTo(9);
    t.goTo(2);
    ASSERT_EQ(t.Tabs().currentIndex(), 2);
    EXPECT_EQ(t.combo("CmbHistorySel", 1).count(), 9);
    EXPECT_EQ(t.combo("CmbHistorySel", 1).currentText(), "South");
    EXPECT_EQ(ChosenHistoryFolder(1), t.history(9, "South"));
    EXPECT_TRUE(t.TakeMessages().isEmpty());

    // A read-out measurement moved into South comes back on South's page.
    const QString forward = t.w.env.dataFolder() + QStringLiteral("/FORWARD_DATA");
    QDir().mkpath(forward);
    MeasRecord readOut =
        ReadOut(QStringLiteral("0012-03-01"), QStringLiteral("24/05/03"), QStringLiteral("10:15:00"), "250");
    WriteReadOutMeasFile(forward, readOut, 1184);
    t.goTo(0);
    t.turnTo(9);
    t.goTo(2);
    ASSERT_EQ(t.combo("CmbHistorySel", 1).currentText(), "South");
    MeasTabsEnv::tick(*t.w.form->MfgForwardList, {1});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
    EXPECT_EQ(t.Tabs().currentIndex(), 0);
    EXPECT_EQ(t.Text("LblPage"), "9");
    EXPECT_EQ(t.Text("TxtIn", 11), "South");
    EXPECT_EQ(KindOf(t.history(9, "South") + "/240503_101500_0012-03-01.csv"), DiskKind::File);
    t.TakeMessages();

    // A new history on the page after the last goes into folder 10; one
    // typed on a page of a gap into that page's folder.
    t.goTo(0);
    t.turnTo(10);
    t.Type("TxtIn", 11, "West");
    t.Click("CmdBtn", 0);
    t.turnTo(3);
    t.Type("TxtIn", 11, "Shed");
    t.Click("CmdBtn", 0);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(KindOf(t.history(10, "West") + "/MeasData.csv"), DiskKind::File);
    EXPECT_EQ(KindOf(t.history(3, "Shed") + "/MeasData.csv"), DiskKind::File);
    EXPECT_EQ(t.Text("LblTotalPage"), "5");
    EXPECT_EQ(t.Text("TxtIn", 11), "Shed");
    t.turnTo(11);
    EXPECT_EQ(t.Text("TxtIn", 11), "");
}

TEST_P(FoldersChangedByHand, AHistoryCopiedInUnderAnotherNumberIsReachedAndItsNameTwiceIsNamed)
{
    // 5_North is a copy of 1_East, holding its name.
    QList<HistoryFolder> copied = kGaps;
    copied[1].name = "East";
    copied[1].measurements = kGaps[0].measurements;
    HandChangedFolder t(GetParam(), copied);
    t.ClickCustomer(kCode);
    t.turnTo(5);
    EXPECT_EQ(t.Text("TxtIn", 11), "East");
    t.goTo(1);
    EXPECT_EQ(t.combo("CmbHistorySel", 0).currentIndex(), 4);
    EXPECT_EQ(Global::MeasHistoryFolder, t.history(5, "North"));
    EXPECT_EQ(LoadedFiles(), kGaps[0].measurements);
    t.goTo(0);

    // A new history typed on the page after the last: the refusal names the
    // two folders of one name, and nothing is written.
    const auto before = t.tree();
    t.turnTo(10);
    t.Type("TxtIn", 11, "West");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(559) + "\r\n\r\n1_East\r\n5_North"});
    EXPECT_EQ(t.tree(), before);

    // The copy renamed on its page, both are saved.
    t.Dialogs().answer(vbNo); // the page turn's save question
    t.turnTo(5);
    t.Type("TxtIn", 11, "North");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(578)});
    EXPECT_EQ(LineOf(t.history(5, "North") + "/MeasData.csv", 0), "North");
    EXPECT_EQ(KindOf(t.history(10, "West") + "/MeasData.csv"), DiskKind::File);
}

INSTANTIATE_TEST_SUITE_P(Spellings, FoldersChangedByHand,
                         ::testing::Values(Spelling::Utf8, Spelling::CodePage932), SpellingName);
