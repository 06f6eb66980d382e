// The time edit of a measurement, a move of read-out files into a history
// and Delete Ticked Data, each killed before every step of its file work in
// turn (in a child process, as a crash or a power cut ends it, nothing
// cleaned up): the history loaded afterwards holds one file per
// measurement, ticks only on measurements the user ticked (every one of
// them still there), and MeasData.csv's totals over those alone; before
// it is loaded, the customer tab shows the totals of the files ticked
// there, or "----", and a Save writes what it shows. The same of the group
// edit of a ticked measurement, which changes what it sums to in the
// Pm-corrected view, with the time edit as the control.
// Delete History and Delete Customer, killed the same way: what was deleted
// is whole where it was or on no page and in no list, every other history
// whole on its page, and nothing left under a name of the program's own
// once the folder is listed again.
#include "SpelledDataFolder.h"

#include "customers/CustomerList.h"

#include "app/DataControl.h"
#include "customers/UserData.h"
#include "measview/Corrections.h"
#include "measview/SecondMeasTab.h"
#include "platform/AnsiCodec.h"
#include "platform/NumText.h"
#include "platform/PathText.h"
#include "support/ChildProcess.h"
#include "support/SweepShares.h"

#include <QRegularExpression>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>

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

// Runs `run` whole once, to learn the steps of its file work, then once
// killed before each of them (those of `share`) in a child process;
// `arrange` lays the disk and the windows out before every run, and `check`
// looks at what a kill left.
void KillBeforeEachStep(const char* name, const std::function<void()>& arrange,
                        const std::function<void()>& run, const std::function<void()>& check,
                        SweepShare share)
{
    arrange();
    FileIoFaults::FailAt(0);
    run();
    const QList<FileIoFaults::StepRecord> steps = FileIoFaults::Steps();
    FileIoFaults::Reset();
    ASSERT_GT(steps.size(), 2);

    for (int n = 1; n <= int(steps.size()); ++n) {
        if (!share.takes(n - 1))
            continue;
        const FileIoFaults::StepRecord& step = steps.at(n - 1);
        SCOPED_TRACE(QStringLiteral("%1 killed at step %2 (%3 %4)")
                         .arg(QLatin1String(name))
                         .arg(n)
                         .arg(FileIoFaults::StepName(step.step), PathFileName(step.path))
                         .toStdString());
        arrange();
        const ChildResult child = RunInChild({}, [&](const auto&) {
            FileIoFaults::KillAt(n);
            run();
            return 0;
        });
        EXPECT_EQ(child.signal, SIGKILL);
        check();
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

// West's totals as the customer tab shows them at the next start, before
// West is listed again: the sums of the files ticked there now, or "----";
// a Save of the page writes them as shown. Counts in `known` the times they
// were shown as numbers.
void CheckTotalsShownAndSaved(MeasTabsEnv& t, int& known)
{
    Global::TabModified = {};
    t.goTo(0);
    t.choose(QStringLiteral("K001"), 1);
    ASSERT_EQ(t.Text("TxtIn", 11), QStringLiteral("West"));
    const QString west = t.history(West);
    const QStringList shown = {t.Text(QStringLiteral("LblMeasDataPm")),
                               t.Text(QStringLiteral("LblMeasDataVoc")),
                               t.Text(QStringLiteral("LblMeasDataIsc"))};
    if (shown != QStringList(3, QStringLiteral("----"))) {
        EXPECT_EQ(shown, TotalTexts(TotalsOfTickedFiles(west)));
        ++known;
    }
    t.Type("TxtIn", 12, QStringLiteral("saved at the next start"));
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList());
    EXPECT_EQ(TotalTexts(TotalLinesOf(Bytes(west + QStringLiteral("/MeasData.csv")))), shown);
}

void KillAtEveryStep(const Command& c, SweepShare share,
                     const std::function<void(MeasTabsEnv&)>& check = CheckWest)
{
    MeasTabsEnv t;
    KillBeforeEachStep(
        c.name,
        [&] {
            ListAndTick(t);
            c.arrange(t);
        },
        [&] { c.run(t); }, [&] { check(t); }, share);
}

// A sweep in either spelling, as shares of `Parts` each: the tests are named
// ".../Utf8_1of4" and so on.
template <int Parts> class SpelledShares : public ::testing::TestWithParam<std::tuple<Spelling, int>> {
  public:
    static constexpr int Count = Parts;
    static std::string Name(const ::testing::TestParamInfo<std::tuple<Spelling, int>>& info)
    {
        return SpellingName({std::get<0>(info.param), info.index}) + '_' +
               std::to_string(std::get<1>(info.param) + 1) + "of" + std::to_string(Parts);
    }

  protected:
    Spelling spelling() const { return std::get<0>(GetParam()); }
    SweepShare share() const { return {std::get<1>(GetParam()), Parts}; }
};

#define INSTANTIATE_SPELLED_SHARES(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Shares, Suite,                                                                  \
                             ::testing::Combine(::testing::Values(Spelling::Utf8, Spelling::CodePage932),    \
                                                ::testing::Range(0, Suite::Count)),                          \
                             Suite::Name)

// ---- An in-place edit of a ticked measurement ------------------------------

namespace {

const QString kGroupedCustomer = QStringLiteral("P001_日向");
const QString kAlpha = QStringLiteral("1_Alpha");
const QString kMakerData = QStringLiteral(HX_FIXTURES "/meastab/data/USER_DATA/C001_見本/MakerData.csv");
const QString kModule = QStringLiteral(HX_FIXTURES "/meastab/data/MODULE_DATA/Tolvane Solar/TS-250.dat");
// Alpha's measurements, each of array group 01, in list order; 0107 is
// measurement 3.
const int kAlphaNumbers[] = {103, 105, 107, 111};

// P001 with its history Alpha, whose customer's array groups 01 and 02 are
// of one module (-0.45 %/deg C) rated 7000 W and 2500 W, so that a
// measurement's Pm-corrected values follow its group. 0103, 0107 and 0111
// are ticked and the Pm-corrected view is shown, whose totals are stored.
class GroupedAlpha : public SpelledDataFolder {
  public:
    explicit GroupedAlpha(Spelling s) : SpelledDataFolder(s)
    {
        put(QStringLiteral("MODULE_DATA/Tolvane Solar/TS-250.dat"), Bytes(kModule));
        Load();
    }

    QString alpha() const { return customer(kGroupedCustomer) + u'/' + kAlpha; }
    // The totals Alpha's MeasData.csv holds (read by its bytes on disk).
    QStringList storedTotals() const
    {
        return TotalTexts(
            TotalLinesOf(ReadFileBytes(alpha() + QStringLiteral("/MeasData.csv")).value_or(QByteArray())));
    }

    // P001 laid out anew and chosen, Alpha listed, ticked and shown
    // Pm-corrected.
    void arrange()
    {
        Global::TabModified = {};
        goTo(0);
        std::filesystem::remove_all(
            (QFile::encodeName(Users()) + '/' + spelledPath(kGroupedCustomer)).toStdString());
        putCustomer(kGroupedCustomer, QStringLiteral("P001"), QStringLiteral("日向"));
        put(QStringLiteral("USER_DATA/") + kGroupedCustomer + QStringLiteral("/MakerData.csv"),
            Bytes(kMakerData));
        putHistory(kGroupedCustomer, {kAlpha, QStringLiteral("Alpha"), QStringLiteral("memo"), {}});
        int hour = 9;
        for (int n : kAlphaNumbers) {
            MeasRecord r = ReadOut(QStringLiteral("%1-01-01").arg(n, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("24/05/03"),
                                   QStringLiteral("%1:00:00").arg(hour++, 2, 10, QLatin1Char('0')),
                                   QString::number(200 + n % 100));
            MeasFileWriteOptions options;
            options.variant = MeasFileVariant::History;
            const QByteArray bytes = MeasFileBytes(r, options);
            put(QStringLiteral("USER_DATA/") + kGroupedCustomer + u'/' + kAlpha + u'/' + MeasFileName(r),
                bytes);
        }
        UserListIni(true);
        ClickCustomer(QStringLiteral("P001"));
        goTo(1);
        ASSERT_EQ(Global::MeasFileCount, 4);
        MeasTabsEnv::tick(*w.form->MfgMeasList, {2, 4, 5});
        w.form->SSTab3->setCurrentIndex(1);
        ASSERT_EQ(w.form->SSTab3->currentIndex(), 1);
        TakeMessages();
    }

    // The totals the customer tab shows.
    QStringList shownTotals() const
    {
        return {Text(QStringLiteral("LblMeasDataPm")), Text(QStringLiteral("LblMeasDataVoc")),
                Text(QStringLiteral("LblMeasDataIsc"))};
    }
    // The Pm-corrected totals of the files ticked in Alpha now, with the
    // correction data of P001 as its choice on the customer tab derived it.
    QStringList pmCorrectedSums() const
    {
        return TotalTexts(TotalsOfTickedFiles(alpha(), CorrectionSetOf(Global::ArrayConfiguration)));
    }

    // As at the next start: P001 chosen on the customer tab, whose totals
    // of Alpha are the Pm-corrected sums of the files ticked there now, or
    // "----"; a Save of the page writes them as shown. Counts in `known` the
    // times they were shown as numbers.
    void checkShownAndSaved(int& known)
    {
        // Nothing is listed at a start: this window's list, of Alpha as it
        // was before the killed command, writes no totals on the way.
        UnloadMeasHistory();
        Global::TabModified = {};
        goTo(0);
        UserListIni(true);
        ClickCustomer(QStringLiteral("P001"));
        ASSERT_EQ(Text("TxtIn", 11), QStringLiteral("Alpha"));
        const QStringList shown = shownTotals();
        if (shown != QStringList(3, QStringLiteral("----"))) {
            EXPECT_EQ(shown, pmCorrectedSums());
            ++known;
        }
        Type("TxtIn", 12, QStringLiteral("saved at the next start"));
        Click("CmdBtn", 0);
        EXPECT_EQ(TakeMessages(), QStringList());
        EXPECT_EQ(storedTotals(), shown);
    }
};

using KilledEdits = SpelledShares<4>;

} // namespace

// 0107's group edited from 01 to 02 in the list (the group is in its file's
// name, and its Pm-corrected values change with it), and as the control (in
// one spelling) its time, which changes nothing a total reads; each killed
// at every step of
// its file work: at the next start the customer tab shows the Pm-corrected
// totals of the files ticked there as they are, or "----", and a Save
// writes what it shows.
TEST_P(KilledEdits, TheCustomerTabAndASaveShowTheSumsOfTheFilesAsTheyAreAfterAnInPlaceEdit)
{
    GroupedAlpha t(spelling());
    // The group edit changes what 0107 sums to, once it is done.
    t.arrange();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = t.pmCorrectedSums();
    EditMeasurement(t, 3, 3, QStringLiteral("2"));
    ASSERT_EQ(t.TakeMessages(), QStringList());
    const QStringList after = t.pmCorrectedSums();
    ASSERT_NE(after, before);
    ASSERT_EQ(t.storedTotals(), after);

    const struct {
        const char* what;
        int column;
        const char* typed;
    } edits[] = {{"the group edit", 3, "2"}, {"the time edit", 1, "23:59:00"}};
    for (const auto& e : edits) {
        // The control once: names of either spelling are renamed alike.
        if (e.column == 1 && spelling() != Spelling::Utf8)
            continue;
        int known = 0;
        KillBeforeEachStep(
            e.what, [&] { t.arrange(); },
            [&] { EditMeasurement(t, 3, e.column, QString::fromLatin1(e.typed)); },
            [&] { t.checkShownAndSaved(known); }, share());
        // Killed before its first write, the customer tab shows the totals
        // Alpha had.
        if (share().takes(0)) {
            EXPECT_GT(known, 0) << e.what;
        }
    }
}

INSTANTIATE_SPELLED_SHARES(KilledEdits);

// ---- Deletions -------------------------------------------------------------

using Tree = QMap<QByteArray, QByteArray>;

const QString kChosen = QStringLiteral("C001_日向農園");
const QString kOther = QStringLiteral("C002_西田");
// History 2 is deleted: its two measurements ticked, their totals stored;
// a copy made by hand beside history 3 has its number.
const QString kDeleted = QStringLiteral("2_屋根B");
const SpelledHistory kHistories[] = {
    {"1_東面", "東面", "memo", {"240503_101500_0001-01-01.csv"}},
    {kDeleted, "屋根B", "memo", {"240503_102000_0002-02-01.csv", "240503_103000_0003-01-02.csv"}},
    {"3_南面", "南面", "memo", {"240504_080000_0005-02-02.csv"}},
    {"3_南面 - コピー", "南面", "memo of the copy", {"240504_090000_0006-01-03.csv"}},
    {"4_北面", "北面", "memo", {"240504_100000_0007-01-04.csv"}},
};

// The entries of `tree` below the folder `folder`, by their paths in it.
Tree Below(const Tree& tree, const QByteArray& folder)
{
    Tree out;
    for (auto [path, bytes] : tree.asKeyValueRange())
        if (path.startsWith(folder + '/'))
            out.insert(path.mid(folder.size() + 1), bytes);
    return out;
}

// The folders directly in `folder` of `tree`, each with what is below it.
QMap<QByteArray, Tree> FoldersIn(const Tree& tree, const QByteArray& folder)
{
    QMap<QByteArray, Tree> out;
    for (auto [path, bytes] : Below(tree, folder).asKeyValueRange())
        if (!path.contains('/') && bytes == "<folder>")
            out.insert(path, Below(tree, folder + '/' + path));
    return out;
}

void ExpectNoNameOfTheProgramsOwn(const Tree& tree)
{
    for (const QByteArray& path : tree.keys())
        EXPECT_FALSE(path.contains(".heliodex~") || path.contains("~renumber-")) << path.constData();
}

// Histories 1, 1, 1, 2 and 3 of two copies of the program, two of one
// name; a copy made by hand beside one of them. History 5 is deleted: the
// others of number 1 each take a number of their own.
const SpelledHistory kOneNumber[] = {
    {"1_Apple", "Apple", "memo", {"240503_101500_0001-01-01.csv"}},
    {"1_Berry", "Berry", "memo", {"240503_102000_0002-02-01.csv"}},
    {"1_Berry - Copy", "Berry", "memo of the copy", {}},
    {"1_Cherry", "Cherry", "memo", {"240503_103000_0003-01-02.csv"}},
    {"2_Berry", "Berry", "memo", {"240504_080000_0005-02-02.csv"}},
    {"3_Damson", "Damson", "memo", {"240504_090000_0006-01-03.csv", "240504_100000_0007-01-04.csv"}},
};

// Two customers, C001 chosen with the histories `histories` and its page
// `page` ticked on the measurement-data tab; `pristine` is USER_DATA then.
class Deletions : public SpelledDataFolder {
  public:
    explicit Deletions(Spelling s, const QList<SpelledHistory>& histories = QList<SpelledHistory>(
                                       std::begin(kHistories), std::end(kHistories)),
                       int page = 2)
        : SpelledDataFolder(s), page(page)
    {
        putCustomer(kChosen, "C001", "日向農園");
        for (const SpelledHistory& h : histories)
            putHistory(kChosen, h);
        putCustomer(kOther, "C002", "西田");
        putHistory(kOther, {"1_East", "East", "memo", {"240504_110000_0008-11-01.csv"}});
        Load();
        ClickCustomer("C001");
        turnTo(page);
        goTo(1);
        MeasTabsEnv::tick(*w.form->MfgMeasList, {1, 2});
        goTo(0);
        TakeMessages();
        pristine = tree();
        const QByteArray users = QFile::encodeName(Users());
        for (auto [path, bytes] : pristine.asKeyValueRange()) {
            struct stat st {};
            if (bytes != "<folder>" && ::stat((users + '/' + path).constData(), &st) == 0)
                lastWrites.insert(path, st.st_mtim);
        }
    }

    // USER_DATA as it was, each file with its last write (as a copy that
    // keeps it: the totals stored stay those of their files), and C001
    // chosen with the page shown.
    void arrange()
    {
        const QByteArray users = QFile::encodeName(Users());
        std::filesystem::remove_all(users.toStdString());
        ASSERT_TRUE(QDir().mkpath(Users()));
        for (auto [path, bytes] : pristine.asKeyValueRange()) {
            if (bytes == "<folder>") {
                ASSERT_EQ(::mkdir((users + '/' + path).constData(), 0755), 0) << path.constData();
                continue;
            }
            PutRawTestFile(users, path.split('/'), bytes);
            const timespec times[2] = {{0, UTIME_OMIT}, lastWrites.value(path)};
            ASSERT_EQ(::utimensat(AT_FDCWD, (users + '/' + path).constData(), times, 0), 0)
                << path.constData();
        }
        Global::TabModified = {};
        UserListIni(true);
        ClickCustomer("C001");
        turnTo(page);
        TakeMessages();
    }

    // Delete History of the page shown, confirmed.
    void deleteShown()
    {
        Dialogs().answer(vbYes);
        Dialogs().answer(vbYes);
        Click("CmdDelete");
    }

    // C001 chosen again, as at the next start, once Delete History of the
    // folder `deleted` was killed: every folder is one there was, whole; the
    // deleted one there or not; each other folder in `before` but those of
    // `noPage` on a page of its own, showing the totals its files hold; the
    // copies of `copies` named as copies, on no page; nothing under a name
    // of the program's own, and nothing else of USER_DATA changed.
    void expectWholeOnPages(const QByteArray& deleted, const QList<QByteArray>& noPage,
                            const QStringList& copies)
    {
        Global::TabModified = {};
        ClickCustomer("C001");
        TakeMessages();
        const QByteArray chosen = spelledPath(kChosen);
        const QMap<QByteArray, Tree> before = FoldersIn(pristine, chosen);
        const auto filesOf = [&](const Tree& tree) {
            Tree files;
            for (auto [path, bytes] : Below(tree, chosen).asKeyValueRange())
                if (!path.contains('/') && bytes != "<folder>")
                    files.insert(path, bytes);
            return files;
        };
        const Tree now = tree();
        ExpectNoNameOfTheProgramsOwn(now);
        EXPECT_EQ(outside(kChosen), outsideOf(kChosen));
        EXPECT_EQ(filesOf(now), filesOf(pristine));

        QMap<QByteArray, int> found;
        for (auto [name, content] : FoldersIn(now, chosen).asKeyValueRange()) {
            const QByteArray was = before.key(content);
            ASSERT_FALSE(was.isEmpty()) << "not whole: " << name.constData();
            ++found[was];
            if (noPage.contains(was))
                continue;
            const auto page =
                std::find_if(Global::HistoryRecords.begin(), Global::HistoryRecords.end(),
                             [&](const HistoryRecord& h) { return spelled(h.FolderName) == name; });
            ASSERT_NE(page, Global::HistoryRecords.end()) << "on no page: " << name.constData();
            EXPECT_EQ(page->HistoryPmTotal,
                      ReadMarkedTotal(AnsiCodec::splitLines(content.value("MeasData.csv")).value(2)));
        }
        for (const QByteArray& was : before.keys()) {
            if (was != deleted) {
                EXPECT_EQ(found.value(was), 1) << was.constData();
            }
        }
        EXPECT_LE(found.value(deleted), 1);
        EXPECT_EQ(Global::HistoryCopies, copies);
        for (const QString& copy : copies)
            for (const HistoryRecord& h : Global::HistoryRecords)
                EXPECT_NE(h.FolderName, copy);
    }

    // The entries of the pristine USER_DATA outside the entry `relative`.
    Tree outsideOf(const QString& relative) const
    {
        Tree out = pristine;
        const QByteArray at = spelledPath(relative);
        for (auto it = out.begin(); it != out.end();)
            it = it.key() == at || it.key().startsWith(at + '/') ? out.erase(it) : std::next(it);
        return out;
    }

    int page;
    Tree pristine;
    QMap<QByteArray, timespec> lastWrites;
};

using KilledDeletions = SpelledShares<3>;

using KilledCommands = SweepShares<::testing::Test, 4>;

} // namespace

TEST_P(KilledCommands, TheTimeEditOfATickedMeasurement)
{
    // 0022 measured last of all: its file's name sorts after every other.
    KillAtEveryStep({"the time edit", [](MeasTabsEnv&) {},
                     [](MeasTabsEnv& t) { t.editMeasurement(2, 1, QStringLiteral("23:59:00")); }},
                    share());
}

// A tick, an untick and the time edit of a ticked measurement, killed at
// every step: the customer tab never shows totals of ticks that were not
// stored.
TEST_P(KilledCommands, TheCustomerTabShowsOnlyTotalsOfTheTicksStored)
{
    const Command commands[] = {
        {"a tick", [](MeasTabsEnv&) {}, [](MeasTabsEnv& t) { t.measList().setTick(2, true); }},
        {"an untick", [](MeasTabsEnv&) {}, [](MeasTabsEnv& t) { t.measList().setTick(5, false); }},
        {"the time edit", [](MeasTabsEnv&) {},
         [](MeasTabsEnv& t) { t.editMeasurement(2, 1, QStringLiteral("23:59:00")); }},
    };
    for (const Command& c : commands) {
        int known = 0;
        KillAtEveryStep(c, share(), [&](MeasTabsEnv& t) { CheckCustomerTabTotals(t, known); });
        // Killed before its first write, each shows the totals it had.
        if (share().takes(0)) {
            EXPECT_GT(known, 0) << c.name;
        }
    }
}

namespace {

// Each kill of the move and of Delete Ticked Data below is checked twice
// over: at the next start the customer tab shows the totals of the files
// ticked there now, or "----", and a Save writes what it shows; then West,
// listed again, as CheckWest says.
void CheckTotalsThenWest(MeasTabsEnv& t, int& known)
{
    CheckTotalsShownAndSaved(t, known);
    CheckWest(t);
}

void DeleteTicked(MeasTabsEnv& t)
{
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
}

} // namespace

TEST_P(KilledCommands, AMoveOfReadOutFilesIntoTheHistory)
{
    int known = 0;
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
                     }},
                    share(), [&](MeasTabsEnv& t) { CheckTotalsThenWest(t, known); });
    // Killed before its first write, the customer tab shows the totals West had.
    if (share().takes(0)) {
        EXPECT_GT(known, 0);
    }
}

TEST_P(KilledCommands, DeleteTickedData)
{
    int known = 0;
    KillAtEveryStep({"Delete Ticked Data", [](MeasTabsEnv&) {}, DeleteTicked}, share(),
                    [&](MeasTabsEnv& t) { CheckTotalsThenWest(t, known); });
    if (share().takes(0)) {
        EXPECT_GT(known, 0);
    }
}

// Every measurement of West ticked and deleted, killed at every step: at
// the next start the customer tab shows the totals of the files ticked
// there now, or "----", never those of files gone; a Save writes what it
// shows.
TEST_P(KilledCommands, DeleteTickedDataOfEveryMeasurement)
{
    int known = 0;
    KillAtEveryStep({"Delete Ticked Data of every measurement",
                     [](MeasTabsEnv& t) {
                         MeasTabsEnv::tick(t.measList(), {2, 4, 7});
                     },
                     DeleteTicked},
                    share(), [&](MeasTabsEnv& t) { CheckTotalsShownAndSaved(t, known); });
    if (share().takes(0)) {
        EXPECT_GT(known, 0);
    }
}

// Another copy of the program moved 0027 into West and ticked it: Delete
// Ticked Data here shows the list again first, and says so; done again
// then, and killed at every step, the customer tab shows at the next start
// the totals of the files ticked there now, or "----"; a Save writes what
// it shows.
TEST_P(KilledCommands, DeleteTickedDataOnceTheListWasShownAgain)
{
    int known = 0;
    KillAtEveryStep({"Delete Ticked Data once the list was shown again",
                     [](MeasTabsEnv& t) {
                         const QString west = t.history(West);
                         const QStringList moved = WriteHistoryMeasurements(
                             west, {{27, "03", "15:00:00"}}, [](int n) { return QString::number(180 + n); });
                         std::optional<NamedTicks> ticks = ReadNamedTicks(west);
                         ASSERT_TRUE(ticks);
                         ticks->files.insert(moved.first());
                         WriteTickMemory(west, TickMemoryFor(*ticks, HistoryMeasFiles(west)));
                         t.Click("CmdDataControl", 0);
                         ASSERT_EQ(t.TakeMessages(),
                                   QStringList{Ui(UiHistoryListedAgain) + QStringLiteral("\r\n\r\n") + west +
                                               u'/' + moved.first()});
                         ASSERT_EQ(TickedInList().size(), 4);
                     },
                     DeleteTicked},
                    share(), [&](MeasTabsEnv& t) { CheckTotalsShownAndSaved(t, known); });
    if (share().takes(0)) {
        EXPECT_GT(known, 0);
    }
}

TEST_P(KilledDeletions, DeleteHistoryLeavesItWholeOrGoneAndEveryOtherHistoryWholeOnItsPage)
{
    Deletions t(spelling());
    const QByteArray deleted = t.spelled(kDeleted);
    ASSERT_TRUE(FoldersIn(t.pristine, t.spelledPath(kChosen)).value(deleted).contains(".heliodex-ticks"))
        << "ticked by the program";
    const QString copy = QStringLiteral("3_南面 - コピー");
    KillBeforeEachStep(
        "Delete History", [&] { t.arrange(); }, [&] { t.deleteShown(); },
        [&] {
            t.expectWholeOnPages(deleted, {t.spelled(copy), "Documents"}, {copy});
            if (::testing::Test::HasFatalFailure())
                return;

            // The copy stays a copy beside 南面 wherever the renumbering
            // stopped, and no save is refused for it.
            t.Type("TxtIn", 6, "03-2222");
            t.Click("CmdBtn", 0);
            EXPECT_EQ(t.TakeMessages(), QStringList());
            EXPECT_EQ(LineOf(t.customer(kChosen) + "/UserData.csv", 6), "03-2222");
        },
        share());
}

TEST_P(KilledDeletions, DeleteHistoryRenumberingHistoriesOfOneNumberLeavesEachWholeOnAPageOfItsOwn)
{
    Deletions t(spelling(), QList<SpelledHistory>(std::begin(kOneNumber), std::end(kOneNumber)), 5);
    t.arrange();
    ASSERT_EQ(t.Text("TxtIn", 11), "Damson");
    const QString copy = QStringLiteral("1_Berry - Copy");
    KillBeforeEachStep(
        "Delete History", [&] { t.arrange(); }, [&] { t.deleteShown(); },
        [&] {
            t.expectWholeOnPages(t.spelled("3_Damson"), {t.spelled(copy), "Documents"}, {copy});
        },
        share());
}

TEST_P(KilledDeletions, DeleteCustomerLeavesItWholeOrGone)
{
    Deletions t(spelling());
    const Tree other = t.subtree(kOther);
    const Tree chosen = t.subtree(kChosen);
    KillBeforeEachStep(
        "Delete Customer", [&] { t.arrange(); },
        [&] {
            t.Dialogs().answer(vbYes);
            t.Dialogs().answer(vbYes);
            t.Click("CmdBtn", 1);
        },
        [&] {
            // Listed again, as at the next start.
            UserListIni(true);
            t.TakeMessages();
            ExpectNoNameOfTheProgramsOwn(t.tree());
            EXPECT_EQ(t.subtree(kOther), other);
            EXPECT_EQ(t.subtree(kChosen), t.RowOf("C001") > 0 ? chosen : Tree());
            EXPECT_GT(t.RowOf("C002"), 0);
        },
        share());
}

INSTANTIATE_SPELLED_SHARES(KilledDeletions);
INSTANTIATE_SWEEP_SHARES(KilledCommands);
