// The measurement-data tab reaches each construction history by its own
// folder, as the customer tab's page shows it: two histories of one name
// (folders copied or assembled by hand), a gap in the numbering, and a
// history whose folder was moved away while it was shown.
#include "app/MeasTabsEnv.h"
#include "MeasTabTestSupport.h"

#include "app/DataControl.h"
#include "app/MeasEditBox.h"
#include "instrument/DataControl.h"
#include "measview/MeasViewTab.h"
#include "report/ReportContents.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

using namespace MeasTabsTest;

namespace {

// Customer S001 Sato with the histories `histories`.
CustomerOnDisk Sato(QList<HistorySpec> histories)
{
    CustomerOnDisk c{"S001", "Sato", "sato", "Barn", "300-0001", "Mito", "029-1", "2024/04/01", {}, "8"};
    c.histories = std::move(histories);
    return c;
}

// A history measurement numbered `number`, measured on `date` at `time`,
// written into `folder`; its file's name.
QString Measurement(const QString& folder, const char* number, const char* date, const char* time,
                    const char* pm = "200")
{
    MeasRecord r = ReadOut(QLatin1String(number), QLatin1String(date), QLatin1String(time), QLatin1String(pm));
    return QFileInfo(WriteMeasFile(folder, r, {MeasFileVariant::History})).fileName();
}

// Every file below `folder` with its bytes, by its path below it.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), Bytes(path));
    }
    return out;
}

QStringList FileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

QStringList LoadedFiles()
{
    return FileNames(QStringList(Global::MeasFilePaths.begin(), Global::MeasFilePaths.begin() + Global::MeasFileCount));
}

QString PathNotFound(const QString& title, const QString& folder)
{
    return title + QStringLiteral("|ERROR No:76 Path not found: ") + folder;
}

} // namespace

TEST(HistoryFolders, TwoHistoriesOfOneNameAreEachListedReportedAndDeletedFromTheirOwnFolder)
{
    MeasTabsEnv t;
    t.Write(Sato({{1, "East", "2024/04/01", "east one", {}},
                  {2, "West", "2024/04/02", "", {}},
                  {3, "East", "2024/04/03", "east three", {}}}));
    UserListIni(true);
    const QString customer = t.Folder(QStringLiteral("S001_Sato"));
    const QString first = customer + QStringLiteral("/1_East");
    const QString third = customer + QStringLiteral("/3_East");
    const QString firstFile = Measurement(first, "0010-01-01", "24/05/01", "09:00:00");
    const QString a = Measurement(third, "0011-01-01", "24/05/02", "10:00:00");
    const QString b = Measurement(third, "0012-01-01", "24/05/02", "11:00:00");
    const auto firstBefore = Tree(first);

    // Page 3 of the customer tab, then the measurement-data tab.
    t.choose(QStringLiteral("S001"), 2);
    ASSERT_EQ(t.Text("TxtIn", 11), QStringLiteral("East"));
    t.goTo(1);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    ASSERT_EQ(t.Tabs().currentIndex(), 1);
    EXPECT_EQ(t.combo("CmbHistorySel", 0).currentIndex(), 2);
    EXPECT_EQ(Global::MeasHistoryFolder, third);
    EXPECT_EQ(LoadedFiles(), QStringList({a, b}));

    // The report's header is that history's.
    const ReportHeader header = ReportHeaderOf(ReportHistoryIndex());
    EXPECT_EQ(header.historyName, QStringLiteral("East"));
    EXPECT_EQ(header.measDate, QStringLiteral("2024/04/03"));
    EXPECT_EQ(header.memo, QStringLiteral("east three"));

    // Ticks, totals and the deletion act on its folder alone.
    MeasTabsEnv::tick(t.measList(), {2});
    EXPECT_EQ(Bytes(third + QStringLiteral("/CheckMemory.csv")), QByteArray("False\r\nTrue\r\nFalse\r\n"));
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList({Ui(UiDeleteTickedMeasQuestion), Ui(UiDataDeleted)}));
    EXPECT_EQ(t.filesIn(third).filter(QStringLiteral(".csv")).filter(QStringLiteral("_00")), QStringList{b});
    EXPECT_EQ(LoadedFiles(), QStringList{b});
    EXPECT_EQ(Tree(first), firstBefore);

    // The first entry of the same name lists the first folder.
    t.combo("CmbHistorySel", 0).setCurrentIndex(0);
    EXPECT_EQ(Global::MeasHistoryFolder, first);
    EXPECT_EQ(LoadedFiles(), QStringList{firstFile});
    EXPECT_EQ(ReportHeaderOf(ReportHistoryIndex()).memo, QStringLiteral("east one"));
    EXPECT_TRUE(t.TakeMessages().isEmpty());
}

TEST(HistoryFolders, AHistoryAfterAGapInTheNumberingIsListedOnBothTabs)
{
    MeasTabsEnv t;
    t.Write(Sato({{1, "East", "2024/04/01", "", {}}, {3, "North", "2024/04/03", "north memo", {}}}));
    UserListIni(true);
    const QString north = t.Folder(QStringLiteral("S001_Sato")) + QStringLiteral("/3_North");
    const QString file = Measurement(north, "0020-01-01", "24/05/03", "08:00:00");

    t.choose(QStringLiteral("S001"), 2);
    ASSERT_EQ(t.Text("TxtIn", 11), QStringLiteral("North"));
    t.goTo(1);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    ASSERT_EQ(t.Tabs().currentIndex(), 1);
    EXPECT_EQ(Global::MeasHistoryFolder, north);
    EXPECT_EQ(LoadedFiles(), QStringList{file});
    EXPECT_EQ(ReportHeaderOf(ReportHistoryIndex()).memo, QStringLiteral("north memo"));

    // The page of the gap is an entry without a name that cannot be chosen.
    QComboBox& histories = t.combo("CmbHistorySel", 0);
    ASSERT_EQ(histories.count(), 3);
    EXPECT_TRUE(histories.itemText(1).isEmpty());
    const auto* model = qobject_cast<QStandardItemModel*>(histories.model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(1)->isEnabled());
    EXPECT_TRUE(model->item(2)->isEnabled());

    // The instrument-data tab offers it as the destination of that page.
    t.goTo(0);
    t.choose(QStringLiteral("S001"), 2);
    t.goTo(2);
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(t.combo("CmbHistorySel", 1).currentText(), QStringLiteral("North"));
    EXPECT_EQ(ChosenHistoryFolder(1), north);
}

TEST(HistoryFolders, AShownHistoryWhoseFolderWentAwayIsNamedAndNothingChanges)
{
    MeasTabsEnv t;
    const QString west = t.history(QStringLiteral("2_West"));
    Measurement(west, "0020-01-01", "24/05/03", "09:00:00");
    Measurement(west, "0021-01-01", "24/05/03", "10:00:00");
    Measurement(west, "0022-01-01", "24/05/03", "11:00:00");
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    ASSERT_EQ(Global::MeasFileCount, 3);
    MeasTabsEnv::tick(t.measList(), {3});
    t.TakeMessages();
    const std::vector<std::uint8_t> ticks = Global::DisplayTick;
    const MeasRecord total = Global::MeasViewRecords[0];

    // Moved away in a file manager while the list shows it.
    const QString moved = t.Folder(QStringLiteral("K001_Kimura")) + QStringLiteral("/../West moved");
    ASSERT_TRUE(QDir().rename(west, moved));
    const auto before = Tree(moved);
    const auto unchanged = [&] {
        EXPECT_EQ(Global::DisplayTick, ticks);
        EXPECT_EQ(GridTickedRows(&t.measList()), QList<int>{3});
        EXPECT_EQ(Global::MeasViewRecords[0], total);
        EXPECT_EQ(Global::MeasFileCount, 3);
        EXPECT_EQ(Tree(moved), before);
        EXPECT_FALSE(QFileInfo::exists(west));
    };

    {
        SCOPED_TRACE("a tick");
        t.measList().setTick(2, true);
        EXPECT_EQ(Boxes(t.Dialogs()), QStringList{PathNotFound(QStringLiteral("ChkDspSel_Click"), west)});
        t.Dialogs().log.clear();
        unchanged();
    }
    {
        SCOPED_TRACE("all");
        t.Click(QStringLiteral("CmdDspAll"));
        EXPECT_EQ(Boxes(t.Dialogs()), QStringList{PathNotFound(QStringLiteral("CmdDspAll_Click"), west)});
        t.Dialogs().log.clear();
        unchanged();
    }
    {
        SCOPED_TRACE("Delete Ticked Data: not even asked");
        t.Click("CmdDataControl", 0);
        EXPECT_EQ(Boxes(t.Dialogs()), QStringList{PathNotFound(QStringLiteral("CmdDataControl_Click"), west)});
        t.Dialogs().log.clear();
        unchanged();
    }
    {
        SCOPED_TRACE("an in-place edit");
        Global::CurMeasRow = 1;
        Global::EditColMeas = 5;
        auto* box = qobject_cast<QLineEdit*>(t.Ctl("TxtPoinrIn", 0));
        box->setText(QStringLiteral("South"));
        box->show();
        int key = 13;
        TxtPoinrIn_KeyPress(0, key);
        EXPECT_EQ(Boxes(t.Dialogs()), QStringList{PathNotFound(QStringLiteral("TxtPoinrIn_KeyPress"), west)});
        t.Dialogs().log.clear();
        EXPECT_TRUE(Global::MeasRawRecords[1].F[MeasRecord::Position].isEmpty());
        unchanged();
    }
}
