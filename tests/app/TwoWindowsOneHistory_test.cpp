// Two copies of the program on one shared data folder, both on history
// West of customer K001: the main window here, and a second one acting
// through the same handlers (measview/SecondMeasTab.h). Whatever either
// does, every tick a user put on and did not take off stays on its file,
// and MeasData.csv stores the totals of the ticked files; a window whose
// list leaves out a file the other ticked shows its list again, and says
// so, before it writes anything.
#include "MeasTabsEnv.h"
#include "measview/SecondMeasTab.h"

#include "app/DataControl.h"
#include "instrument/DataControl.h"
#include "instrument/ForwardTab.h"
#include "platform/PathText.h"

#include <QRandomGenerator>
#include <QSet>

#include <array>
#include <functional>

using namespace MeasTabsTest;

namespace {

const QString West = QStringLiteral("2_West");

// The second window's tab, and the main window's shown as the tab switch
// enters it: both list West.
struct TwoWindows : MeasTabsEnv {
    QString west = history(West);
    SecondMeasTab other{measList()};

    explicit TwoWindows(std::initializer_list<std::tuple<int, const char*, const char*>> measurements)
    {
        WriteHistoryMeasurements(west, measurements, [](int n) { return QString::number(100 + 10 * n); });
        // No read-out waits but what a test moves.
        QDir(forward()).removeRecursively();
        QDir().mkpath(forward());
        choose(QStringLiteral("K001"), 1);
        goTo(1);
        other.as([] { CmbHistorySel_Click(0); });
        TakeMessages();
    }

    // Runs `act` in window `w` (0 this one, 1 the other) with its list.
    void in(int w, const std::function<void(FlexGrid&)>& act)
    {
        if (w == 0)
            act(measList());
        else
            other.as([&] { act(other.list()); });
    }

    // Read-out measurements `numbers` (measured on 24/05/06 at 09:nn:00)
    // moved into West in window `w` on the instrument-data tab, which then
    // shows the customer tab; the window goes back to its measurement-data
    // tab, which lists West again, unless `back` is false.
    void moveIn(int w, const QList<int>& numbers, bool back = true)
    {
        const QStringList names = writeReadOutsNumbered(numbers);
        in(w, [&](FlexGrid&) {
            tickReadOuts(names);
            Dialogs().answer(vbYes);
            Click("CmdDataControl", 5);
            if (back)
                goTo(1);
        });
    }
};

// The file name of read-out `n` moved in by TwoWindows::moveIn.
QString MovedName(int n)
{
    return QStringLiteral("240506_09%1").arg(n % 60, 2, 10, QLatin1Char('0')) +
           QStringLiteral("00_%1-01-01.csv").arg(n, 4, 10, QLatin1Char('0'));
}

// The list row of measurement file `name` in the list shown.
int RowOf(const QString& name)
{
    for (int r = 1; r <= Global::MeasFileCount; ++r)
        if (PathFileName(Global::MeasFilePaths[std::size_t(r) - 1]) == name)
            return r + 1;
    return -1;
}

QString ListedAgainBox(const QStringList& paths)
{
    return QStringLiteral("Heliodex|") + Ui(UiHistoryListedAgain) + QStringLiteral("\r\n\r\n") +
           paths.join(QStringLiteral("\r\n"));
}

QByteArray StoredTotals(const QString& folder)
{
    return TotalLinesOf(Bytes(folder + QStringLiteral("/MeasData.csv")));
}

} // namespace

// B moves read-outs 0012 and 0013 into West and ticks them; A, whose list
// was made before the move, ticks 0022: its list is shown again with them,
// nothing is written, and A's tick done again counts all four.
TEST(TwoWindowsOneHistory, ATickOnAListMadeBeforeTheOtherCopyMovedInAndTickedShowsTheListAgain)
{
    TwoWindows t({{20, "03", "09:00:00"}, {21, "03", "10:00:00"}, {22, "03", "11:00:00"}});
    t.in(0,
         [](FlexGrid& list) { list.setTick(RowOf(QStringLiteral("240503_090000_0020-01-01.csv")), true); });
    t.moveIn(1, {12, 13});
    const QStringList moved{MovedName(12), MovedName(13)};
    t.in(1, [&](FlexGrid& list) {
        for (const QString& name : moved)
            list.setTick(RowOf(name), true);
    });
    ASSERT_EQ(TickedOnDisk(t.west),
              QStringList({QStringLiteral("240503_090000_0020-01-01.csv"), moved[0], moved[1]}));
    const QByteArray totals = StoredTotals(t.west);
    ASSERT_EQ(AnsiCodec::splitLineBytes(totals).value(0), "SEL_OK,325.00"); // 300 + 12 + 13
    t.TakeMessages();
    t.Dialogs().log.clear();

    const QString third = QStringLiteral("240503_110000_0022-01-01.csv");
    t.in(0, [&](FlexGrid& list) { list.setTick(RowOf(third), true); });
    EXPECT_EQ(Boxes(t.Dialogs()),
              QStringList{ListedAgainBox({t.west + u'/' + moved[0], t.west + u'/' + moved[1]})});
    EXPECT_EQ(TickedInList(),
              QStringList({QStringLiteral("240503_090000_0020-01-01.csv"), moved[0], moved[1]}));
    EXPECT_EQ(StoredTotals(t.west), totals);

    t.Dialogs().log.clear();
    t.in(0, [&](FlexGrid& list) { list.setTick(RowOf(third), true); });
    EXPECT_TRUE(Boxes(t.Dialogs()).isEmpty());
    EXPECT_EQ(TickedOnDisk(t.west),
              QStringList({QStringLiteral("240503_090000_0020-01-01.csv"), third, moved[0], moved[1]}));
    EXPECT_EQ(AnsiCodec::splitLineBytes(StoredTotals(t.west)).value(0), "SEL_OK,645.00");
    EXPECT_EQ(StoredTotals(t.west), TotalsOfTickedFiles(t.west));
    // The other copy's window, whose list shows every ticked file, ticks on
    // as it is, and keeps the tick made here.
    const QString second = QStringLiteral("240503_100000_0021-01-01.csv");
    t.Dialogs().log.clear();
    t.in(1, [&](FlexGrid& list) { list.setTick(RowOf(second), true); });
    EXPECT_TRUE(Boxes(t.Dialogs()).isEmpty());
    EXPECT_EQ(TickedOnDisk(t.west), QStringList({QStringLiteral("240503_090000_0020-01-01.csv"), second,
                                                 third, moved[0], moved[1]}));
    EXPECT_EQ(StoredTotals(t.west), TotalsOfTickedFiles(t.west));
}

// A move into a history with ticked measurements leaves them ticked, and
// their totals stored; Delete Ticked Data of every measurement leaves no
// totals.
TEST(TwoWindowsOneHistory, AMoveKeepsTheTotalsOfTheTickedAndDeletingAllLeavesNone)
{
    TwoWindows t({{20, "03", "09:00:00"}, {21, "03", "10:00:00"}});
    const QString measData = t.west + QStringLiteral("/MeasData.csv");
    t.in(0,
         [](FlexGrid& list) { list.setTick(RowOf(QStringLiteral("240503_090000_0020-01-01.csv")), true); });
    const QByteArray totals = StoredTotals(t.west);
    ASSERT_EQ(AnsiCodec::splitLineBytes(totals).value(0), "SEL_OK,300.00");

    // The customer tab, which the move shows, shows them too.
    t.moveIn(0, {12}, false);
    EXPECT_EQ(AnsiCodec::splitLineBytes(Bytes(measData)).value(1), "24/05/06");
    EXPECT_EQ(StoredTotals(t.west), totals);
    EXPECT_TRUE(StoredTotalsBelongToTicks(t.west, Bytes(measData)));
    EXPECT_EQ(t.Text(QStringLiteral("LblMeasDataPm")), QStringLiteral("300.00"));
    EXPECT_EQ(TickedOnDisk(t.west), QStringList{QStringLiteral("240503_090000_0020-01-01.csv")});

    t.goTo(1);
    t.in(0, [](FlexGrid&) { CmdDspAll_Click(); });
    t.Dialogs().answer(vbYes);
    t.in(0, [](FlexGrid&) { CmdDataControl_Click(0); });
    EXPECT_TRUE(HistoryMeasFiles(t.west).isEmpty());
    EXPECT_EQ(StoredTotals(t.west), QByteArray("\r\n\r\n\r\n"));
    EXPECT_TRUE(StoredTotalsBelongToTicks(t.west, Bytes(measData)));
}

namespace {

// What the users did, as the test plays it: the measurement files of West,
// those someone ticked and nobody unticked since (and the total row), and
// of each window the files its list shows, in its order, and those it shows
// ticked.
struct Played {
    QSet<QString> files;
    QSet<QString> ticked;
    bool totalTicked = false;
    struct Window {
        QStringList rows;
        QSet<QString> shownTicked;
        bool totalShown = false;
    };
    std::array<Window, 2> windows;

    // Window `w` shows the ticks as they are (it wrote them, or read them).
    void sees(int w)
    {
        Window& window = windows[std::size_t(w)];
        window.shownTicked = ticked & QSet<QString>(window.rows.begin(), window.rows.end());
        // A history without measurements lists no total row.
        window.totalShown = totalTicked && !window.rows.isEmpty();
    }
    // Window `w` lists the history afresh, in name order.
    void lists(int w)
    {
        windows[std::size_t(w)].rows = QStringList(files.begin(), files.end());
        windows[std::size_t(w)].rows.sort();
        sees(w);
    }
    // The ticked files window `w` does not list, in name order: a command
    // there shows the list again first.
    QStringList tickedNotListed(int w) const
    {
        QStringList out;
        for (const QString& f : ticked)
            if (!windows[std::size_t(w)].rows.contains(f))
                out << f;
        out.sort();
        return out;
    }
};

QStringList Sorted(const QSet<QString>& set)
{
    QStringList out(set.begin(), set.end());
    out.sort();
    return out;
}

QString NotFound(const QString& folder, const QStringList& names)
{
    QStringList lines;
    for (const QString& n : names)
        lines << QStringLiteral("File not found: ") + folder + u'/' + n;
    return QStringLiteral("ERROR No:53 ") + lines.join(QStringLiteral("\r\n"));
}

} // namespace

// Many random interleavings of the two windows' commands on West: a tick,
// an untick (the total row's too), the all button, a time edit, a move in,
// Delete Ticked Data, a fresh listing. After every step the ticks on disk
// are those the users left, the totals stored are theirs, each window shows
// what it last saw, and a command in a window whose list leaves out a
// ticked file showed the list again instead, saying so.
TEST(TwoWindowsOneHistory, RandomInterleavingsKeepEveryTickAndTheirTotals)
{
    const quint32 seed = qEnvironmentVariableIsSet("HX_SEED")
                             ? quint32(qEnvironmentVariableIntValue("HX_SEED"))
                             : QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("seed %1 (HX_SEED=%1 plays it again)").arg(seed).toStdString());
    QRandomGenerator random(seed);
    constexpr int Rounds = 3;
    constexpr int Steps = 28;
    int nextNumber = 30; // of the read-outs moved in
    int nextMinute = 0;  // of the times edited: 13:00 on, one each

    for (int round = 0; round < Rounds && !HasFailure(); ++round) {
        TwoWindows t(
            {{20, "03", "09:00:00"}, {21, "03", "10:00:00"}, {22, "03", "11:00:00"}, {23, "03", "12:00:00"}});
        Played p;
        for (const QString& path : HistoryMeasFiles(t.west))
            p.files << PathFileName(path);
        p.lists(0);
        p.lists(1);
        QStringList trail;

        for (int step = 0; step < Steps && !HasFailure(); ++step) {
            const int w = int(random.bounded(2));
            Played::Window& shown = p.windows[std::size_t(w)];
            const QStringList listed = shown.rows;
            const QStringList notListed = p.tickedNotListed(w);
            const bool stale = !notListed.isEmpty();
            QStringList notListedPaths;
            for (const QString& n : notListed)
                notListedPaths << t.west + u'/' + n;
            QStringList expected; // the boxes
            t.Dialogs().log.clear();
            QString did;

            switch (random.bounded(8)) {
            case 0:   // a tick
            case 1: { // an untick
                const bool tick = random.bounded(2) == 0;
                // Row 1 is the total row; rows shown with the other tick.
                QStringList rows{QString()};
                for (const QString& f : listed)
                    if (shown.shownTicked.contains(f) != tick)
                        rows << f;
                if (shown.totalShown == tick)
                    rows.removeFirst();
                if (rows.isEmpty() || listed.isEmpty())
                    continue;
                const QString f = rows.at(int(random.bounded(rows.size())));
                did = QStringLiteral("%1 %2 in %3")
                          .arg(tick ? "tick" : "untick", f.isEmpty() ? "total" : f)
                          .arg(w);
                t.in(w, [&](FlexGrid& list) { list.setTick(f.isEmpty() ? 1 : RowOf(f), tick); });
                if (stale) {
                    expected << ListedAgainBox(notListedPaths);
                    p.lists(w);
                } else if (tick && !f.isEmpty() && !p.files.contains(f)) {
                    expected << QStringLiteral("ChkDspSel_Click|") + NotFound(t.west, {f});
                } else {
                    if (f.isEmpty())
                        p.totalTicked = tick;
                    else if (tick)
                        p.ticked << f;
                    else
                        p.ticked.remove(f);
                    p.sees(w);
                }
                break;
            }
            case 2: { // the all button
                if (listed.isEmpty())
                    continue;
                did = QStringLiteral("All in %1").arg(w);
                t.in(w, [](FlexGrid&) { CmdDspAll_Click(); });
                if (stale) {
                    expected << ListedAgainBox(notListedPaths);
                    p.lists(w);
                    break;
                }
                // On the ticks as they are: all ticked (those gone aside)
                // unticks them all.
                QStringList gone;
                bool all = p.totalTicked;
                for (const QString& f : listed)
                    if (!p.files.contains(f))
                        gone << f;
                    else if (!p.ticked.contains(f))
                        all = false;
                if (all) {
                    p.ticked.clear();
                    p.totalTicked = false;
                } else {
                    for (const QString& f : listed)
                        if (p.files.contains(f))
                            p.ticked << f;
                    p.totalTicked = true;
                    if (!gone.isEmpty())
                        expected << QStringLiteral("CmdDspAll_Click|") + NotFound(t.west, gone);
                }
                p.sees(w);
                break;
            }
            case 3: { // a time edit
                if (listed.isEmpty())
                    continue;
                const QString f = listed.at(int(random.bounded(listed.size())));
                const QString time =
                    QStringLiteral("13:%1:00").arg(nextMinute++ % 60, 2, 10, QLatin1Char('0'));
                const QString renamed = f.left(7) + QString(time).remove(u':') + f.mid(13);
                did = QStringLiteral("edit %1 to %2 in %3").arg(f, time).arg(w);
                t.in(w, [&](FlexGrid&) { EditMeasurementInPlace(RowOf(f) - 1, 1, time); });
                if (stale) {
                    expected << ListedAgainBox(notListedPaths);
                    p.lists(w);
                } else if (!p.files.contains(f)) {
                    expected << QStringLiteral("TxtPoinrIn_KeyPress|") + NotFound(t.west, {f});
                } else {
                    p.files.remove(f);
                    p.files << renamed;
                    if (p.ticked.remove(f))
                        p.ticked << renamed;
                    shown.rows.replace(shown.rows.indexOf(f), renamed);
                    p.sees(w);
                }
                break;
            }
            case 4: { // a move in
                QList<int> numbers{nextNumber++};
                if (random.bounded(2) == 0)
                    numbers << nextNumber++;
                did = QStringLiteral("move in %1 in %2").arg(numbers.size()).arg(w);
                t.moveIn(w, numbers);
                expected << QStringLiteral("Heliodex|") + Ui(UiMoveQuestion);
                for (int n : numbers)
                    p.files << MovedName(n);
                p.lists(w);
                break;
            }
            case 5: { // Delete Ticked Data
                QStringList deleting;
                for (const QString& f : listed)
                    if (shown.shownTicked.contains(f))
                        deleting << f;
                if (deleting.isEmpty())
                    continue;
                did = QStringLiteral("delete %1 in %2").arg(deleting.join(u' ')).arg(w);
                if (!stale)
                    t.Dialogs().answer(vbYes);
                t.in(w, [](FlexGrid&) { CmdDataControl_Click(0); });
                if (stale) {
                    expected << ListedAgainBox(notListedPaths);
                    p.lists(w);
                    break;
                }
                expected << QStringLiteral("Heliodex|") + Ui(UiDeleteTickedMeasQuestion);
                QStringList gone;
                for (const QString& f : deleting)
                    if (p.files.remove(f))
                        p.ticked.remove(f);
                    else
                        gone << f;
                expected << (gone.isEmpty()
                                 ? QStringLiteral("Heliodex|") + Ui(UiDataDeleted)
                                 : QStringLiteral("CmdDataControl_Click|") + NotFound(t.west, gone));
                p.lists(w);
                break;
            }
            default: // a fresh listing
                did = QStringLiteral("list in %1").arg(w);
                t.in(w, [](FlexGrid&) { CmbHistorySel_Click(0); });
                p.lists(w);
                break;
            }
            trail << did;
            SCOPED_TRACE(trail.join(QStringLiteral("; ")).toStdString());

            EXPECT_EQ(Boxes(t.Dialogs()), expected);
            EXPECT_EQ(t.Dialogs().pending(), 0);
            QSet<QString> onDisk;
            for (const QString& path : HistoryMeasFiles(t.west))
                onDisk << PathFileName(path);
            EXPECT_EQ(Sorted(onDisk), Sorted(p.files));
            EXPECT_EQ(TickedOnDisk(t.west), Sorted(p.ticked));
            const std::optional<NamedTicks> named = ReadNamedTicks(t.west);
            EXPECT_EQ(named && named->total, p.totalTicked);
            EXPECT_EQ(StoredTotals(t.west), TotalsOfTickedFiles(t.west));
            // The window shows what it last saw, on the files it listed.
            t.in(w, [&](FlexGrid& list) {
                QStringList rows;
                for (int r = 1; r <= Global::MeasFileCount; ++r)
                    rows << PathFileName(Global::MeasFilePaths[std::size_t(r) - 1]);
                EXPECT_EQ(rows, shown.rows);
                const QStringList ticked = TickedInList();
                EXPECT_EQ(Sorted(QSet<QString>(ticked.begin(), ticked.end())), Sorted(shown.shownTicked));
                EXPECT_EQ(Global::DisplayTick[0] == 1, shown.totalShown);
                // The header row, and the total row over the measurements.
                EXPECT_EQ(list.Rows(), Global::MeasFileCount == 0 ? 1 : Global::MeasFileCount + 2);
            });
        }
    }
}
