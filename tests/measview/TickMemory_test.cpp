// The tick memory and the tick names beside it: a load puts each tick on the
// file its line was written for, whatever was added, removed or renamed
// since; where it cannot know that, it clears the ticks and says so. The
// tick names are the program's own file: listings keep it, a backup copies
// it.
#include "MeasTabWindow.h"

#include "instrument/MeasFile.h"
#include "measview/TickMemory.h"
#include "platform/NumText.h"
#include "platform/PathText.h"
#include "platform/TemporaryNames.h"
#include "support/TestEnv.h"

#include <QTemporaryDir>
#include <QTime>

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

    const struct {
        const char* what;
        std::optional<QByteArray> memory, names;
        QStringList loaded, beyond;
        std::vector<std::uint8_t> ticks;
        bool lost;
    } cases[] = {
        {"as written", image.bytes, names, Names({1, 2, 3}), {}, Ticks({1, 1, 0, 1}), false},
        {"a file added by hand", image.bytes, names, Names({0, 1, 2, 3}), {}, Ticks({1, 0, 1, 0, 1}), false},
        {"a ticked file removed or renamed by hand",
         image.bytes,
         names,
         Names({2, 3, 4}),
         {},
         Ticks({1, 0, 1, 0}),
         false},
        {"a ticked file now past the 800th", image.bytes, names, Names({2, 3}), Names({1}), Ticks({1, 0, 1}),
         true},
        {"renamed by a command, before the rename",
         image.bytes,
         renamingNames,
         Names({1, 2, 3}),
         {},
         Ticks({1, 1, 0, 1}),
         false},
        {"renamed by a command, after the rename",
         image.bytes,
         renamingNames,
         Names({1, 2, 9}),
         {},
         Ticks({1, 1, 0, 1}),
         false},
        {"another CheckMemory.csv than the names'",
         otherTicks,
         names,
         Names({1, 2, 3}),
         {},
         Ticks({0, 0, 0, 0}),
         true},
        {"another CheckMemory.csv that ticks no measurement",
         noTicks,
         names,
         Names({1, 2, 3}),
         {},
         Ticks({0, 0, 0, 0}),
         false},
        {"no names: one line per row, by position",
         otherTicks,
         std::nullopt,
         Names({1, 2, 3}),
         {},
         Ticks({1, 0, 1, 0}),
         false},
        {"no names: lines that do not fit the files",
         otherTicks,
         std::nullopt,
         Names({1, 2, 3, 4}),
         {},
         Ticks({0, 0, 0, 0, 0}),
         false},
        {"no names, more than 800 files", otherTicks, std::nullopt, Names({1, 2, 3}), Names({4}),
         Ticks({0, 0, 0, 0}), true},
        {"no names, more than 800 files, lines that do not fit", otherTicks, std::nullopt, Names({1, 2}),
         Names({4}), Ticks({0, 0, 0}), false},
        {"names that are no tick names",
         image.bytes,
         QByteArray("True\r\n"),
         Names({1, 2, 3}),
         {},
         Ticks({0, 0, 0, 0}),
         true},
        {"no tick memory", std::nullopt, names, Names({1, 2, 3}), {}, Ticks({0, 0, 0, 0}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlacedTicks placed = PlaceTicks(c.memory, c.names, c.loaded, c.beyond);
        EXPECT_EQ(placed.ticks, c.ticks);
        EXPECT_EQ(placed.lost, c.lost);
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
    EXPECT_TRUE(PlaceTicks(first.bytes, names3, files, {}).lost);
    // Written again as it stands, the names do not change; with a file
    // renamed, its record is written anew.
    EXPECT_EQ(TickNamesBytes(second, second.bytes, names2), names2);
    TickMemoryImage renaming = second;
    AddRenames(renaming, {{N(3), N(9)}});
    const QByteArray names4 = TickNamesBytes(renaming, second.bytes, names2);
    EXPECT_EQ(names4, TickNamesBytes(renaming, std::nullopt, std::nullopt));
    EXPECT_EQ(PlaceTicks(second.bytes, names4, Names({1, 2, 9}), {}).ticks, Ticks({0, 0, 0, 1}));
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
    EXPECT_EQ(t.boxes(), QStringList{QStringLiteral("Heliodex|") + Global::UiText.value(UiTicksCleared)});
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
    EXPECT_EQ(t.boxes(), QStringList{QStringLiteral("Heliodex|") + Global::UiText.value(UiTicksCleared)});
    EXPECT_EQ(FileBytes(h + QStringLiteral("/MeasData.csv")).split('\n').value(2), QByteArray("\r"));
}
