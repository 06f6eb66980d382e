// The time edit of a measurement, a move of read-out files into a history
// and Delete Ticked Data, each killed before every step of its file work in
// turn (in a child process, as a crash or a power cut ends it, nothing
// cleaned up): the history loaded afterwards holds one file per
// measurement, ticks only on measurements the user ticked (every one of
// them still there), and MeasData.csv's totals over those alone.
#include "MeasTabsEnv.h"

#include "app/DataControl.h"
#include "customers/UserData.h"
#include "platform/AnsiCodec.h"
#include "platform/NumText.h"
#include "platform/PathText.h"
#include "support/ChildProcess.h"

#include <QRegularExpression>

#include <csignal>

using namespace MeasTabsTest;

namespace {

const QString West = QStringLiteral("2_West");
// West holds measurements 0021 to 0026 of Pm 201 to 206 W, listed in that
// order; 0022, 0024 and 0025 are ticked.
const QStringList TickedPm = {QStringLiteral("202"), QStringLiteral("204"), QStringLiteral("205")};

struct Command {
    const char* name;
    std::function<void(MeasTabsEnv&)> arrange; // after West is listed and ticked
    std::function<void(MeasTabsEnv&)> run;
};

// West laid out anew, the read-out files too, and West listed on the
// measurement-data tab with its rows ticked as the user ticks them.
void ListAndTick(MeasTabsEnv& t)
{
    const QString west = t.history(West);
    QDir(west).removeRecursively();
    CustomerTabEnv::WriteHistory(t.Folder(QStringLiteral("K001_Kimura")), Kimura().histories[1]);
    WriteHistoryMeasurements(west,
                             {{21, "03", "09:00:00"},
                              {22, "03", "10:00:00"},
                              {23, "03", "11:00:00"},
                              {24, "03", "12:00:00"},
                              {25, "03", "13:00:00"},
                              {26, "03", "14:00:00"}},
                             [](int n) { return QString::number(180 + n); });
    for (const QString& name : t.filesIn(t.forward()))
        QFile::remove(t.forward() + u'/' + name);
    t.writeReadOuts();
    Global::TabModified = {};
    t.goTo(0);
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    ASSERT_EQ(Global::MeasFileCount, 6);
    MeasTabsEnv::tick(t.measList(), {3, 5, 6});
    t.TakeMessages();
}

// West loaded again, as the user chooses it after the restart.
void CheckWest(MeasTabsEnv& t)
{
    Global::TabModified = {};
    t.goTo(0);
    t.choose(QStringLiteral("K001"), 1);
    t.goTo(1);
    EXPECT_EQ(t.TakeMessages(), QStringList());

    // One file per measurement: the Pm of each is its own.
    const QString west = t.history(West);
    const QRegularExpression measName(QStringLiteral("^\\d{6}_\\d{6}_\\d{4}-\\d{2}-\\d{2}\\.csv$"));
    QStringList present;
    for (const QString& name : t.filesIn(west).filter(measName))
        present << ReadMeasFile(west + u'/' + name, MeasFileVariant::History).F[15];
    present.sort();
    QStringList distinct = present;
    distinct.removeDuplicates();
    EXPECT_EQ(present, distinct);
    ASSERT_EQ(Global::MeasFileCount, present.size());

    // The ticks: on the ticked measurements still there, on no other.
    QStringList ticked;
    for (int i = 1; i <= Global::MeasFileCount; ++i)
        if (Global::DisplayTick[std::size_t(i)] == 1)
            ticked << Global::MeasRawRecords[std::size_t(i)].F[15];
    ticked.sort();
    QStringList expected;
    double pm = 0;
    for (const QString& p : TickedPm)
        if (present.contains(p)) {
            expected << p;
            pm += p.toDouble();
        }
    EXPECT_EQ(ticked, expected);

    // The totals stored are those of the ticked measurements.
    const QByteArray totalLine = expected.isEmpty()
                                     ? QByteArray()
                                     : "SEL_OK," + NumText::Format(pm, QStringLiteral("0.00")).toLatin1();
    EXPECT_EQ(AnsiCodec::splitLineBytes(Bytes(west + QStringLiteral("/MeasData.csv"))).value(2), totalLine);
}

void KillAtEveryStep(const Command& c, const std::function<void(MeasTabsEnv&)>& check = CheckWest)
{
    MeasTabsEnv t;
    const auto arrange = [&] {
        ListAndTick(t);
        c.arrange(t);
    };
    // The steps of the whole command.
    arrange();
    FileIoFaults::FailAt(0);
    c.run(t);
    const QList<FileIoFaults::StepRecord> steps = FileIoFaults::Steps();
    FileIoFaults::Reset();
    ASSERT_GT(steps.size(), 2);

    for (int n = 1; n <= int(steps.size()); ++n) {
        const FileIoFaults::StepRecord& step = steps.at(n - 1);
        SCOPED_TRACE(QStringLiteral("%1 killed at step %2 (%3 %4)")
                         .arg(QLatin1String(c.name))
                         .arg(n)
                         .arg(FileIoFaults::StepName(step.step), PathFileName(step.path))
                         .toStdString());
        arrange();
        const ChildResult child = RunInChild({}, [&](const auto&) {
            FileIoFaults::KillAt(n);
            c.run(t);
            return 0;
        });
        EXPECT_EQ(child.signal, SIGKILL);
        check(t);
    }
}

// West's totals as the customer tab shows them at the next start, before
// West is opened on the measurement-data tab; then West opened there, whose
// load stores the totals of the ticks it places: those shown are those, or
// not known ("----"), never the totals of other ticks. Counts in `known`
// the times they were shown as numbers.
void CheckCustomerTabTotals(MeasTabsEnv& t, int& known)
{
    Global::TabModified = {};
    t.goTo(0);
    t.choose(QStringLiteral("K001"), 1);
    const QStringList shown = {t.Text(QStringLiteral("LblMeasDataPm")),
                               t.Text(QStringLiteral("LblMeasDataVoc")),
                               t.Text(QStringLiteral("LblMeasDataIsc"))};
    t.goTo(1);
    ASSERT_GT(Global::MeasFileCount, 0);
    const QStringList lines = AnsiCodec::splitLines(Bytes(t.history(West) + QStringLiteral("/MeasData.csv")));
    const QStringList loaded = {ReadMarkedTotal(lines.value(2)), ReadMarkedTotal(lines.value(3)),
                                ReadMarkedTotal(lines.value(4))};
    ASSERT_NE(loaded.first(), QStringLiteral("----"));
    if (shown != QStringList(3, QStringLiteral("----"))) {
        EXPECT_EQ(shown, loaded);
        ++known;
    }
}

} // namespace

TEST(KilledCommands, TheTimeEditOfATickedMeasurement)
{
    // 0022 measured last of all: its file's name sorts after every other.
    KillAtEveryStep({"the time edit", [](MeasTabsEnv&) {},
                     [](MeasTabsEnv& t) { t.editMeasurement(2, 1, QStringLiteral("23:59:00")); }});
}

// A tick, an untick and the time edit of a ticked measurement, killed at
// every step: the customer tab never shows totals of ticks that were not
// stored.
TEST(KilledCommands, TheCustomerTabShowsOnlyTotalsOfTheTicksStored)
{
    const Command commands[] = {
        {"a tick", [](MeasTabsEnv&) {}, [](MeasTabsEnv& t) { t.measList().setTick(2, true); }},
        {"an untick", [](MeasTabsEnv&) {}, [](MeasTabsEnv& t) { t.measList().setTick(5, false); }},
        {"the time edit", [](MeasTabsEnv&) {},
         [](MeasTabsEnv& t) { t.editMeasurement(2, 1, QStringLiteral("23:59:00")); }},
    };
    for (const Command& c : commands) {
        int known = 0;
        KillAtEveryStep(c, [&](MeasTabsEnv& t) { CheckCustomerTabTotals(t, known); });
        // Killed before its first write, each shows the totals it had.
        EXPECT_GT(known, 0) << c.name;
    }
}

TEST(KilledCommands, AMoveOfReadOutFilesIntoTheHistory)
{
    // Two read-out files: one sorts between West's measurements, one after
    // them.
    KillAtEveryStep({"the move",
                     [](MeasTabsEnv& t) {
                         t.goTo(2);
                         ASSERT_EQ(t.combo("CmbHistorySel", 1).currentText(), QStringLiteral("West"));
                         MeasTabsEnv::tick(t.forwardList(), {1, 3});
                         t.TakeMessages();
                     },
                     [](MeasTabsEnv& t) {
                         t.Dialogs().answer(vbYes);
                         t.Click("CmdDataControl", 5);
                     }});
}

TEST(KilledCommands, DeleteTickedData)
{
    KillAtEveryStep({"Delete Ticked Data", [](MeasTabsEnv&) {},
                     [](MeasTabsEnv& t) {
                         t.Dialogs().answer(vbYes);
                         t.Click("CmdDataControl", 0);
                     }});
}
