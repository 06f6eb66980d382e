// Two copies of the program on one shared data folder, both listing history
// 1 of customer C002 (measurements 0004, 0002 and 0008 ticked, 675.25
// stored): the window here, and a second one acting through the same
// handlers. Once the other copy has renamed a ticked measurement (an
// in-place time edit), a command here that writes ticks and totals from
// its list would drop that tick: the list is shown again, with the tick,
// and a box says the history changed outside this window; nothing else
// is done, and the command done again counts every tick.
#include "MeasTabWindow.h"
#include "SecondMeasTab.h"

#include "app/DataControl.h"
#include "instrument/DataControl.h"

#include <functional>

namespace {

const QString M0002 = QStringLiteral("240503_102000_0002-02-01.csv");
const QString M0003 = QStringLiteral("240503_103000_0003-01-02.csv");
const QString M0004 = QStringLiteral("240502_090000_0004-03-01.csv");
const QString M0005 = QStringLiteral("240504_080000_0005-02-02.csv");
const QString M0008 = QStringLiteral("240504_110000_0008-11-01.csv");
// Their names once the other copy has edited their times.
const QString M0002At1025 = QStringLiteral("240503_102500_0002-02-01.csv");
const QString M0008At1130 = QStringLiteral("240504_113000_0008-11-01.csv");

// The box that says the list was shown again, naming the ticked files it
// did not show.
QString ListedAgainBox(const QStringList& files)
{
    return QStringLiteral("Heliodex|") + Global::UiText.value(UiHistoryListedAgain) +
           QStringLiteral("\r\n\r\n") + files.join(QStringLiteral("\r\n"));
}

// What MeasData.csv of `folder` stores in its lines 3 to 5.
QByteArray StoredTotals(const QString& folder)
{
    return TotalLinesOf(FileBytes(folder + QStringLiteral("/MeasData.csv")));
}

QByteArray StoredPm(const QString& folder)
{
    return AnsiCodec::splitLineBytes(StoredTotals(folder)).value(0);
}

// The measurement files of `folder`, each with its bytes.
QMap<QString, QByteArray> MeasFiles(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& path : HistoryMeasFiles(folder))
        out.insert(PathFileName(path), FileBytes(path));
    return out;
}

// The list's row of measurement file `name`.
int RowOf(const QString& name)
{
    for (int r = 1; r <= Global::MeasFileCount; ++r)
        if (PathFileName(Global::MeasFilePaths[std::size_t(r) - 1]) == name)
            return r + 1;
    ADD_FAILURE() << "not listed: " << name.toStdString();
    return -1;
}

// This window and the other copy's, both listing history 1 of C002.
struct BothListing : MeasTabWindow {
    SecondMeasTab other{*grid()};
    QString h;

    BothListing()
    {
        open(1);
        h = historyFolder(1);
        other.as([] { CmbHistorySel_Click(0); });
        dialogs().log.clear();
    }
};

} // namespace

TEST(OtherCopyTicks, ACommandOnAListMissingATickedFileTheOtherCopyRenamedShowsTheListAgainFirst)
{
    const QStringList all{M0004,
                          QStringLiteral("240503_101500_0001-01-01.csv"),
                          M0002At1025,
                          M0003,
                          M0005,
                          QStringLiteral("240504_090000_0006-01-03.csv"),
                          QStringLiteral("240504_100000_0007-01-04.csv"),
                          M0008};
    const struct {
        const char* what;
        QString edited, renamed, time;             // the other copy's time edit
        std::function<void(BothListing&)> command; // here
        int view;                                  // the result view shown after it
        bool again;                                // done again on the list shown again:
        QStringList tickedAfter;                   // the files ticked then
        const char* pmAfter;                       // and the Pm stored, where known
    } cases[] = {
        {"a tick (clicked)",
         M0002,
         M0002At1025,
         QStringLiteral("10:25:00"),
         [](BothListing& t) { t.clickTick(RowOf(M0005)); },
         0,
         true,
         {M0004, M0002At1025, M0005, M0008},
         "SEL_OK,935.25"},
        {"a time edit",
         M0002,
         M0002At1025,
         QStringLiteral("10:25:00"),
         [](BothListing&) { EditMeasurementInPlace(RowOf(M0005) - 1, 1, QStringLiteral("08:30:00")); },
         0,
         true,
         {M0004, M0002At1025, M0008},
         "SEL_OK,675.25"},
        {"a tick after a rename of another",
         M0008,
         M0008At1130,
         QStringLiteral("11:30:00"),
         [](BothListing& t) { t.grid()->setTick(RowOf(M0003), true); },
         0,
         true,
         {M0004, M0002, M0003, M0008At1130},
         "SEL_OK,825.25"},
        {"an untick",
         M0002,
         M0002At1025,
         QStringLiteral("10:25:00"),
         [](BothListing& t) { t.grid()->setTick(RowOf(M0004), false); },
         0,
         true,
         {M0002At1025, M0008},
         nullptr},
        {"the all button", M0002, M0002At1025, QStringLiteral("10:25:00"),
         [](BothListing&) { CmdDspAll_Click(); }, 0, true, all, nullptr},
        {"a switch to the Pm-corrected view",
         M0002,
         M0002At1025,
         QStringLiteral("10:25:00"),
         [](BothListing& t) { t.form->SSTab3->setCurrentIndex(1); },
         1,
         false,
         {},
         nullptr},
        {"Delete Ticked Data",
         M0002,
         M0002At1025,
         QStringLiteral("10:25:00"),
         [](BothListing&) { CmdDataControl_Click(0); },
         0,
         false,
         {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BothListing t;
        const QString& h = t.h;
        ASSERT_EQ(TickedInList(), QStringList({M0004, M0002, M0008}));
        ASSERT_EQ(StoredPm(h), "SEL_OK,675.25");

        t.other.as([&] { EditMeasurementInPlace(RowOf(c.edited) - 1, 1, c.time); });
        ASSERT_TRUE(QFile::exists(h + u'/' + c.renamed));
        const QMap<QString, QByteArray> files = MeasFiles(h);
        const QByteArray totals = StoredTotals(h);
        const QStringList ticked = TickedOnDisk(h);
        t.dialogs().log.clear();

        c.command(t);
        EXPECT_EQ(t.boxes(), QStringList{ListedAgainBox({h + u'/' + c.renamed})});
        // The list as a choice of the history shows it, in the view the
        // user chose, every tick on its file; nothing written but the totals
        // of that view (the view switch stores them).
        QStringList shown = TickedInList();
        shown.sort();
        EXPECT_EQ(shown, ticked);
        EXPECT_GT(RowOf(c.renamed), 0);
        EXPECT_EQ(t.form->SSTab3->currentIndex(), c.view);
        EXPECT_EQ(MeasFiles(h), files);
        EXPECT_EQ(TickedOnDisk(h), ticked);
        EXPECT_EQ(totals, TotalsOfTickedFiles(h));
        EXPECT_EQ(StoredTotals(h), TotalLinesOf(MeasDataWithTotals({}, Global::MeasViewRecords[0])));
        if (c.view == 0) {
            EXPECT_EQ(StoredTotals(h), totals);
        }

        // Done again on the list as it now is: every other tick stays.
        if (!c.again)
            continue;
        t.dialogs().log.clear();
        c.command(t);
        EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
        QStringList after = c.tickedAfter;
        after.sort();
        EXPECT_EQ(TickedOnDisk(h), after);
        if (c.pmAfter) {
            EXPECT_EQ(StoredPm(h), c.pmAfter);
        }
        EXPECT_EQ(StoredTotals(h), TotalsOfTickedFiles(h));
    }
}

// Nothing changed outside, or only ticks on files both windows list: a tick
// here is written at once, and keeps the other copy's.
TEST(OtherCopyTicks, WithNoFileChangedOutsideATickIsWrittenAtOnce)
{
    BothListing t;
    const QString& h = t.h;
    t.grid()->setTick(RowOf(M0005), true);
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(TickedOnDisk(h), QStringList({M0004, M0002, M0005, M0008}));
    EXPECT_EQ(StoredPm(h), "SEL_OK,935.25");

    // The other copy unticks 0004 and ticks 0003 on its list, made before
    // the tick here; then 0005 is unticked here.
    t.other.as([&] {
        t.other.list().setTick(RowOf(M0004), false);
        t.other.list().setTick(RowOf(M0003), true);
    });
    t.grid()->setTick(RowOf(M0005), false);
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(TickedInList(), QStringList({M0002, M0003, M0008}));
    EXPECT_EQ(TickedOnDisk(h), QStringList({M0002, M0003, M0008}));
    EXPECT_EQ(StoredTotals(h), TotalsOfTickedFiles(h));
}

// The other copy takes the tick off 0002, which this window still shows
// ticked; an edit here renames 0002's file: its row takes the tick as the
// other copy left it, and the edit does not put the tick back.
TEST(OtherCopyTicks, AnEditHereDoesNotTickAgainWhatTheOtherCopyUnticked)
{
    BothListing t;
    const QString& h = t.h;
    t.other.as([&] { t.other.list().setTick(RowOf(M0002), false); });
    ASSERT_EQ(TickedInList(), QStringList({M0004, M0002, M0008}));

    EditMeasurementInPlace(RowOf(M0002) - 1, 1, QStringLiteral("10:25:00"));
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(TickedInList(), QStringList({M0004, M0008}));
    EXPECT_EQ(TickedOnDisk(h), QStringList({M0004, M0008}));
    EXPECT_EQ(StoredPm(h), "SEL_OK,435.00");
    EXPECT_EQ(StoredTotals(h), TotalsOfTickedFiles(h));
}

// The other copy renames a ticked measurement while this window asks
// whether to delete the ticked ones: answered Yes, the list is shown again
// with it, and nothing is deleted.
TEST(OtherCopyTicks, ATickedFileRenamedWhileTheDeleteQuestionIsShownStopsTheDeletion)
{
    BothListing t;
    t.dialogs().whileNextMessageShown = [&] {
        t.other.as([] { EditMeasurementInPlace(RowOf(M0002) - 1, 1, QStringLiteral("10:25:00")); });
    };
    t.dialogs().answer(vbYes);
    CmdDataControl_Click(0);
    EXPECT_EQ(t.boxes(),
              QStringList({QStringLiteral("Heliodex|") + Global::UiText.value(UiDeleteTickedMeasQuestion),
                           ListedAgainBox({t.h + u'/' + M0002At1025})}));
    EXPECT_EQ(HistoryMeasFiles(t.h).size(), 8);
    EXPECT_EQ(TickedOnDisk(t.h), QStringList({M0004, M0002At1025, M0008}));
    QStringList shown = TickedInList();
    shown.sort();
    EXPECT_EQ(shown, QStringList({M0004, M0002At1025, M0008}));
}
