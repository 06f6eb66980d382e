// The totals of a history that the customer tab shows, and a Save writes
// back, are the sums of the measurement files ticked now that are in its
// folder, or "----": after CheckMemory.csv was changed in a text editor
// (then read-out files moved in, or the page saved), once every file has
// gone, and at every step of random runs of the commands that tick, rename,
// add and remove files, with hand edits of the tick memory and kills (in a
// child process, as a crash or a power cut ends the program) between them.
//
// The random runs play fixed seeds; HX_SEED=<seed> plays that seed alone,
// and every failure names its seed.
#include "MeasTabsEnv.h"
#include "measview/SecondMeasTab.h"

#include "app/DataControl.h"
#include "customers/UserData.h"
#include "instrument/DataControl.h"
#include "platform/AnsiCodec.h"
#include "platform/PathText.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <random>

using namespace MeasTabsTest;

namespace {

const QString West = QStringLiteral("2_West");
const QStringList NotKnown(3, QStringLiteral("----"));

// The totals MeasData.csv's bytes `measData` hold, as the customer tab
// reads them.
QStringList StoredTexts(const QByteArray& measData)
{
    return TotalTexts(TotalLinesOf(measData));
}

// West of K001 holding measurements `numbers` (0021 on, measured on 24/05/03,
// Pm 180 + the number), listed on the measurement-data tab; no read-out
// waits.
struct WestListed : MeasTabsEnv {
    QString west = history(West);
    QString measData = west + QStringLiteral("/MeasData.csv");

    explicit WestListed(const QList<int>& numbers)
    {
        for (const QString& name : filesIn(forward()))
            QFile::remove(forward() + u'/' + name);
        int hour = 9;
        for (int n : numbers) {
            const QByteArray time =
                QStringLiteral("%1:00:00").arg(hour++, 2, 10, QLatin1Char('0')).toLatin1();
            WriteHistoryMeasurements(west, {{n, "03", time.constData()}},
                                     [](int k) { return QString::number(180 + k); });
        }
        listAgain();
    }

    // The customer tab, then West listed on the measurement-data tab, as
    // at a start.
    void listAgain()
    {
        showCustomerTab();
        goTo(1);
        TakeMessages();
    }

    // K001 chosen on the customer tab, West's page shown; the totals shown.
    QStringList showCustomerTab()
    {
        Global::TabModified = {};
        goTo(0);
        choose(QStringLiteral("K001"), 1);
        EXPECT_EQ(Text("TxtIn", 11), QStringLiteral("West"));
        return {Text(QStringLiteral("LblMeasDataPm")), Text(QStringLiteral("LblMeasDataVoc")),
                Text(QStringLiteral("LblMeasDataIsc"))};
    }

    // A Save of the customer tab as it is; the totals it wrote.
    QStringList save()
    {
        TakeMessages();
        Type("TxtIn", 12, QStringLiteral("saved"));
        Click("CmdBtn", 0);
        EXPECT_EQ(TakeMessages(), QStringList());
        return StoredTexts(Bytes(measData));
    }

    // The ticked read-out files moved into West, Yes to the question: the
    // customer tab is shown then.
    void moveIn()
    {
        Dialogs().answer(vbYes);
        Click("CmdDataControl", 5);
    }

    // CheckMemory.csv as a text editor leaves it, its lines `lines`.
    void handEdit(const QStringList& lines) const
    {
        Put(west + u'/' + TickMemoryFileName, AnsiCodec::joinLines(lines));
    }
    QStringList memoryLines() const { return AnsiCodec::splitLines(Bytes(west + u'/' + TickMemoryFileName)); }
};

} // namespace

// 0021 to 0026 of West, 0022 and 0024 ticked (406.00 W stored); then
// CheckMemory.csv changed in a text editor and read-outs 0012 and 0013
// moved in. The customer tab, which the move shows, shows the sums of the
// files ticked then, or "----"; a Save writes what it shows. With no hand
// edit the totals stay, and so do the ticks.
TEST(TotalsOfTickedFilesThere, AHandEditOfTheTickMemoryThenAMove)
{
    const struct {
        const char* what;
        std::function<void(QStringList& lines)> edit;
        bool kept;
    } cases[] = {
        {"no hand edit", [](QStringList&) {}, true},
        {"a tick added", [](QStringList& lines) { lines[3] = QStringLiteral("True"); }, false},
        {"a tick removed", [](QStringList& lines) { lines[4] = QStringLiteral("False"); }, false},
        {"a memory for more files than the folder holds",
         [](QStringList& lines) { lines << QStringLiteral("True") << QStringLiteral("False"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WestListed t({21, 22, 23, 24, 25, 26});
        MeasTabsEnv::tick(t.measList(), {3, 5});
        const QStringList stored = StoredTexts(Bytes(t.measData));
        ASSERT_EQ(stored.first(), QStringLiteral("406.00"));
        ASSERT_EQ(t.showCustomerTab(), stored);

        QStringList lines = t.memoryLines();
        ASSERT_EQ(lines.size(), 7);
        c.edit(lines);
        t.handEdit(lines);
        EXPECT_EQ(t.showCustomerTab(), c.kept ? stored : NotKnown);

        t.tickReadOuts(t.writeReadOutsNumbered({12, 13}));
        t.moveIn();
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiMoveQuestion)});
        ASSERT_EQ(HistoryMeasFiles(t.west).size(), 8);
        const QStringList sums = TotalTexts(TotalsOfTickedFiles(t.west));
        const QStringList shown = t.showCustomerTab();
        if (c.kept) {
            EXPECT_EQ(shown, stored);
            EXPECT_EQ(sums, stored);
            EXPECT_EQ(TickedOnDisk(t.west), QStringList({QStringLiteral("240503_100000_0022-01-01.csv"),
                                                         QStringLiteral("240503_120000_0024-01-01.csv")}));
        } else if (shown != NotKnown) {
            EXPECT_EQ(shown, sums);
        }
        EXPECT_EQ(t.save(), shown);
    }
}

// The customer tab read with 0022 and 0024 of West ticked shows their
// totals; a tick added to CheckMemory.csv in a text editor since, a Save of
// the page writes them as not known. Without the hand edit it writes them
// as they are.
TEST(TotalsOfTickedFilesThere, ASaveAfterAHandEditOfTheTickMemoryWritesTheTotalsAsNotKnown)
{
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        WestListed t({21, 22, 23, 24});
        MeasTabsEnv::tick(t.measList(), {3, 5});
        const QStringList stored = StoredTexts(Bytes(t.measData));
        ASSERT_EQ(t.showCustomerTab(), stored);
        ASSERT_NE(stored, NotKnown);
        if (edited) {
            QStringList lines = t.memoryLines();
            lines[1] = QStringLiteral("True");
            t.handEdit(lines);
        }
        EXPECT_EQ(t.save(), edited ? NotKnown : stored);
    }
}

// Every measurement file of West deleted outside the program, its totals
// stored: listed again, West keeps no totals.
TEST(TotalsOfTickedFilesThere, AHistoryListedWithoutMeasurementsKeepsNoTotals)
{
    WestListed t({21, 22});
    MeasTabsEnv::tick(t.measList(), {2, 3});
    ASSERT_FALSE(StoresNoTotals(Bytes(t.measData)));
    for (const QString& path : HistoryMeasFiles(t.west))
        ASSERT_TRUE(QFile::remove(path));
    t.listAgain();
    EXPECT_EQ(Global::MeasFileCount, 0);
    EXPECT_TRUE(StoresNoTotals(Bytes(t.measData)));
    EXPECT_EQ(t.showCustomerTab(), NotKnown);
}

namespace {

// One random run on West: what it did, step by step, for the failure
// messages.
class RandomRun : public WestListed {
  public:
    explicit RandomRun(quint32 seed) : WestListed({21, 22, 23, 24}), random(seed) {}

    // Plays `steps` random steps, each checked.
    void play(int steps)
    {
        for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
            const bool killed = playOne();
            SCOPED_TRACE(trail.join(QStringLiteral("; ")).toStdString());
            EXPECT_EQ(Dialogs().pending(), 0);
            if (killed) {
                // The next start: the customer tab first, as the program
                // opens on it.
                checkCustomerTab();
                listAgain();
            }
            check();
        }
    }

    int shownAsNumbers = 0; // checks that found the totals shown
    int kills = 0;          // steps killed before their end
    QStringList trail;      // what each step did

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // A command that changes files, run here, or (one in two) in a child
    // process killed before a random step of its file work; the program is
    // then started again. Answers to its questions are given where it
    // runs. Returns whether it ran in a child.
    bool run(const QString& what, const std::function<void()>& command, const QList<int>& answers = {})
    {
        if (pick(2) != 0) {
            trail << what;
            for (int a : answers)
                Dialogs().answer(a);
            command();
            completed = true;
            return false;
        }
        const int at = 1 + pick(12);
        trail << what + QStringLiteral(" killed at step %1").arg(at);
        const ChildResult child = RunInChild({}, [&](const auto&) {
            for (int a : answers)
                Dialogs().answer(a);
            FileIoFaults::KillAt(at);
            command();
            return 0;
        });
        EXPECT_TRUE(child.signal == SIGKILL || (child.exited && child.exitCode == 0))
            << child.signal << " " << child.exitCode;
        if (child.signal == SIGKILL)
            ++kills;
        completed = false;
        return true;
    }

    // Plays one random step; returns whether it ran in a child.
    bool playOne()
    {
        completed = false;
        byHand = false;
        const int count = Global::MeasFileCount;
        switch (pick(9)) {
        case 0:
        case 1: { // a tick or an untick of a row, the total row's too
            if (count == 0)
                return playOne();
            const bool tick = pick(2) == 0;
            QList<int> rows;
            for (int r = 0; r <= count; ++r)
                if ((Global::DisplayTick[std::size_t(r)] == 1) != tick)
                    rows << r;
            if (rows.isEmpty())
                return playOne();
            const int r = rows.at(pick(int(rows.size())));
            return run(QStringLiteral("%1 row %2").arg(tick ? "tick" : "untick").arg(r),
                       [&] { measList().setTick(r + 1, tick); });
        }
        case 2: // the all button
            if (count == 0)
                return playOne();
            return run(QStringLiteral("All"), [] { CmdDspAll_Click(); });
        case 3: { // a time edit, which renames the file
            if (count == 0)
                return playOne();
            const int r = 1 + pick(count);
            const QString time = QStringLiteral("13:%1:00").arg(nextMinute++ % 60, 2, 10, QLatin1Char('0'));
            return run(QStringLiteral("time of row %1 to %2").arg(r).arg(time),
                       [&] { editMeasurement(r, 1, time); });
        }
        case 4: { // a move of one or two read-outs in
            QList<int> numbers{nextNumber++};
            if (pick(2) == 0)
                numbers << nextNumber++;
            const QStringList names = writeReadOutsNumbered(numbers);
            tickReadOuts(names);
            TakeMessages();
            const bool child = run(QStringLiteral("move in %1").arg(names.join(u' ')),
                                   [this] { Click("CmdDataControl", 5); }, {vbYes});
            // The measurement-data tab lists West anew.
            if (!child)
                goTo(1);
            return child;
        }
        case 5: { // Delete Ticked Data of the measurement-data tab
            bool any = false;
            for (int r = 1; r <= count; ++r)
                any = any || Global::DisplayTick[std::size_t(r)] == 1;
            if (!any)
                return playOne();
            return run(QStringLiteral("Delete Ticked Data"), [this] { Click("CmdDataControl", 0); }, {vbYes});
        }
        case 6: { // Delete Ticked Data of the instrument-data tab
            const QStringList names = writeReadOutsNumbered({nextNumber++});
            tickReadOuts(names);
            TakeMessages();
            const bool child = run(QStringLiteral("delete read-out %1").arg(names.first()),
                                   [this] { Click("CmdDataControl", 6); }, {vbYes});
            if (!child)
                goTo(1);
            return child;
        }
        default: { // CheckMemory.csv changed in a text editor
            QStringList lines = memoryLines();
            const int how = lines.isEmpty() ? 1 : pick(3);
            const int at = int(pick(int(lines.size()) + (how == 1 ? 1 : 0)));
            QString what;
            if (how == 0) {
                const bool ticks = lines[at].compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
                lines[at] = ticks ? QStringLiteral("False") : QStringLiteral("True");
                what = QStringLiteral("line %1 flipped by hand").arg(at + 1);
            } else if (how == 1) {
                lines.insert(at, pick(2) == 0 ? QStringLiteral("True") : QStringLiteral("False"));
                what = QStringLiteral("line %1 added by hand").arg(at + 1);
            } else {
                lines.removeAt(at);
                what = QStringLiteral("line %1 removed by hand").arg(at + 1);
            }
            trail << what;
            handEdit(lines);
            byHand = true;
            return false;
        }
        }
    }

    // The totals stored, where the one rule shows them, are the sums of
    // the files ticked now that are there; once a command of the program
    // ran to its end, they are shown, and are those sums.
    void check()
    {
        const QByteArray stored = Bytes(measData);
        const QByteArray sums = TotalsOfTickedFiles(west);
        const bool shown = StoredTotalsBelongToTicks(west, stored);
        if (shown && StoredTexts(stored) != NotKnown) {
            EXPECT_EQ(StoredTexts(stored), TotalTexts(sums));
            ++shownAsNumbers;
        }
        if (completed && !byHand) {
            EXPECT_TRUE(shown);
            EXPECT_EQ(TotalLinesOf(stored), sums);
        }
    }

    // The customer tab shows the totals the rule shows, the sums of the
    // files ticked there, or "----"; a Save writes what it shows.
    void checkCustomerTab()
    {
        const QStringList shown = showCustomerTab();
        if (shown != NotKnown) {
            EXPECT_EQ(shown, TotalTexts(TotalsOfTickedFiles(west)));
        }
        EXPECT_EQ(shown,
                  StoredTotalsBelongToTicks(west, Bytes(measData)) ? StoredTexts(Bytes(measData)) : NotKnown);
        EXPECT_EQ(save(), shown);
    }

    std::mt19937 random;
    bool completed = false; // the last step was a command that ran to its end here
    bool byHand = false;    // the last step was a hand edit
    int nextNumber = 30;    // of the read-outs written
    int nextMinute = 0;     // of the times edited
};

} // namespace

// Random runs of a tick, an untick (the total row's too), the all button, a
// time edit, a move in, Delete Ticked Data on either tab, and hand edits of
// CheckMemory.csv (a line flipped, added or removed), one command in two
// killed before a random step of its file work and the program started
// again: after every step the totals shown and saved are the sums of the
// files ticked then that are there, or "----".
TEST(TotalsOfTickedFilesThere, RandomCommandsHandEditsAndKills)
{
    QList<quint32> seeds{1, 2};
    if (qEnvironmentVariableIsSet("HX_SEED"))
        seeds = {quint32(qEnvironmentVariableIntValue("HX_SEED"))};
    constexpr int Steps = 20;
    for (const quint32 seed : seeds) {
        SCOPED_TRACE(QStringLiteral("seed %1 (HX_SEED=%1 plays it again)").arg(seed).toStdString());
        RandomRun t(seed);
        t.play(Steps);
        if (HasFailure())
            return;
        // Not a run where nothing was ever shown or killed.
        EXPECT_GT(t.shownAsNumbers, 0);
        EXPECT_GT(t.kills, 0) << t.trail.join(QStringLiteral("; ")).toStdString();
    }
}
