// The tick memory and the tick names beside it: a load puts each tick on the
// file its line was written for, whatever was added, removed or renamed
// since; where it cannot know that, it clears the ticks and says so. The
// tick names are the program's own file: listings keep it, a backup copies
// it.
#include "MeasTabWindow.h"

#include "instrument/MeasFile.h"
#include "measview/HistoryLoad.h"
#include "measview/MeasList.h"
#include "measview/TickMemory.h"
#include "measview/Totals.h"
#include "platform/AnsiCodec.h"
#include "platform/NumText.h"
#include "platform/PathText.h"
#include "platform/TemporaryNames.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <utility>

namespace {

// Measurement file k's name; they sort by k.
QString N(int k)
{
    return QStringLiteral("240503_1015%1_0001-01-01.csv").arg(k, 2, 10, QLatin1Char('0'));
}

QStringList Names(std::initializer_list<int> ks)
{
    QStringList out;
    for (int k : ks)
        out << N(k);
    return out;
}

std::vector<std::uint8_t> Ticks(std::initializer_list<int> flags)
{
    return std::vector<std::uint8_t>(flags.begin(), flags.end());
}

// The box that tells that ticks were cleared, with what the program found
// (UI text `found`) and the files named.
QString ClearedBox(int found, const QStringList& files = {})
{
    QString text = QStringLiteral("Heliodex|") + Global::UiText.value(UiTicksCleared) +
                   QStringLiteral("\r\n\r\n") + Global::UiText.value(found);
    for (const QString& file : files)
        text += QStringLiteral("\r\n") + file;
    return text;
}

} // namespace

TEST(TickMemory, EachTickGoesToTheFileItsLineWasWrittenFor)
{
    // Written with the total row and files 1 and 3 of 1 to 3 ticked.
    const TickMemoryImage image = TickMemoryFor({true, {N(1), N(3)}}, Names({3, 1, 2}));
    ASSERT_EQ(image.bytes, QByteArray("True\r\nTrue\r\nFalse\r\nTrue\r\n"));
    const QByteArray names = TickNamesBytes(image, std::nullopt, std::nullopt);
    // File 3 renamed to 9 by a command: its tick under both names.
    TickMemoryImage renaming = image;
    AddRenames(renaming, {{N(3), N(9)}});
    const QByteArray renamingNames = TickNamesBytes(renaming, std::nullopt, std::nullopt);
    const QByteArray otherTicks = "True\r\nFalse\r\nTrue\r\nFalse\r\n";
    const QByteArray noTicks = "True\r\nFalse\r\nFalse\r\nFalse\r\n";
    // File 3 about to be removed by a command.
    TickMemoryImage removing = image;
    AddRenames(removing, FileRemovals({QStringLiteral("/h/") + N(3)}));
    const QByteArray removingNames = TickNamesBytes(removing, std::nullopt, std::nullopt);
    using enum TicksCleared;

    const struct {
        const char* what;
        std::optional<QByteArray> memory, names;
        QStringList loaded, beyond;
        std::vector<std::uint8_t> ticks;
        TicksCleared cleared;
        QStringList dropped;
    } cases[] = {
        {"as written", image.bytes, names, Names({1, 2, 3}), {}, Ticks({1, 1, 0, 1}), None, {}},
        {"a file added by hand",
         image.bytes,
         names,
         Names({0, 1, 2, 3}),
         {},
         Ticks({1, 0, 1, 0, 1}),
         None,
         {}},
        {"a ticked file removed or renamed by hand",
         image.bytes,
         names,
         Names({2, 3, 4}),
         {},
         Ticks({1, 0, 1, 0}),
         FilesChanged,
         Names({1})},
        {"a ticked file now past the 800th", image.bytes, names, Names({2, 3}), Names({1}), Ticks({1, 0, 1}),
         FilesChanged, Names({1})},
        {"renamed by a command, before the rename",
         image.bytes,
         renamingNames,
         Names({1, 2, 3}),
         {},
         Ticks({1, 1, 0, 1}),
         None,
         {}},
        {"renamed by a command, after the rename",
         image.bytes,
         renamingNames,
         Names({1, 2, 9}),
         {},
         Ticks({1, 1, 0, 1}),
         None,
         {}},
        {"removed by a command, before the removal",
         image.bytes,
         removingNames,
         Names({1, 2, 3}),
         {},
         Ticks({1, 1, 0, 1}),
         None,
         {}},
        {"removed by a command, after the removal",
         image.bytes,
         removingNames,
         Names({1, 2}),
         {},
         Ticks({1, 1, 0}),
         None,
         {}},
        // Another writer's CheckMemory.csv (a hand edit, an older program, a
        // copy that keeps no tick names), or tick names that say nothing:
        // read by position, as without tick names.
        {"another CheckMemory.csv than the names'",
         otherTicks,
         names,
         Names({1, 2, 3}),
         {},
         Ticks({1, 0, 1, 0}),
         None,
         {}},
        {"another that ticks no measurement",
         noTicks,
         names,
         Names({1, 2, 3}),
         {},
         Ticks({1, 0, 0, 0}),
         None,
         {}},
        {"names emptied", image.bytes, QByteArray(), Names({1, 2, 3}), {}, Ticks({1, 1, 0, 1}), None, {}},
        {"names cut short",
         image.bytes,
         names.left(names.indexOf(N(2).toUtf8())),
         Names({1, 2, 3}),
         {},
         Ticks({1, 1, 0, 1}),
         None,
         {}},
        {"names that are no tick names",
         image.bytes,
         QByteArray("True\r\n"),
         Names({1, 2, 3}),
         {},
         Ticks({1, 1, 0, 1}),
         None,
         {}},
        {"another CheckMemory.csv whose lines do not fit the files",
         otherTicks,
         names,
         Names({1, 2, 3, 4}),
         {},
         Ticks({0, 0, 0, 0, 0}),
         MemoryChanged,
         {}},
        {"another CheckMemory.csv, more than 800 files",
         otherTicks,
         names,
         Names({1, 2, 3}),
         Names({4}),
         Ticks({0, 0, 0, 0}),
         MemoryChanged,
         {}},
        {"no names: one line per row, by position",
         otherTicks,
         std::nullopt,
         Names({1, 2, 3}),
         {},
         Ticks({1, 0, 1, 0}),
         None,
         {}},
        {"no names: lines that do not fit the files",
         otherTicks,
         std::nullopt,
         Names({1, 2, 3, 4}),
         {},
         Ticks({0, 0, 0, 0, 0}),
         None,
         {}},
        {"no names, more than 800 files",
         otherTicks,
         std::nullopt,
         Names({1, 2, 3}),
         Names({4}),
         Ticks({0, 0, 0, 0}),
         FilesChanged,
         {}},
        {"no names, more than 800 files, lines that do not fit",
         otherTicks,
         std::nullopt,
         Names({1, 2}),
         Names({4}),
         Ticks({0, 0, 0}),
         None,
         {}},
        {"no tick memory", std::nullopt, names, Names({1, 2, 3}), {}, Ticks({0, 0, 0, 0}), None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlacedTicks placed = PlaceTicks(c.memory, c.names, c.loaded, c.beyond);
        EXPECT_EQ(placed.ticks, c.ticks);
        EXPECT_EQ(placed.cleared, c.cleared);
        EXPECT_EQ(placed.dropped, c.dropped);
    }
}

// The names are written before CheckMemory.csv: until that is replaced, its
// own names stay beside the new ones, so that a write killed between the
// two leaves every tick where it was.
TEST(TickMemory, ACheckMemoryNotYetReplacedKeepsItsNames)
{
    const QStringList files = Names({1, 2, 3});
    const TickMemoryImage first = TickMemoryFor({false, {N(1)}}, files);
    const TickMemoryImage second = TickMemoryFor({false, {N(3)}}, files);
    const TickMemoryImage third = TickMemoryFor({false, {N(2)}}, files);
    const QByteArray names1 = TickNamesBytes(first, std::nullopt, std::nullopt);
    const QByteArray names2 = TickNamesBytes(second, first.bytes, names1);
    EXPECT_EQ(PlaceTicks(first.bytes, names2, files, {}).ticks, Ticks({0, 1, 0, 0}));
    EXPECT_EQ(PlaceTicks(second.bytes, names2, files, {}).ticks, Ticks({0, 0, 0, 1}));
    // Only the memory on disk keeps its names: not one replaced before.
    const QByteArray names3 = TickNamesBytes(third, second.bytes, names2);
    EXPECT_EQ(PlaceTicks(second.bytes, names3, files, {}).ticks, Ticks({0, 0, 0, 1}));
    EXPECT_EQ(PlaceTicks(first.bytes, names2, Names({2, 3}), {}).cleared, TicksCleared::FilesChanged);
    EXPECT_EQ(PlaceTicks(first.bytes, names3, Names({2, 3}), {}).cleared, TicksCleared::MemoryChanged);
    // Written again as it stands, the names do not change; with a file
    // renamed, its record is written anew.
    EXPECT_EQ(TickNamesBytes(second, second.bytes, names2), names2);
    TickMemoryImage renaming = second;
    AddRenames(renaming, {{N(3), N(9)}});
    const QByteArray names4 = TickNamesBytes(renaming, second.bytes, names2);
    EXPECT_EQ(names4, TickNamesBytes(renaming, std::nullopt, std::nullopt));
    EXPECT_EQ(PlaceTicks(second.bytes, names4, Names({1, 2, 9}), {}).ticks, Ticks({0, 0, 0, 1}));
}

// The totals stored are shown only while exactly the files they were summed
// from are ticked and in the folder, each as it was when summed (its size
// and last write). History of files 1 and 2 whose totals were summed from
// file 1; then file 2 ticked as well, a save of the ticks and totals
// stopped at each of its steps, and the ticks and files changed by hand or
// by commands since. The rule opens no measurement file: these are empty,
// each last written at a time of its own.
TEST(TickMemory, TheTotalsStoredAreShownWhileTheFilesTheyWereSummedFromAreTickedAndThere)
{
    const QTemporaryDir dir;
    const QString h = dir.path();
    const auto writtenAt = [](int k) { return QDateTime(QDate(2024, 5, 3), QTime(10, 15, k), Qt::UTC); };
    FileStamps stamps;
    for (int k : {1, 2, 9})
        stamps.insert(N(k), FileStamp{0, writtenAt(k).toMSecsSinceEpoch() * 1000000});
    const auto put = [&](int k, const QByteArray& bytes, const QDateTime& at) {
        PutTestFile(h + u'/' + N(k), bytes);
        QFile f(h + u'/' + N(k));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
    };
    const QByteArray none = "Roof\r\n2024/05/03\r\n\r\n\r\n\r\n";
    const QByteArray one = "Roof\r\n2024/05/03\r\nSEL_OK,251.00\r\nSEL_OK,40.2\r\nSEL_OK,8.125\r\n";
    const QByteArray both = "Roof\r\n2024/05/03\r\nSEL_OK,431.00\r\nSEL_OK,40.1\r\nSEL_OK,16.2\r\n";
    const auto summed = [&](const QByteArray& measData, const TickMemoryImage& image) {
        return TotalsSources{
            TotalsFingerprint(none), SummedFromTicks(TotalsFingerprint(measData), image, stamps), {}};
    };
    const TickMemoryImage first = TickMemoryFor({false, {N(1)}}, Names({1, 2}));
    const QByteArray firstNames = TickNamesBytes(first, std::nullopt, std::nullopt, summed(one, first));
    // File 2 ticked as well: the names of both memories, the records of both
    // totals, until the next write.
    const TickMemoryImage second = TickMemoryFor({false, {N(1), N(2)}}, Names({1, 2}));
    TotalsSources next = summed(both, second);
    next.stored = TotalsFingerprint(one);
    const QByteArray secondNames = TickNamesBytes(second, first.bytes, firstNames, next);
    // File 2 renamed to 9 by the time edit, which rewrites it, before and
    // after the rename.
    TickMemoryImage renaming = TickMemoryFor({false, {N(1), N(2), N(9)}}, Names({1, 2}));
    AddRenames(renaming, {{N(2), N(9)}});
    const QByteArray renamingNames = TickNamesBytes(
        renaming, second.bytes, secondNames, {TotalsFingerprint(both), std::nullopt, {{N(2), N(9)}}});
    // Then the totals written again with the stamp of file 9 as written.
    const TickMemoryImage renamed = TickMemoryFor({false, {N(1), N(9)}}, Names({1, 9}));
    TotalsSources again = summed(both, renamed);
    again.stored = TotalsFingerprint(both);
    const QByteArray renamedNames = TickNamesBytes(renamed, renaming.bytes, renamingNames, again);
    // As a build before the records of totals wrote it, and as the build
    // before their stamps did.
    QByteArray earlier = secondNames;
    earlier.truncate(earlier.indexOf("@#"));
    QByteArray unstamped = secondNames;
    unstamped.replace("@#", "@+");
    for (int k : {1, 2})
        unstamped.replace(' ' + QByteArray::number(stamps[N(k)].modified), "")
            .replace(N(k).toLatin1() + " 0", N(k).toLatin1());
    ASSERT_FALSE(unstamped.contains(QByteArray::number(stamps[N(1)].modified)));
    const QByteArray flipped = "False\r\nFalse\r\nTrue\r\n";

    const struct {
        const char* what;
        QList<int> files;
        std::optional<QByteArray> memory, names;
        QByteArray measData;
        bool shown;
        std::function<void()> byHand = {};
    } cases[] = {
        {"as written", {1, 2}, first.bytes, firstNames, one, true},
        {"no totals stored", {1, 2}, first.bytes, firstNames, none, true},
        {"the names of the next ticks written", {1, 2}, first.bytes, secondNames, one, true},
        {"the next ticks written, not their totals", {1, 2}, second.bytes, secondNames, one, false},
        {"the next ticks and their totals written", {1, 2}, second.bytes, secondNames, both, true},
        {"their totals written, the ticks not", {1, 2}, first.bytes, secondNames, both, false},
        {"a file added, unticked", {1, 2, 3}, second.bytes, secondNames, both, true},
        {"a ticked file deleted", {1}, second.bytes, secondNames, both, false},
        {"every ticked file deleted", {}, second.bytes, secondNames, both, false},
        {"a ticked file changed by hand: its size",
         {1, 2},
         second.bytes,
         secondNames,
         both,
         false,
         [&] { put(2, "7", writtenAt(2)); }},
        {"a ticked file changed by hand: its last write",
         {1, 2},
         second.bytes,
         secondNames,
         both,
         false,
         [&] { put(2, {}, writtenAt(2).addMSecs(1)); }},
        {"an unticked file changed by hand",
         {1, 2},
         first.bytes,
         firstNames,
         one,
         true,
         [&] { put(2, "7", writtenAt(3)); }},
        {"a ticked file rewritten by a command, before the rename",
         {1, 2},
         renaming.bytes,
         renamingNames,
         both,
         false},
        {"a ticked file rewritten by a command, after the rename",
         {1, 9},
         renaming.bytes,
         renamingNames,
         both,
         false},
        {"a ticked file rewritten by a command, its totals written again",
         {1, 9},
         renamed.bytes,
         renamedNames,
         both,
         true},
        {"a ticked file renamed by hand", {1, 9}, second.bytes, secondNames, both, false},
        {"lines flipped by hand", {1, 2}, flipped, secondNames, both, false},
        {"lines by hand ticking the files summed",
         {1, 2},
         QByteArray("True\r\nTrue\r\nTrue\r\n"),
         secondNames,
         both,
         true},
        {"lines by hand for more files than there are",
         {1, 2},
         QByteArray("False\r\nTrue\r\nTrue\r\nTrue\r\n"),
         secondNames,
         both,
         false},
        {"no tick memory", {1, 2}, std::nullopt, secondNames, both, false},
        {"tick names of an earlier build", {1, 2}, second.bytes, earlier, both, false},
        {"tick names of the build before stamps", {1, 2}, second.bytes, unstamped, both, false},
        {"tick names that are none", {1, 2}, second.bytes, QByteArray("True\r\n"), both, false},
        {"no tick names, lines that fit", {1, 2}, flipped, std::nullopt, both, true},
        {"no tick names, lines that do not fit", {1, 2, 3}, flipped, std::nullopt, both, false},
        {"no tick names, no tick memory", {1, 2}, std::nullopt, std::nullopt, both, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(h).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(h));
        for (int k : c.files)
            put(k, QByteArray(), writtenAt(k));
        for (const auto& [name, bytes] :
             {std::pair{TickMemoryFileName, c.memory}, {TickNamesFileName, c.names}})
            if (bytes)
                PutTestFile(h + u'/' + name, *bytes);
        if (c.byHand)
            c.byHand();
        EXPECT_EQ(StoredTotalsBelongToTicks(h, c.measData), c.shown);
    }
    // Only the records of the totals stored and of those written are kept.
    again = summed(both, second);
    again.stored = TotalsFingerprint(both);
    const QByteArray kept = TickNamesBytes(first, second.bytes, secondNames, again);
    EXPECT_EQ(kept.count("@#"), 1);
    // Written again as it stands, nothing changes.
    EXPECT_EQ(TickNamesBytes(second, second.bytes, secondNames, again), secondNames);
    // Another view's totals of the same ticks, then the first view's again,
    // as switching the view and back stores them: the names are written
    // once.
    const QByteArray pmCorrected = "Roof\r\n2024/05/03\r\nSEL_OK,433.50\r\nSEL_OK,40.9\r\nSEL_OK,16.5\r\n";
    TotalsSources toOther = summed(pmCorrected, second);
    toOther.stored = TotalsFingerprint(both);
    const QByteArray switched = TickNamesBytes(second, second.bytes, secondNames, toOther);
    EXPECT_NE(switched, secondNames);
    TotalsSources back = again;
    back.stored = TotalsFingerprint(pmCorrected);
    EXPECT_EQ(TickNamesBytes(second, second.bytes, switched, back), switched);
    // Totals over a ticked file that could not be read (no stamp) are
    // summed from nothing that can be vouched for.
    FileStamps without = stamps;
    without.remove(N(2));
    EXPECT_FALSE(SummedFromTicks(TotalsFingerprint(both), second, without));
    EXPECT_TRUE(SummedFromTicks(TotalsFingerprint(one), first, without));
}

TEST(TickMemory, TheTickNamesAreKeptByListingsAndBackedUp)
{
    TestEnv env;
    const QString history = env.dataFolder() + QStringLiteral("/USER_DATA/A001_Kato/1_Roof");
    ASSERT_TRUE(QDir().mkpath(history));
    WriteTickMemory(history, TickMemoryFor({true, {N(1)}}, Names({1, 2})));
    const QString names = history + u'/' + TickNamesFileName;
    const QByteArray bytes = FileBytes(names);
    ASSERT_TRUE(bytes.startsWith("Heliodex tick names")) << bytes.toStdString();

    // No temporary file of the write path: the clean-up of a listing below
    // the data folder leaves it, and the listing shows it as any other file.
    EXPECT_EQ(TemporaryStateOf(TickNamesFileName.toUtf8()), TemporaryState::None);
    bool listed = false;
    for (const DiskEntry& e : ListFolder(history).entries)
        listed = listed || e.name == TickNamesFileName;
    EXPECT_TRUE(listed);
    EXPECT_EQ(FileBytes(names), bytes);

    // A backup copies it with the CheckMemory.csv it goes with.
    const QTemporaryDir backup;
    const QString copy = backup.path() + QStringLiteral("/copy");
    const TreeCopy copied = CopyTreePlainly(
        history, copy, [](const AppError& e) { ADD_FAILURE() << e.description.toStdString(); }, {});
    EXPECT_EQ(copied.notCopied(), 0);
    EXPECT_EQ(FileBytes(copy + u'/' + TickNamesFileName), bytes);
    EXPECT_EQ(FileBytes(copy + QStringLiteral("/CheckMemory.csv")),
              FileBytes(history + QStringLiteral("/CheckMemory.csv")));
}

// A history of 810 measurement files lists the first 800 by name. A file
// copied in by hand whose name sorts first takes no tick, pushes the 800th
// out of the list, and moves no tick onto another measurement: the tick of
// the one pushed out is cleared, which the user is told; the totals stored
// are those of the rows ticked. A data folder of an older program (no tick
// names) cannot tell which of more than 800 files its lines were written
// for: its ticks are cleared, and the user is told.
TEST(TickMemory, AFileCopiedIntoAHistoryOfMoreThan800MovesNoTick)
{
    MeasTabWindow t;
    const QString h = t.historyFolder();
    // 802 more measurements, measured on 25/01/01 one second apart, each of
    // its own Pm; after the fixture's eight in name order.
    MeasRecord rec =
        ReadMeasFile(h + QStringLiteral("/240503_101500_0001-01-01.csv"), MeasFileVariant::History);
    MeasFileWriteOptions options;
    options.variant = MeasFileVariant::History;
    QString source;
    for (int i = 0; i < 802; ++i) {
        rec.F[MeasRecord::Number] = QStringLiteral("%1-01-01").arg(1000 + i, 4, 10, QLatin1Char('0'));
        rec.F[MeasRecord::Date] = QStringLiteral("25/01/01");
        rec.F[MeasRecord::Time] = QTime(0, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss"));
        rec.F[15] = QString::number(1000 + i);
        source = h + u'/' + MeasFileName(rec);
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MeasFileBytes(rec, options));
    }
    t.open(0);
    ASSERT_EQ(Global::MeasFileCount, 800);
    const auto tickedNames = [] {
        QSet<QString> names;
        for (int i = 1; i <= Global::MeasFileCount; ++i)
            if (Global::DisplayTick[std::size_t(i)] == 1)
                names.insert(PathFileName(Global::MeasFilePaths[std::size_t(i) - 1]));
        return names;
    };
    // Of the measurements made here, every 37th and the 800th listed.
    for (int row = 10; row <= 801; row += 37)
        t.grid()->setTick(row, true);
    t.grid()->setTick(801, true);
    QSet<QString> ticked = tickedNames();
    const QString last = PathFileName(Global::MeasFilePaths[799]);
    ASSERT_TRUE(ticked.contains(last));
    ASSERT_GT(ticked.size(), 20);

    const QString copy = h + QStringLiteral("/240101_000000_9999-01-01.csv");
    ASSERT_TRUE(QFile::copy(source, copy));
    t.dialogs().log.clear();
    t.chooseHistory(QStringLiteral("空き"));
    t.chooseHistory();
    ASSERT_EQ(Global::MeasFileCount, 800);
    ASSERT_EQ(Global::MeasFilePaths[0], copy);
    ticked.remove(last);
    EXPECT_EQ(tickedNames(), ticked);
    EXPECT_EQ(t.boxes(), QStringList{ClearedBox(UiTickedFilesChanged, {last})});
    double pm = 0;
    for (const QString& name : std::as_const(ticked))
        pm += ReadMeasFile(h + u'/' + name, MeasFileVariant::History).F[15].toDouble();
    const QList<QByteArray> measData = FileBytes(h + QStringLiteral("/MeasData.csv")).split('\n');
    EXPECT_EQ(measData.value(2), "SEL_OK," + NumText::Format(pm, QStringLiteral("0.00")).toLatin1() + '\r');

    // Chosen again, nothing changed: the same ticks, nothing to tell.
    t.dialogs().log.clear();
    t.chooseHistory(QStringLiteral("空き"));
    t.chooseHistory();
    EXPECT_EQ(tickedNames(), ticked);
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();

    // As an older program leaves it: every line ticked, no tick names.
    ASSERT_TRUE(QFile::remove(h + u'/' + TickNamesFileName));
    ASSERT_TRUE(
        WriteFileAtomic(h + QStringLiteral("/CheckMemory.csv"), QByteArray("True\r\n").repeated(801)));
    t.chooseHistory(QStringLiteral("空き"));
    t.chooseHistory();
    EXPECT_TRUE(tickedNames().isEmpty());
    EXPECT_EQ(Global::DisplayTick[0], 0);
    EXPECT_EQ(t.boxes(), QStringList{ClearedBox(UiTickedFilesChanged)});
    EXPECT_EQ(FileBytes(h + QStringLiteral("/MeasData.csv")).split('\n').value(2), QByteArray("\r"));
}

namespace {

// The fixture history chosen again, as the user does: another one first.
void ChooseAgain(const MeasTabWindow& t)
{
    t.chooseHistory(QStringLiteral("空き"));
    t.chooseHistory();
}

// The measurements (records 1 and up) the list has ticked; their tick cells
// and row colours agree with the flags.
QList<int> TickedRecords(const MeasTabWindow& t)
{
    QList<int> ticked;
    for (int r = 1; r <= Global::MeasFileCount; ++r) {
        const bool flag = Global::DisplayTick[std::size_t(r)] == 1;
        EXPECT_EQ(bool(t.grid()->Tick(r + 1)), flag) << r;
        EXPECT_EQ(t.grid()->cellBackColor(r + 1, 0) == MeasTickedColor, flag) << r;
        EXPECT_EQ(Global::DisplayTickMemory[std::size_t(r)], flag) << r;
        if (flag)
            ticked << r;
    }
    return ticked;
}

// A CheckMemory.csv of `rows` measurement lines ticking `ticked`.
QByteArray MemoryTicking(int rows, const QList<int>& ticked)
{
    std::vector<bool> memory(std::size_t(rows) + 1, false);
    for (int r : ticked)
        memory[std::size_t(r)] = true;
    return TickMemoryBytes(memory);
}

// MeasData.csv's line 3 as the total of the measurements `ticked` of the
// loaded history (as measured) gives it.
QByteArray PmLineOf(const QList<int>& ticked)
{
    std::vector<MeasRecord> records = Global::MeasRawRecords;
    std::vector<std::uint8_t> ticks(std::size_t(Global::MeasFileCount) + 1, 0);
    for (int r : ticked)
        ticks[std::size_t(r)] = 1;
    TotalOfTicked(records, Global::MeasFileCount, ticks, TotalView::Shown);
    const QString pm = records[0].F[15];
    return pm == QStringLiteral("--") ? QByteArray() : "SEL_OK," + pm.toLatin1();
}

QByteArray StoredPmLine(const MeasTabWindow& t)
{
    return AnsiCodec::splitLineBytes(FileBytes(t.historyFolder() + QStringLiteral("/MeasData.csv"))).value(2);
}

} // namespace

// The fixture history as the program leaves it once chosen (measurements 1,
// 3 and 8 ticked, its tick names written), then its tick memory changed by
// another writer: lines set by hand, or written by position by a copy of
// the program that keeps no tick names; or the tick names made useless. The
// ticks the memory holds are the ticks shown and the totals are theirs;
// only where position cannot be trusted are the ticks cleared, and the user
// told what was found.
TEST(TickMemory, TicksAnotherWriterMadeAreReadByPosition)
{
    const QString third = QStringLiteral("240503_102000_0002-02-01.csv");
    const struct {
        const char* what;
        std::function<void(const QString& history)> change;
        QList<int> ticked;
        int found; // the UI text of what the user is told was found, 0: nothing told
        QStringList named;
    } cases[] = {
        {"lines set by hand",
         [](const QString& h) {
             ASSERT_TRUE(WriteFileAtomic(h + u'/' + TickMemoryFileName, MemoryTicking(8, {2, 5, 6})));
         },
         {2, 5, 6},
         0,
         {}},
        {"written by position for the files left after one was deleted",
         [](const QString& h) {
             ASSERT_TRUE(QFile::remove(h + QStringLiteral("/240503_103000_0003-01-02.csv")));
             ASSERT_TRUE(WriteFileAtomic(h + u'/' + TickMemoryFileName, MemoryTicking(7, {2, 6})));
         },
         {2, 6},
         0,
         {}},
        {"tick names emptied",
         [](const QString& h) { ASSERT_TRUE(WriteFileAtomic(h + u'/' + TickNamesFileName, QByteArray())); },
         {1, 3, 8},
         0,
         {}},
        {"tick names cut short",
         [](const QString& h) {
             const QByteArray names = FileBytes(h + u'/' + TickNamesFileName);
             ASSERT_TRUE(WriteFileAtomic(h + u'/' + TickNamesFileName, names.left(names.size() / 2)));
         },
         {1, 3, 8},
         0,
         {}},
        {"tick names holding a line of garbage",
         [](const QString& h) {
             QByteArray names = FileBytes(h + u'/' + TickNamesFileName);
             names.insert(names.indexOf('\n') + 1, "~#%&\r\n");
             ASSERT_TRUE(WriteFileAtomic(h + u'/' + TickNamesFileName, names));
         },
         {1, 3, 8},
         0,
         {}},
        {"lines that do not fit the files",
         [](const QString& h) {
             ASSERT_TRUE(WriteFileAtomic(h + u'/' + TickMemoryFileName, MemoryTicking(2, {1})));
         },
         {},
         UiTickMemoryChanged,
         {}},
        {"a ticked file renamed by hand",
         [&](const QString& h) {
             ASSERT_TRUE(
                 QFile::rename(h + u'/' + third, h + QStringLiteral("/240503_102500_0002-02-01.csv")));
         },
         {1, 8},
         UiTickedFilesChanged,
         {third}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeasTabWindow t;
        t.open(0);
        ASSERT_EQ(TickedRecords(t), QList<int>({1, 3, 8}));
        ASSERT_TRUE(QFile::exists(t.historyFolder() + u'/' + TickNamesFileName));
        c.change(t.historyFolder());
        t.dialogs().log.clear();
        ChooseAgain(t);
        EXPECT_EQ(TickedRecords(t), c.ticked);
        EXPECT_EQ(t.boxes(), c.found ? QStringList{ClearedBox(c.found, c.named)} : QStringList());
        EXPECT_EQ(StoredPmLine(t), PmLineOf(c.ticked));
        // Told once: chosen again, the same ticks and nothing to tell.
        t.dialogs().log.clear();
        ChooseAgain(t);
        EXPECT_EQ(TickedRecords(t), c.ticked);
        EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    }
}

// A folder (holding a file of the user's) where the tick names go is named
// once; the ticks work without tick names, and the user's folder stays.
TEST(TickMemory, TickNamesThatAreAFolderAreNamedOnceAndTheTicksWork)
{
    MeasTabWindow t;
    t.open(0);
    const QString names = t.historyFolder() + u'/' + TickNamesFileName;
    ASSERT_TRUE(QFile::remove(names));
    ASSERT_TRUE(QDir().mkpath(names));
    PutTestFile(names + QStringLiteral("/mine.txt"), "mine");
    t.dialogs().log.clear();
    ChooseAgain(t);
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 3, 8}));
    EXPECT_EQ(t.boxes(), QStringList{"CmbHistorySel_Click|ERROR No:75 Path/File access error: " + names});

    t.dialogs().log.clear();
    t.grid()->setTick(3, true);
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(FileBytes(t.historyFolder() + u'/' + TickMemoryFileName), MemoryTicking(8, {1, 2, 3, 8}));
    EXPECT_EQ(StoredPmLine(t), PmLineOf({1, 2, 3, 8}));
    ChooseAgain(t);
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 2, 3, 8}));
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(FileBytes(names + QStringLiteral("/mine.txt")), QByteArray("mine"));
}

// Another copy of the program on a shared data folder ticks measurement 5
// of the history this window shows (its tick memory written as the program
// writes it). A tick, an untick and an edit here change only their own
// tick: the other copy's stays, and the totals are those of both.
TEST(TickMemory, ATickHereKeepsTheTicksAnotherCopySaved)
{
    MeasTabWindow t;
    t.open(0);
    const QString h = t.historyFolder();
    const auto otherCopyTicks = [&](const QList<int>& records) {
        NamedTicks ticks;
        for (int r : records)
            ticks.files.insert(PathFileName(Global::MeasFilePaths[std::size_t(r - 1)]));
        WriteTickMemory(h, TickMemoryFor(ticks, HistoryMeasFiles(h)));
    };
    otherCopyTicks({1, 3, 5, 8});

    t.grid()->setTick(3, true);
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 2, 3, 5, 8}));
    EXPECT_EQ(FileBytes(h + u'/' + TickMemoryFileName), MemoryTicking(8, {1, 2, 3, 5, 8}));
    EXPECT_EQ(StoredPmLine(t), PmLineOf({1, 2, 3, 5, 8}));

    otherCopyTicks({1, 2, 3, 5});
    t.grid()->setTick(2, false);
    EXPECT_EQ(TickedRecords(t), QList<int>({2, 3, 5}));
    EXPECT_EQ(StoredPmLine(t), PmLineOf({2, 3, 5}));

    // The time of measurement 2 edited here, which renames its file, while
    // the other copy ticked measurement 1 again.
    otherCopyTicks({1, 2, 3, 5});
    Global::CurMeasRow = 2;
    Global::EditColMeas = 1;
    EXPECT_EQ(MeasListEditCommit(QStringLiteral("10:16:00")), MeasEditEnd::Closed);
    EXPECT_EQ(PathFileName(Global::MeasFilePaths[1]), QStringLiteral("240503_101600_0001-01-01.csv"));
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 2, 3, 5}));
    EXPECT_EQ(StoredPmLine(t), PmLineOf({1, 2, 3, 5}));
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    ChooseAgain(t);
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 2, 3, 5}));
}

// A row ticked after its file was deleted outside the program: the tick is
// refused, naming the file, and the totals stay those of the files there;
// the all button ticks the others and names it too.
TEST(TickMemory, ATickOnAMeasurementWhoseFileHasGoneNamesIt)
{
    MeasTabWindow t;
    t.open(0);
    const QString gone = Global::MeasFilePaths[1];
    ASSERT_TRUE(QFile::remove(gone));
    t.dialogs().log.clear();
    t.grid()->setTick(3, true);
    EXPECT_EQ(t.boxes(), QStringList{"ChkDspSel_Click|ERROR No:53 File not found: " + gone});
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 3, 8}));
    EXPECT_EQ(StoredPmLine(t), PmLineOf({1, 3, 8}));

    t.dialogs().log.clear();
    CmdDspAll_Click();
    EXPECT_EQ(t.boxes(), QStringList{"CmdDspAll_Click|ERROR No:53 File not found: " + gone});
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(StoredPmLine(t), PmLineOf({1, 3, 4, 5, 6, 7, 8}));
    // Pressed again, it unticks them all.
    t.dialogs().log.clear();
    CmdDspAll_Click();
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
    EXPECT_EQ(TickedRecords(t), QList<int>());
}

// While CheckMemory.csv may not be read (its mode binds the user), neither
// it nor the tick names is written: choosing the history and ticking name
// it, and nothing changes on disk. Once it can be read again, the next
// choice puts its ticks back.
TEST(TickMemory, ATickMemoryThatMayNotBeReadIsNotWrittenOver)
{
    MeasTabWindow t;
    t.open(0);
    t.grid()->setTick(3, true);
    const QString h = t.historyFolder();
    const QString memory = h + u'/' + TickMemoryFileName;
    QMap<QString, QByteArray> before;
    for (const QString& name : {TickMemoryFileName, TickNamesFileName, QStringLiteral("MeasData.csv")})
        before[name] = FileBytes(h + u'/' + name);

    OpenTreeToEveryone(Global::DataFolder);
    ASSERT_TRUE(QFile::setPermissions(memory, QFileDevice::WriteOwner));
    t.dialogs().log.clear();
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        ChooseAgain(t);
        const QStringList chosen = t.boxes();
        t.dialogs().log.clear();
        t.grid()->setTick(5, true);
        const bool taken = Global::DisplayTick[4] == 0 && !t.grid()->Tick(5);
        send((chosen.join(u'\n') + u'\t' + t.boxes().join(u'\n') + u'\t' + QString::number(taken)).toUtf8());
        return 0;
    });
    ASSERT_TRUE(QFile::setPermissions(memory, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
    const QStringList sent = QString::fromUtf8(r.output).split(u'\t');
    ASSERT_EQ(sent.size(), 3);
    const QString denied = "ERROR No:70 Permission denied: " + memory;
    EXPECT_EQ(sent[0], "DataViewTotalCalc|" + denied);
    EXPECT_EQ(sent[1], "ChkDspSel_Click|" + denied);
    EXPECT_EQ(sent[2], QStringLiteral("1"));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(FileBytes(h + u'/' + it.key()), it.value()) << it.key().toStdString();

    t.dialogs().log.clear();
    ChooseAgain(t);
    EXPECT_EQ(TickedRecords(t), QList<int>({1, 2, 3, 8}));
    EXPECT_TRUE(t.boxes().isEmpty()) << t.boxes().join(u'\n').toStdString();
}
