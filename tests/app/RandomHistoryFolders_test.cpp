// Many random sets of history folders for one customer, as copies of the
// program and file managers leave them: numbers repeated, names repeated,
// gaps, and copies in every spelling a file manager gives them. Each set is
// chosen, then each of its pages deleted in turn from a fresh copy of the
// set, all through the window's own handlers, and after every step: every
// folder named after its own history is on exactly one page, in page order,
// with all its files byte for byte; no copy is a page or written; a Save of
// a Phone 1 edit goes through unless two pages show one name, when the
// refusal names both; nothing is renamed but by the renumbering asked for.
// Then Delete History once more on a random page, with a random change
// from outside while its question is open (DeleteWithAChangeOutside).
// Some sets hold histories numbered outside the pages (0, 00, 100, 120),
// named at every choice and never renamed, and some a history folder the
// program may not read (run as an ordinary user), which is a page named
// whenever it is shown, and which no command renames or writes.
//
// CI runs fixed seeds; a failure names its seed. HELIODEX_SEED=<seed>
// replays that set first (in the spelling of that seed).
#include "SpelledDataFolder.h"

#include "customers/CustomerList.h"
#include "customers/UserData.h"
#include "support/ChildProcess.h"

#include "instrument/DataControl.h"
#include "measview/MeasViewTab.h"
#include "platform/PathText.h"

#include <QRegularExpression>

#include <random>

#include <sys/stat.h>

using namespace MeasTabsTest;

namespace {

const QString kKey = QStringLiteral("R001_乱数");
const QStringList kNames = {"East", "West", "屋根", "北", "Roof", "南面"};
const QStringList kCopySpellings = {" - Copy", " (2)", ".bak", " - コピー"};
constexpr int kSetsPerSpelling = 3;

using Tree = QMap<QByteArray, QByteArray>;

struct SetFolder {
    QString name;        // the folder's
    QString history;     // the name its MeasData.csv holds
    QString copyOf;      // the history folder it is a copy of; empty for a history
    bool locked = false; // the program may not read it
};

int Number(const QString& folder)
{
    return folder.section(u'_', 0, 0).toInt();
}

// Numbered outside the pages' 1 to 99.
bool OffPage(const QString& folder)
{
    return Number(folder) < 1 || Number(folder) > Customer::MaxHistories;
}

// The folder of `set` the program may not read; empty when none.
QString Locked(const QList<SetFolder>& set)
{
    for (const SetFolder& f : set)
        if (f.locked)
            return f.name;
    return QString();
}

QString Rest(const QString& folder)
{
    return folder.section(u'_', 1);
}

// Pages by the numbers of their folders, folders of one number as a folder
// lists them.
bool PageBefore(const QString& a, const QString& b)
{
    if (Number(a) != Number(b))
        return Number(a) < Number(b);
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Two to six histories numbered 1 to 6 and up to three copies of them.
QList<SetFolder> RandomSet(std::mt19937& rng)
{
    const auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    QList<SetFolder> set;
    QStringList names;
    for (int i = pick(2, 6); i > 0; --i) {
        const QString history = kNames[pick(0, int(kNames.size()) - 1)];
        const QString name = QString::number(pick(1, 6)) + u'_' + history;
        if (!names.contains(name)) {
            set.append({name, history, {}});
            names << name;
        }
    }
    const qsizetype histories = set.size();
    for (int i = pick(0, 3); i > 0; --i) {
        const SetFolder original = set[pick(0, int(histories) - 1)];
        const QString name = original.name + kCopySpellings[pick(0, int(kCopySpellings.size()) - 1)];
        if (!names.contains(name)) {
            set.append({name, original.history, original.name});
            names << name;
        }
    }
    // Histories numbered outside the pages, and one folder, of those no
    // copy was made of, that may not be read.
    for (int i = pick(-1, 2); i > 0; --i) {
        const QString history = kNames[pick(0, int(kNames.size()) - 1)];
        const QString name = QStringList{"0", "00", "100", "120"}[pick(0, 3)] + u'_' + history;
        if (!names.contains(name)) {
            set.append({name, history, {}});
            names << name;
        }
    }
    QList<int> lockable;
    for (int i = 0; i < set.size(); ++i)
        if (set[i].copyOf.isEmpty() &&
            std::none_of(set.begin(), set.end(), [&](const SetFolder& f) { return f.copyOf == set[i].name; }))
            lockable << i;
    if (pick(0, 1) == 1 && !lockable.isEmpty())
        set[lockable[pick(0, int(lockable.size()) - 1)]].locked = true;
    return set;
}

class RandomFolders : public SpelledDataFolder {
  public:
    explicit RandomFolders(Spelling s) : SpelledDataFolder(s)
    {
        putCustomer(kKey, "R001", "乱数");
        Load();
        TakeMessages();
    }

    // Lays the set out anew and chooses the customer; the boxes shown.
    QStringList lay(const QList<SetFolder>& set)
    {
        const QByteArray users = QFile::encodeName(Users());
        lock(false);
        std::filesystem::remove_all((users + '/' + spelledPath(kKey)).toStdString());
        if (pristine.isEmpty()) {
            putCustomer(kKey, "R001", "乱数");
            for (int i = 0; i < set.size(); ++i)
                putHistory(kKey, {set[i].name, set[i].history, QStringLiteral("memo %1").arg(i), {}});
            pristine = subtree(kKey);
            pristineEntries = entries();
        } else {
            for (auto [path, bytes] : pristine.asKeyValueRange()) {
                if (bytes == "<folder>")
                    ::mkdir((users + '/' + path).constData(), 0755);
                else
                    PutRawTestFile(users, path.split('/'), bytes);
            }
        }
        locked = Locked(set);
        lock(true);
        Global::TabModified = {};
        UserListIni(true);
        ClickCustomer("R001");
        return TakeMessages();
    }

    // The folder that may not be read made so (mode 000), or readable.
    void lock(bool on) const
    {
        if (!locked.isEmpty())
            ::chmod((QFile::encodeName(Users()) + '/' + spelledPath(kKey + u'/' + locked)).constData(),
                    on ? 0 : 0755);
    }
    // Looked at as they are, the folder that may not be read too.
    QMap<QByteArray, Tree> entries() const
    {
        lock(false);
        QMap<QByteArray, Tree> out = entriesIn(kKey);
        lock(true);
        return out;
    }
    // The text of the box naming the folder that may not be read.
    QString lockedNamed() const { return "ERROR No:70 Permission denied: " + customer(kKey) + u'/' + locked; }

    Tree pristine;
    QMap<QByteArray, Tree> pristineEntries;
    QString locked;
};

// Every history numbered outside the pages is named in a box of `boxes`
// (those of a choice of the customer).
void CheckOffPagesNamed(RandomFolders& t, const QList<SetFolder>& set, const QStringList& boxes)
{
    for (const SetFolder& f : set) {
        const auto named = [&](const QString& box) {
            return box.contains(Ui(UiHistoriesOffPages)) &&
                   box.split("\r\n").contains(t.customer(kKey) + u'/' + f.name);
        };
        EXPECT_TRUE(!OffPage(f.name) || std::any_of(boxes.begin(), boxes.end(), named))
            << "not named: " << f.name.toStdString();
    }
}

// Checks the customer as chosen after the histories of `set` were laid out
// and the page of `deleted` (none: empty) deleted: the disk, the pages and
// the copies, then a Save of a Phone 1 edit.
void Check(RandomFolders& t, const QList<SetFolder>& set, const QString& deleted, const QStringList& boxes)
{
    QStringList histories;
    for (const SetFolder& f : set)
        if (f.copyOf.isEmpty() && !OffPage(f.name))
            histories << f.name;
    std::sort(histories.begin(), histories.end(), PageBefore);

    // The disk: what was there, the histories that stay under the numbers
    // of their places, the deleted one gone, nothing else renamed.
    const QMap<QByteArray, Tree> now = t.entries();
    QMap<QByteArray, QString> expected; // folder on disk -> the folder it was
    QStringList pages;
    int position = 0;
    for (const QString& h : histories) {
        if (h == deleted)
            continue;
        const QString name = deleted.isEmpty() ? h : QString::number(++position) + u'_' + Rest(h);
        expected.insert(t.spelled(name), h);
        pages << name;
    }
    QStringList copies, copiesOfDeleted;
    for (const SetFolder& f : set)
        if (!f.copyOf.isEmpty()) {
            expected.insert(t.spelled(f.name), f.name);
            (f.copyOf == deleted ? copiesOfDeleted : copies) << f.name;
        } else if (OffPage(f.name)) {
            expected.insert(t.spelled(f.name), f.name);
            EXPECT_FALSE(PageFolders().contains(f.name)) << f.name.toStdString();
        }
    for (const QString own : {"UserData.csv", "MakerData.csv", "Documents"})
        expected.insert(t.spelled(own), own);
    EXPECT_EQ(now.keys(), expected.keys());
    for (auto [name, folder] : expected.asKeyValueRange())
        EXPECT_EQ(now.value(name), t.pristineEntries.value(t.spelled(folder))) << "not whole: " << folder.toStdString();

    // Every history on a page of its own in page order, none named as a
    // copy; every copy named as one, never on a page. A copy of the deleted
    // history may be either.
    QStringList shown = PageFolders();
    for (const QString& c : copiesOfDeleted)
        shown.removeAll(c);
    EXPECT_EQ(shown, pages);
    for (const QString& c : copies) {
        EXPECT_TRUE(Global::HistoryCopies.contains(c)) << c.toStdString();
        EXPECT_FALSE(PageFolders().contains(c)) << c.toStdString();
    }
    for (const QString& p : pages)
        EXPECT_FALSE(Global::HistoryCopies.contains(p)) << p.toStdString();
    for (const QString& box : boxes)
        for (const QString& p : pages)
            EXPECT_FALSE(box.split("\r\n").contains(t.customer(kKey) + u'/' + p)) << box.toStdString();

    // A Phone 1 edit saved, or refused naming the first two pages of one
    // name, or on the page of the folder that may not be read, naming it;
    // the copies as they were either way.
    QStringList twice;
    for (int i = 0; i < Customer::MaxHistories && twice.isEmpty(); ++i)
        for (int j = i + 1; j < Customer::MaxHistories && twice.isEmpty(); ++j) {
            const HistoryRecord& a = Global::HistoryRecords[std::size_t(i)];
            const HistoryRecord& b = Global::HistoryRecords[std::size_t(j)];
            if (!a.HistoryName.isEmpty() && a.HistoryName == b.HistoryName)
                twice << a.FolderName << b.FolderName;
        }
    const bool onLocked = !t.locked.isEmpty() &&
                          Global::HistoryRecords[std::size_t(Global::HistoryPage)].FolderName == t.locked;
    t.Type("TxtIn", 6, "03-2222");
    t.Click("CmdBtn", 0);
    const QMap<QByteArray, Tree> saved = t.entries();
    if (onLocked) {
        EXPECT_EQ(t.TakeMessages(), QStringList{t.lockedNamed()}) << "a save on its page";
        EXPECT_EQ(saved, now);
    } else if (twice.isEmpty()) {
        EXPECT_EQ(t.TakeMessages(), QStringList());
        EXPECT_EQ(LineOf(t.customer(kKey) + "/UserData.csv", 6), "03-2222");
    } else {
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(559) + "\r\n\r\n" + twice.join("\r\n")});
        EXPECT_EQ(saved, now);
    }
    EXPECT_EQ(saved.keys(), now.keys()) << "nothing renamed by the save";
    for (const QString& c : copies + copiesOfDeleted)
        EXPECT_EQ(saved.value(t.spelled(c)), now.value(t.spelled(c))) << "a copy written: " << c.toStdString();
}

// What comes from outside while Delete History's question is open.
enum class OutsideChange { BroughtIn, Renamed, Removed, Renumbered };

// Delete History pressed on a random page of `set` with a Phone 1 edit
// unsaved (its save question the wait; the first delete question where
// two pages show one name, which a save refuses), and a random change from
// outside during that wait: a history folder brought in under the number
// of any page, or one page's folder renamed, removed or renumbered. Either
// the page pressed on is deleted, the other pages renumbered in their
// order and the folder brought in left as it is and named (or, where it
// holds a name the renumbering needs, nothing is done and it is named),
// or, a page's folder changed, nothing is done and that folder is named;
// every other folder is as it was.
void DeleteWithAChangeOutside(RandomFolders& t, const QList<SetFolder>& set, std::mt19937& rng)
{
    const auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    t.lay(set);
    QList<int> indexes;
    for (int i = 0; i < Customer::HistorySlots; ++i)
        if (!Global::HistoryRecords[std::size_t(i)].FolderName.isEmpty())
            indexes << i;
    const QStringList pages = PageFolders();
    // Not the folder that may not be read: a command there refuses at once.
    QList<int> open;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i] != t.locked)
            open << i;
    if (open.isEmpty())
        return;
    const int chosen = open[pick(0, int(open.size()) - 1)];
    const auto change = OutsideChange(pick(0, 3));
    const QString changed = pages[open[pick(0, int(open.size()) - 1)]];
    const QString renumbered = QStringLiteral("9_") + Rest(changed);
    QString brought;
    while (brought.isEmpty() || t.pristineEntries.contains(t.spelled(brought)))
        brought = QString::number(pick(1, int(pages.size()) + 1)) + u'_' + QStringList{"Apple", "栗"}[pick(0, 1)];
    SCOPED_TRACE(QStringLiteral("%1 deleted while %2 %3")
                     .arg(pages[chosen])
                     .arg(QStringList{"brought in", "renamed", "removed", "renumbered"}[int(change)])
                     .arg(change == OutsideChange::BroughtIn ? brought : changed)
                     .toStdString());

    bool twice = false;
    for (const QString& a : pages)
        for (const QString& b : pages)
            twice = twice || (a != b && Rest(a) == Rest(b));
    t.turnTo(indexes[chosen] + 1);
    t.TakeMessages();
    if (!twice)
        t.Type("TxtIn", 6, "03-2222");
    t.Dialogs().whileNextMessageShown = [&] {
        if (change == OutsideChange::BroughtIn)
            t.putHistory(kKey, {brought, Rest(brought), "memo brought in", {}});
        else if (change == OutsideChange::Renamed)
            t.rename(kKey + u'/' + changed, kKey + u'/' + changed + u'x');
        else if (change == OutsideChange::Removed)
            t.remove(kKey + u'/' + changed);
        else
            t.rename(kKey + u'/' + changed, kKey + u'/' + renumbered);
    };
    for (int k = 0; k < 3; ++k)
        t.Dialogs().answer(vbYes);
    t.Click("CmdDelete");
    QStringList boxes = t.TakeMessages();
    boxes.removeIf(
        [](const QString& b) { return b.startsWith(Ui(868)) || b.startsWith(Ui(UiHistoriesOffPages)); });
    const QString c = t.customer(kKey) + u'/';
    const QStringList asked = twice ? QStringList{Ui(553), Ui(554)} : QStringList{Ui(578), Ui(553), Ui(554)};
    QMap<QByteArray, Tree> expected = t.pristineEntries;
    QMap<QByteArray, Tree> now = t.entries();
    // Of the disk, the customer's own files are the save's.
    for (auto* entries : {&expected, &now})
        for (const char* own : {"UserData.csv", "MakerData.csv"})
            entries->remove(own);
    const auto same = [&] {
        EXPECT_EQ(now.keys(), expected.keys());
        for (auto [name, below] : expected.asKeyValueRange())
            EXPECT_EQ(now.value(name), below) << "not as it was: " << name.toStdString();
    };

    if (change != OutsideChange::BroughtIn) {
        EXPECT_EQ(boxes, (QStringList{asked[0], "ERROR No:76 Path not found: " + c + changed}));
        const Tree was = expected.take(t.spelled(changed));
        if (change == OutsideChange::Renamed)
            expected.insert(t.spelled(changed + u'x'), was);
        else if (change == OutsideChange::Renumbered)
            expected.insert(t.spelled(renumbered), was);
        same();
        return;
    }

    QList<QPair<QString, QString>> renames;
    int position = 0;
    for (const QString& p : pages) {
        if (p == pages[chosen])
            continue;
        if (const QString to = QString::number(++position) + u'_' + Rest(p); to != p)
            renames.append({p, to});
    }
    const bool lockedFirst = !t.locked.isEmpty() && Global::HistoryRecords[0].FolderName == t.locked;
    if (std::any_of(renames.begin(), renames.end(), [&](const auto& r) { return r.second == brought; })) {
        EXPECT_EQ(boxes, asked + QStringList{"ERROR No:58 File already exists: " + c + brought});
    } else if (std::any_of(renames.begin(), renames.end(),
                           [&](const auto& r) { return r.first == t.locked; })) {
        EXPECT_EQ(boxes, asked + QStringList{t.lockedNamed()}) << "a renumbering that would rename it";
    } else {
        // Shown again from its first page, named where it is that page.
        EXPECT_EQ(boxes, (asked + (lockedFirst ? QStringList{t.lockedNamed()} : QStringList()) +
                          QStringList{Ui(677), Ui(869) + "\r\n\r\n" + c + brought}));
        expected.remove(t.spelled(pages[chosen]));
        QMap<QByteArray, Tree> moved;
        for (const auto& [from, to] : renames)
            moved.insert(t.spelled(to), expected.take(t.spelled(from)));
        expected.insert(moved);
    }
    EXPECT_EQ(LineOf(c + brought + "/MeasData.csv", 9), "memo brought in");
    expected.insert(t.spelled(brought), now.value(t.spelled(brought)));
    same();
}

// Set `set` chosen as it is, each of its pages deleted in turn from the set
// as it was, and once with a change from outside.
void RunSet(RandomFolders& t, const QList<SetFolder>& set, std::mt19937& rng)
{
    t.pristine.clear();
    QStringList boxes = t.lay(set);
    CheckOffPagesNamed(t, set, boxes);
    QList<int> pages;
    for (int i = 0; i < Customer::HistorySlots; ++i)
        if (!Global::HistoryRecords[std::size_t(i)].FolderName.isEmpty())
            pages << i + 1;
    Check(t, set, QString(), boxes);

    for (const int page : pages) {
        SCOPED_TRACE("page " + std::to_string(page) + " deleted");
        CheckOffPagesNamed(t, set, t.lay(set));
        const QString deleted = Global::HistoryRecords[std::size_t(page - 1)].FolderName;
        // The folder that may not be read is named whenever its page is shown.
        int lockedPage = 0;
        for (int i = 0; i < Customer::HistorySlots && !t.locked.isEmpty(); ++i)
            if (Global::HistoryRecords[std::size_t(i)].FolderName == t.locked)
                lockedPage = i + 1;
        t.turnTo(page);
        EXPECT_EQ(t.TakeMessages().count(t.lockedNamed()), lockedPage > 1 && lockedPage <= page ? 1 : 0);
        // It is neither deleted nor renamed by a renumbering.
        QStringList after = PageFolders();
        after.removeAll(deleted);
        const qsizetype renamedAt = after.indexOf(t.locked);
        const bool refused = deleted == t.locked || (renamedAt >= 0 && Number(t.locked) != renamedAt + 1);
        if (deleted != t.locked) {
            t.Dialogs().answer(vbYes);
            t.Dialogs().answer(vbYes);
        }
        t.Click("CmdDelete");
        boxes = t.TakeMessages();
        QStringList asked = boxes;
        asked.removeIf([&](const QString& b) {
            return b.startsWith(Ui(868)) || b.startsWith(Ui(UiHistoriesOffPages)) ||
                   (!refused && b == t.lockedNamed());
        });
        if (deleted == t.locked)
            EXPECT_EQ(asked, QStringList{t.lockedNamed()});
        else if (refused)
            EXPECT_EQ(asked, (QStringList{Ui(553), Ui(554), t.lockedNamed()}));
        else
            EXPECT_EQ(asked, (QStringList{Ui(553), Ui(554), Ui(677)}));
        Check(t, set, refused ? QString() : deleted, boxes);
    }
    // And once with a change from outside while its question is open.
    DeleteWithAChangeOutside(t, set, rng);
}

} // namespace

namespace {
// Each spelling's seeds are a test of their own, run side by side.
class RandomHistoryFolders : public ::testing::TestWithParam<Spelling> {};
} // namespace

TEST_P(RandomHistoryFolders, EveryHistoryKeepsAPageOfItsOwnAndEveryCopyStaysACopy)
{
    // An even seed lays its set out in UTF-8 names, an odd one in code page
    // 932 bytes: each seed replays in its own spelling.
    const QByteArray given = qgetenv("HELIODEX_SEED");
    const quint32 first = given.isEmpty() ? 66 : given.toUInt();
    const Spelling spelling = GetParam();
    RandomFolders t(spelling);
    const quint32 parity = spelling == Spelling::Utf8 ? 0 : 1;
    quint32 seed = first % 2 == parity ? first : first + 1;
    for (int n = 0; n < kSetsPerSpelling; ++n, seed += 2) {
        SCOPED_TRACE(QStringLiteral("seed %1 (%2): replay with HELIODEX_SEED=%1")
                         .arg(seed)
                         .arg(spelling == Spelling::Utf8 ? "UTF-8" : "code page 932")
                         .toStdString());
        std::mt19937 rng(seed);
        const QList<SetFolder> set = RandomSet(rng);
        if (Locked(set).isEmpty()) {
            RunSet(t, set, rng);
        } else {
            // A folder root may read all the same: run as an ordinary user.
            OpenTreeToEveryone(t.w.env.dataFolder());
            const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto&) {
                RunSet(t, set, rng);
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
            t.locked.clear();
            EXPECT_TRUE(r.exited && (r.exitCode == 0 || r.exitCode == ChildCannotBeOrdinaryUser))
                << "failed as shown above (signal " << r.signal << ", exit " << r.exitCode << ")";
        }
        if (::testing::Test::HasFailure())
            return; // the seed of the first set that failed is the one to replay
    }
}

// ---- The tabs, the move and the deletes over the same random sets ------------
//
// The customer tab shows a random page of a random set; between outside
// changes (a history folder brought in by a file manager, read-out data
// another copy of the program moves into any page's folder, during a
// question too) the user enters the measurement tabs, moves read-out data
// from the instrument tab, and presses Delete History and Delete Customer.
// After every step, every measurement file is where the user's own
// commands and the outside changes put it: in the history folder the
// user had chosen and saw (the same entry of the disk, whatever its name
// now) or in the one another copy moved it into; a history deleted is the
// one the user chose, shown since the last change.

namespace {

// A folder as the disk's entry it is.
using Entry = QPair<quint64, quint64>;

Entry EntryOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

bool IsMeasurementName(const QString& name)
{
    static const QRegularExpression measurement(QStringLiteral("^[0-9]{6}_[0-9]{6}_.*\\.csv$"));
    return measurement.match(name).hasMatch();
}

class TabsAndDeletes : public RandomFolders {
  public:
    explicit TabsAndDeletes(Spelling s) : RandomFolders(s) {}

    QString forward() const { return w.env.dataFolder() + QStringLiteral("/FORWARD_DATA"); }
    QByteArray rawCustomer() const { return QFile::encodeName(Users()) + '/' + spelledPath(kKey); }

    // The measurement files of every history folder of the customer, by
    // the entry of the disk each folder is.
    QMap<Entry, QSet<QString>> measurements() const
    {
        QMap<Entry, QSet<QString>> out;
        for (auto [name, below] : entries().asKeyValueRange()) {
            if (below.value(QByteArray()) != "<folder>" || name == "Documents")
                continue;
            QSet<QString>& files = out[EntryOf(rawCustomer() + '/' + name)];
            for (const QByteArray& path : below.keys())
                if (!path.isEmpty() && !path.contains('/') && IsMeasurementName(QString::fromUtf8(path)))
                    files << QString::fromUtf8(path);
        }
        return out;
    }
    // The entry of the history folder the customer tab shows.
    Entry shownEntry() const
    {
        const QString& folder = Global::HistoryRecords[std::size_t(Global::HistoryPage)].FolderName;
        return folder.isEmpty() ? Entry{0, 0} : EntryOf(rawCustomer() + '/' + spelled(folder));
    }
    // The entry of the history a measurement tab's list chose.
    Entry chosenEntry(int tab) const
    {
        const QString path = ChosenHistoryFolder(tab);
        return path.isEmpty() ? Entry{0, 0}
                              : EntryOf(rawCustomer() + '/' + spelled(path.mid(customer(kKey).size() + 1)));
    }

    // A read-out measurement of a number no other has, written into the
    // instrument-data folder; its file name.
    QString newReadOut()
    {
        const int n = ++readOuts;
        MeasRecord r = ReadOut(QStringLiteral("%1-01-01").arg(n, 4, 10, QLatin1Char('0')), "24/05/06",
                               QStringLiteral("09:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')), "250");
        QDir().mkpath(forward());
        return QFileInfo(WriteReadOutMeasFile(forward(), r, 1184)).fileName();
    }
    // Another copy of the program moves read-out `name` into the page
    // folder `folder`, as its move does.
    void moveAsAnotherCopy(const QString& name, const QString& folder)
    {
        const QString target = customer(kKey) + u'/' + folder;
        const QString path = forward() + u'/' + name;
        MeasRecord rec = ReadMeasFile(path, MeasFileVariant::ReadOut);
        ASSERT_EQ(MoveReadOutFile(rec, path, target), ReadOutMoveResult::Moved) << name.toStdString();
        const QString measData = target + QStringLiteral("/MeasData.csv");
        WriteFileOrThrow(measData, MeasDataAfterMove(ReadFileBytes(measData).value_or(QByteArray()),
                                                     rec.F[MeasRecord::Date]));
        expected[EntryOf(rawCustomer() + '/' + spelled(folder))] << name;
    }

    int readOuts = 0;
    QMap<Entry, QSet<QString>> expected;
};

// Where the measurements are, against where they should be.
void CheckMeasurements(const TabsAndDeletes& t, const QString& step)
{
    QMap<Entry, QSet<QString>> now = t.measurements();
    QMap<Entry, QSet<QString>> expected = t.expected;
    for (auto* side : {&now, &expected})
        side->removeIf([](const auto& it) { return it.value().isEmpty(); });
    EXPECT_EQ(now, expected) << "after " << step.toStdString();
}

// One run of random steps over `set`.
void TabsMovesAndDeletes(TabsAndDeletes& t, const QList<SetFolder>& set, std::mt19937& rng)
{
    const auto pick = [&rng](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    t.lay(set);
    t.expected = t.measurements();
    t.Dialogs().whileNextMessageShown = nullptr;
    const auto pageIndexes = [] {
        QList<int> indexes;
        for (int i = 0; i < Customer::HistorySlots; ++i)
            if (!Global::HistoryRecords[std::size_t(i)].FolderName.isEmpty())
                indexes << i;
        return indexes;
    };
    // The user turns to a random page; what the customer tab shows.
    const auto choosePage = [&] {
        const QList<int> indexes = pageIndexes();
        if (!indexes.isEmpty())
            t.turnTo(indexes[pick(0, int(indexes.size()) - 1)] + 1);
        t.TakeMessages();
        return t.shownEntry();
    };
    const auto randomPage = [&] {
        const QStringList pages = PageFolders();
        return pages.isEmpty() ? QString() : pages[pick(0, int(pages.size()) - 1)];
    };
    int brought = 0;
    const auto outsideChange = [&] {
        if (pick(0, 1) == 0) {
            QString name;
            do
                name = QString::number(pick(1, 7)) + u'_' + QStringList{"Apple", "栗"}[pick(0, 1)] +
                       QString::number(++brought);
            while (t.entries().contains(t.spelled(name)));
            t.putHistory(kKey, {name, name.section(u'_', 1), "memo brought in", {}});
            return QStringLiteral("%1 brought in").arg(name);
        }
        const QString page = randomPage();
        if (page.isEmpty())
            return QStringLiteral("nothing");
        t.moveAsAnotherCopy(t.newReadOut(), page);
        return QStringLiteral("a read-out moved into %1 by another copy").arg(page);
    };

    Entry chosen = choosePage();
    for (int step = 0; step < 10 && !::testing::Test::HasFailure(); ++step) {
        QString what = outsideChange();
        switch (pick(0, 4)) {
        case 0: { // the measurement tab, and back
            what += ", then the measurement tab";
            t.goTo(1);
            EXPECT_EQ(t.chosenEntry(0), chosen) << what.toStdString();
            t.goTo(0);
            chosen = choosePage();
            break;
        }
        case 1: { // a move from the instrument tab, perhaps by the measurement tab
            const QString readOut = t.newReadOut();
            if (pick(0, 1) == 0) {
                t.goTo(1);
                what += ", the measurement tab";
            }
            t.goTo(2);
            t.TakeMessages();
            EXPECT_EQ(t.chosenEntry(1), chosen) << what.toStdString();
            for (int i = 0; i < Global::ForwardFileCount; ++i)
                if (PathFileName(Global::ForwardFilePaths[std::size_t(i)]) == readOut)
                    t.w.form->MfgForwardList->setTick(i + 1, true);
            if (pick(0, 1) == 0) {
                t.Dialogs().whileNextMessageShown = [&] {
                    what += " (" + outsideChange() + " during the question)";
                };
            }
            t.Dialogs().answer(vbYes);
            t.Click("CmdDataControl", 5);
            what += ", then a move";
            t.expected[chosen] << readOut;
            EXPECT_EQ(t.Tabs().currentIndex(), 0) << what.toStdString();
            EXPECT_EQ(t.shownEntry(), chosen) << what.toStdString();
            t.TakeMessages();
            break;
        }
        case 2:   // Delete History or Delete Customer after another copy's
        case 3: { // move into the page's folder, before or during a question
            const bool history = pick(0, 1) == 0;
            const QString page = Global::HistoryRecords[std::size_t(Global::HistoryPage)].FolderName;
            const QString readOut = t.newReadOut();
            const auto move = [&] { t.moveAsAnotherCopy(readOut, page); };
            const bool during = pick(0, 1) == 0;
            if (during)
                t.Dialogs().whileNextMessageShown = move;
            else
                move();
            what += QStringLiteral(", then %1 after a move into %2 %3")
                        .arg(history ? "Delete History" : "Delete Customer", page,
                             during ? "during its question" : "before it");
            // Asked nothing when the move came before.
            if (during) {
                t.Dialogs().answer(vbYes);
                t.Dialogs().answer(vbYes);
            }
            t.Click(history ? QStringLiteral("CmdDelete") : QStringLiteral("CmdBtn_1"));
            const QStringList boxes = t.TakeMessages();
            EXPECT_FALSE(boxes.isEmpty()) << what.toStdString();
            // What came in named, with the MeasData.csv the move rewrote
            // where the box names changed files.
            if (!boxes.isEmpty()) {
                EXPECT_TRUE(boxes.last().startsWith(Ui(883)) || boxes.last().startsWith(Ui(885)))
                    << what.toStdString() << ": " << boxes.join('|').toStdString();
            }
            chosen = t.shownEntry();
            break;
        }
        default: { // Delete History with nothing new since the page was shown
            what += ", then the customer chosen again and Delete History";
            t.ClickCustomer("R001");
            chosen = choosePage();
            t.Dialogs().answer(vbYes);
            t.Dialogs().answer(vbYes);
            t.Click("CmdDelete");
            const QStringList boxes = t.TakeMessages();
            // Deleted, or (a folder brought in holding a name the
            // renumbering needs) nothing done.
            if (boxes.contains(Ui(677)))
                t.expected.remove(chosen);
            else
                EXPECT_TRUE(boxes.value(boxes.size() - 1).startsWith("ERROR No:58"))
                    << what.toStdString() << ": " << boxes.join('|').toStdString();
            chosen = choosePage();
            break;
        }
        }
        t.Dialogs().whileNextMessageShown = nullptr;
        CheckMeasurements(t, QStringLiteral("step %1: %2").arg(step).arg(what));
    }
}

} // namespace

TEST_P(RandomHistoryFolders, TabsAndMovesFileIntoTheHistoryShownAndDeletesDeleteWhatWasShown)
{
    // Fixed seeds; HELIODEX_SEED=<seed> plays that one alone (an even seed
    // in UTF-8 names, an odd one in code page 932 bytes).
    QList<quint32> seeds{1, 2, 3, 4};
    if (const QByteArray given = qgetenv("HELIODEX_SEED"); !given.isEmpty())
        seeds = {given.toUInt()};
    const Spelling spelling = GetParam();
    TabsAndDeletes t(spelling);
    for (const quint32 seed : seeds) {
        if (seed % 2 != (spelling == Spelling::Utf8 ? 0u : 1u))
            continue;
        SCOPED_TRACE(QStringLiteral("seed %1: replay with HELIODEX_SEED=%1").arg(seed).toStdString());
        std::mt19937 rng(seed);
        const QList<SetFolder> set = RandomSet(rng);
        t.pristine.clear();
        TabsMovesAndDeletes(t, set, rng);
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, RandomHistoryFolders,
                         ::testing::Values(Spelling::Utf8, Spelling::CodePage932), SpellingName);
