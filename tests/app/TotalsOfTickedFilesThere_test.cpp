// The totals of a history that the customer tab shows, and a Save writes
// back, are the sums of the measurement files ticked now that are in its
// folder, as those files are, or "----": after CheckMemory.csv was changed
// in a text editor (then read-out files moved in, or the page saved), once
// every file has gone, after a ticked file could not be read when the
// totals were written, after a ticked file was changed by hand, and at
// every step of random runs of the commands that tick, rename, regroup,
// add and remove files and switch the view, with hand edits of the tick
// memory and of ticked files, files that cannot be read for a step, and
// kills (in a child process, as a crash or a power cut ends the program)
// between them.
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

#include <QFileDevice>

#include <csignal>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

using namespace MeasTabsTest;

namespace {

const QString West = QStringLiteral("2_West");
const QStringList NotKnown(3, QStringLiteral("----"));
const QString kMakerData = QStringLiteral(HX_FIXTURES "/meastab/data/USER_DATA/C001_見本/MakerData.csv");
const QString kModule = QStringLiteral(HX_FIXTURES "/meastab/data/MODULE_DATA/Tolvane Solar/TS-250.dat");

// K001's array groups 01 and 02 of one catalogued module (-0.45 %/deg C)
// rated 7000 W and 2500 W: a measurement's Pm-corrected values follow its
// group.
void GroupsThatDiffer(const MeasTabsEnv& t)
{
    Put(t.Folder(QStringLiteral("K001_Kimura")) + QStringLiteral("/MakerData.csv"), Bytes(kMakerData));
    Put(t.w.env.dataFolder() + QStringLiteral("/MODULE_DATA/Tolvane Solar/TS-250.dat"), Bytes(kModule));
}

// The last write of the file `path`, to the nanosecond.
timespec LastWrite(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mtim;
}
// Sets it, as an editor's save at that time leaves it.
void SetLastWrite(const QString& path, const timespec& at)
{
    const timespec times[2] = {{0, UTIME_OMIT}, at};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

const QFileDevice::Permissions Everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther;

// The totals MeasData.csv's bytes `measData` hold, as the customer tab
// reads them.
QStringList StoredTexts(const QByteArray& measData)
{
    return TotalTexts(TotalLinesOf(measData));
}

// West of K001 holding measurements `numbers` (0021 on, measured on 24/05/03,
// Pm 180 + the number, array group 01), listed on the measurement-data
// tab; no read-out waits. K001's array groups differ (GroupsThatDiffer).
struct WestListed : MeasTabsEnv {
    QString west = history(West);
    QString measData = west + QStringLiteral("/MeasData.csv");

    explicit WestListed(const QList<int>& numbers) : MeasTabsEnv(GroupsThatDiffer)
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

    // The totals of the files ticked in West as they are, as measured and
    // in the Pm-corrected view (with the correction data of K001 as its
    // last choice derived it).
    QStringList sums() const { return TotalTexts(TotalsOfTickedFiles(west)); }
    QStringList pmCorrectedSums() const
    {
        return TotalTexts(TotalsOfTickedFiles(west, CorrectionSetOf(Global::ArrayConfiguration)));
    }

    // Runs `body` in a child process, with the measurement file `path`
    // unreadable: the program runs as an ordinary user there (root may
    // read anything), and the file may not be read. It may be read again
    // after.
    ChildResult withUnreadable(const QString& path, const std::function<void()>& body)
    {
        OpenTreeToEveryone(Users());
        EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto&) {
            body();
            return 0;
        });
        EXPECT_TRUE(QFile::setPermissions(path, Everyone));
        return r;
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

// 0021 to 0024 of West, 0022 and 0024 ticked. Then West listed again
// while 0024 cannot be read (its row is listed empty, so its Pm is summed
// as none), and 0023 ticked: the totals written leave 0024 out. Once 0024
// can be read again, the customer tab and a Save show the sums of the
// files ticked as they are, or "----". The control: 0024 readable
// throughout, the sums are shown and saved.
TEST(TotalsOfTickedFilesThere, AFileThatCouldNotBeReadWhenTheTotalsWereWrittenIsNeverVouchedFor)
{
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "0024 unreadable" : "0024 readable");
        WestListed t({21, 22, 23, 24});
        MeasTabsEnv::tick(t.measList(), {3, 5});
        const QString file = HistoryMeasFiles(t.west).at(3);
        ASSERT_TRUE(file.endsWith(QStringLiteral("_0024-01-01.csv")));
        const auto listedAndTicked = [&] {
            t.listAgain();
            MeasTabsEnv::tick(t.measList(), {4});
        };
        if (unreadable) {
            const ChildResult r = t.withUnreadable(file, listedAndTicked);
            ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
            // What was written is not the sums of the files ticked.
            ASSERT_NE(StoredTexts(Bytes(t.measData)), t.sums());
        } else {
            listedAndTicked();
        }
        const QStringList shown = t.showCustomerTab();
        EXPECT_EQ(shown, unreadable ? NotKnown : t.sums());
        EXPECT_EQ(t.save(), shown);
        // Listed again, the sums are stored and shown.
        t.listAgain();
        EXPECT_EQ(StoredTexts(Bytes(t.measData)), t.sums());
        EXPECT_EQ(t.showCustomerTab(), t.sums());
    }
}

// 0021 to 0024 of West, 0022 and 0024 ticked and their totals stored; then
// 0024 changed in an editor: its Pm written anew, the file of the same
// size saved a second after it was written (an edit of the same size in
// the same tick of the file system's clock leaves the file's status as it
// was, and passes unseen), or the file cut short after its first line, its
// last write kept. The
// customer tab and a Save show the sums of the files as they are, or
// "----"; the measurement list, which read 0024 before the edit, stores
// totals the tab does not show until West is listed again. With no edit,
// the totals stored.
TEST(TotalsOfTickedFilesThere, AFileChangedByHandSinceTheTotalsWereWritten)
{
    const struct {
        const char* what;
        std::function<void(const QString& path)> edit;
    } cases[] = {
        {"no edit", {}},
        {"its Pm changed",
         [](const QString& path) {
             const timespec written = LastWrite(path);
             MeasRecord r = ReadHistoryMeasFile(path);
             ASSERT_EQ(r.F[15], QStringLiteral("204"));
             r.F[15] = QStringLiteral("104");
             MeasFileWriteOptions options;
             options.variant = MeasFileVariant::History;
             const QByteArray bytes = MeasFileBytes(r, options);
             ASSERT_EQ(bytes.size(), Bytes(path).size());
             Put(path, bytes);
             SetLastWrite(path, {written.tv_sec + 1, written.tv_nsec});
         }},
        {"cut short",
         [](const QString& path) {
             const timespec written = LastWrite(path);
             const QByteArray bytes = Bytes(path);
             Put(path, bytes.left(bytes.indexOf("\r\n") + 2));
             SetLastWrite(path, written);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WestListed t({21, 22, 23, 24});
        MeasTabsEnv::tick(t.measList(), {3, 5});
        const QStringList stored = StoredTexts(Bytes(t.measData));
        ASSERT_EQ(stored.first(), QStringLiteral("406.00"));
        const QString file = HistoryMeasFiles(t.west).at(3);
        if (c.edit) {
            c.edit(file);
            ASSERT_NE(t.sums(), stored);
            // Ticked again in the list that read the file before the edit:
            // what it stores is not vouched for as the files' sums.
            t.measList().setTick(4, true);
            t.measList().setTick(4, false);
        }
        const QStringList shown = t.showCustomerTab();
        EXPECT_EQ(shown, c.edit ? NotKnown : stored);
        EXPECT_EQ(t.save(), shown);
        t.listAgain();
        EXPECT_EQ(StoredTexts(Bytes(t.measData)), t.sums());
        EXPECT_EQ(t.showCustomerTab(), t.sums());
    }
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
            const bool anotherProcess = playOne();
            SCOPED_TRACE(trail.join(QStringLiteral("; ")).toStdString());
            EXPECT_EQ(Dialogs().pending(), 0);
            if (anotherProcess) {
                // The next start: the customer tab first, as the program
                // opens on it.
                checkCustomerTab();
                listAgain();
                listStale = false;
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

    // A measurement file of West: one the tick memory ticks where there is
    // one, else any; none when West holds none.
    QString someFile()
    {
        const QStringList ticked = TickedOnDisk(west);
        if (!ticked.isEmpty())
            return west + u'/' + ticked.at(pick(int(ticked.size())));
        const QStringList all = HistoryMeasFiles(west);
        return all.isEmpty() ? QString() : all.at(pick(int(all.size())));
    }

    // Plays one random step; returns whether it ran in another process.
    bool playOne()
    {
        completed = false;
        byHand = false;
        const int count = Global::MeasFileCount;
        switch (pick(13)) {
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
            if (!child) {
                goTo(1);
                listStale = false;
            }
            return child;
        }
        case 5: { // Delete Ticked Data of the measurement-data tab
            bool any = false;
            for (int r = 1; r <= count; ++r)
                any = any || Global::DisplayTick[std::size_t(r)] == 1;
            if (!any)
                return playOne();
            // West is listed again after it.
            const bool child =
                run(QStringLiteral("Delete Ticked Data"), [this] { Click("CmdDataControl", 0); }, {vbYes});
            listStale = listStale && child;
            return child;
        }
        case 6: { // Delete Ticked Data of the instrument-data tab
            const QStringList names = writeReadOutsNumbered({nextNumber++});
            tickReadOuts(names);
            TakeMessages();
            const bool child = run(QStringLiteral("delete read-out %1").arg(names.first()),
                                   [this] { Click("CmdDataControl", 6); }, {vbYes});
            if (!child) {
                goTo(1);
                listStale = false;
            }
            return child;
        }
        case 7: { // a group edit in the list, which renames the file and
                  // changes its Pm-corrected values
            if (count == 0)
                return playOne();
            const int r = 1 + pick(count);
            const QString group =
                Global::MeasRawRecords[std::size_t(r)].F[MeasRecord::Number].mid(5, 2) == QStringLiteral("01")
                    ? QStringLiteral("2")
                    : QStringLiteral("1");
            return run(QStringLiteral("group of row %1 to %2").arg(r).arg(group),
                       [&] { editMeasurement(r, 3, group); });
        }
        case 8: { // the view switched between as measured and Pm-corrected
            if (count == 0)
                return playOne();
            const int view = views().currentIndex() == 1 ? 0 : 1;
            return run(QStringLiteral("view %1").arg(view), [this, view] { views().setCurrentIndex(view); });
        }
        case 9: { // a measurement file (a ticked one where there is one)
                  // changed in an editor: its Pm, or cut short
            const QString path = someFile();
            if (path.isEmpty())
                return playOne();
            const bool cut = pick(2) == 0;
            trail
                << QStringLiteral("%1 %2 by hand").arg(PathFileName(path), cut ? "cut short" : "Pm changed");
            const QByteArray bytes = Bytes(path);
            if (cut) {
                Put(path, bytes.left(bytes.indexOf("\r\n") + 2));
            } else {
                MeasRecord r = ReadHistoryMeasFile(path);
                r.F[15] = QString::number(r.F[15].toInt() + 1000 + nextMinute++);
                MeasFileWriteOptions options;
                options.variant = MeasFileVariant::History;
                Put(path, MeasFileBytes(r, options));
            }
            // Saved a second later than the file was last written: an edit
            // in the same tick of the file system's clock, of the same
            // size, passes unseen.
            SetLastWrite(path, {LastWrite(path).tv_sec + 1 + nextMinute++, 0});
            byHand = true;
            listStale = true;
            return false;
        }
        case 10: { // a file that cannot be read while West is listed again
                   // and a row ticked or unticked
            const QString path = someFile();
            if (path.isEmpty())
                return playOne();
            trail << QStringLiteral("%1 unreadable while listed").arg(PathFileName(path));
            const ChildResult child = withUnreadable(path, [this] {
                listAgain();
                if (Global::MeasFileCount > 0) {
                    const int r = 1 + pick(Global::MeasFileCount);
                    measList().setTick(r + 1, Global::DisplayTick[std::size_t(r)] != 1);
                }
            });
            EXPECT_TRUE(child.exited && child.exitCode == 0) << child.signal << " " << child.exitCode;
            return true;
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

    QTabWidget& views() const { return *w.form->SSTab3; }

    // Whether `texts` are the totals of the files ticked now as they are,
    // as measured or in the Pm-corrected view.
    bool sumsOfTheFiles(const QStringList& texts) const
    {
        return texts == sums() || texts == pmCorrectedSums();
    }

    // The totals stored, where the one rule shows them, are the sums of
    // the files ticked now as they are; once a command of the program ran
    // to its end on a list of the files as they are, they are shown, and
    // are those sums in the view shown.
    void check()
    {
        const QByteArray stored = Bytes(measData);
        const bool shown = StoredTotalsBelongToTicks(west, stored);
        if (shown && StoredTexts(stored) != NotKnown) {
            EXPECT_TRUE(sumsOfTheFiles(StoredTexts(stored)))
                << StoredTexts(stored).join(u' ').toStdString() << " against "
                << sums().join(u' ').toStdString() << " or " << pmCorrectedSums().join(u' ').toStdString();
            ++shownAsNumbers;
        }
        if (completed && !byHand && !listStale) {
            EXPECT_TRUE(shown);
            EXPECT_EQ(StoredTexts(stored), views().currentIndex() == 1 ? pmCorrectedSums() : sums());
        }
    }

    // The customer tab shows the totals the rule shows, the sums of the
    // files ticked there as they are, or "----"; a Save writes what it
    // shows.
    void checkCustomerTab()
    {
        const QStringList shown = showCustomerTab();
        if (shown != NotKnown) {
            EXPECT_TRUE(sumsOfTheFiles(shown)) << shown.join(u' ').toStdString();
        }
        EXPECT_EQ(shown,
                  StoredTotalsBelongToTicks(west, Bytes(measData)) ? StoredTexts(Bytes(measData)) : NotKnown);
        EXPECT_EQ(save(), shown);
    }

    std::mt19937 random;
    bool completed = false; // the last step was a command that ran to its end here
    bool byHand = false;    // the last step was a hand edit
    // A file was changed by hand since West was last listed here: the list
    // holds what the file held before, and the totals it stores are not
    // shown.
    bool listStale = false;
    int nextNumber = 30;    // of the read-outs written
    int nextMinute = 0;     // of the times edited
};

} // namespace

// Random runs of a tick, an untick (the total row's too), the all button, a
// time edit, a group edit, a switch of the view between as measured and
// Pm-corrected, a move in, Delete Ticked Data on either tab, hand edits of
// CheckMemory.csv (a line flipped, added or removed) and of ticked
// measurement files (Pm changed, cut short), and a file that cannot be read
// while West is listed again and a tick changed; one command in two killed
// before a random step of its file work and the program started again:
// after every step the totals shown and saved are the sums of the files
// ticked then as they are, or "----".
//
// One test per seed, side by side: the fixed seeds, or HX_SEED alone.
namespace {
class RandomTotals : public ::testing::TestWithParam<quint32> {
  public:
    static std::vector<quint32> Seeds()
    {
        if (qEnvironmentVariableIsSet("HX_SEED"))
            return {quint32(qEnvironmentVariableIntValue("HX_SEED"))};
        return {1, 2};
    }
    static std::string Name(const ::testing::TestParamInfo<quint32>& info)
    {
        return "seed" + std::to_string(info.param);
    }
};
} // namespace

TEST_P(RandomTotals, RandomCommandsHandEditsAndKills)
{
    constexpr int Steps = 30;
    const quint32 seed = GetParam();
    SCOPED_TRACE(QStringLiteral("seed %1 (HX_SEED=%1 plays it again)").arg(seed).toStdString());
    RandomRun t(seed);
    t.play(Steps);
    if (HasFailure())
        return;
    // Not a run where nothing was ever shown or killed.
    EXPECT_GT(t.shownAsNumbers, 0);
    EXPECT_GT(t.kills, 0) << t.trail.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(TotalsOfTickedFilesThere, RandomTotals, ::testing::ValuesIn(RandomTotals::Seeds()),
                         RandomTotals::Name);
