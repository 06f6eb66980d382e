// Nothing of a customer's is hidden without a word, and nothing the disk
// holds makes the program wait: every history folder named after its own
// history is on a page or named when the customer is chosen (the customer
// tab has 99 pages); one that may not be read is named as such, never
// taken for a copy; and a pipe standing where a data file was (another
// program's, or a hand's) is refused, named, by every command that would
// read it, which returns at once and writes nothing.
#include "MeasTabsEnv.h"

#include "common/FileHelpers.h"
#include "customers/UserData.h"
#include "measview/MeasViewTab.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <functional>

using namespace MeasTabsTest;

namespace {

// The history folders of C001 Chiba, each named after its own history.
CustomerOnDisk Chiba(const QStringList& folders)
{
    CustomerOnDisk c{"C001", "Chiba", "chiba", "Field", "260-0001", "Chiba", "043-1", "2024/01/10", {}, "7"};
    for (const QString& folder : folders)
        c.histories.append(
            {folder.section(u'_', 0, 0).toInt(), folder.section(u'_', 1), "2024/03/01", "", {}});
    return c;
}

} // namespace

TEST(FoldersOnNoPage, EveryHistoryIsOnAPageOrNamedWhenTheCustomerIsChosen)
{
    QStringList hundred;
    for (int k = 1; k <= 99; ++k)
        hundred << QStringLiteral("%1_H%1").arg(k);
    hundred << QStringLiteral("99_Extra");
    const struct {
        const char* what;
        QStringList folders;
        QStringList named; // after page 99
    } cases[] = {
        {"two histories numbered 99", {"1_A", "99_X", "99_Y"}, {"99_Y"}},
        {"three histories numbered 98", {"98_A", "98_B", "98_C"}, {"98_C"}},
        // Listed by name, 9_H9 comes after the 99 folders the read keeps,
        // but has its page all the same; 99_H99 comes after 99_Extra on
        // page 99.
        {"a hundred history folders", hundred, {"99_H99"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CustomerTabEnv t;
        const QString c = t.Write(Chiba(k.folders));
        t.Load();
        t.ClickCustomer(QStringLiteral("C001"));
        QStringList paths;
        for (const QString& name : k.named)
            paths << c + u'/' + name;
        EXPECT_EQ(t.TakeMessages(),
                  QStringList{Ui(UiHistoriesNotShown) + QStringLiteral("\r\n\r\n") + NameLines(paths)});
        EXPECT_TRUE(Global::HistoryCopies.isEmpty()) << "none of them is a copy";
        // Each folder once: on a page or named.
        QStringList seen = PageFolders() + k.named;
        seen.sort();
        QStringList all = k.folders;
        all.sort();
        EXPECT_EQ(seen, all);
        // Named once: not again as the pages are turned.
        t.Click("CmdScl", 1);
        t.Click("CmdScl", 0);
        EXPECT_TRUE(t.TakeMessages().isEmpty());
    }
}

TEST(FoldersOnNoPage, AHistoryFolderThatMayNotBeReadIsNamedAsSuchWhateverSharesItsNumber)
{
    // Run as an ordinary user: root may read anything.
    const struct {
        const char* what;
        QString locked; // the folder that may not be read
        QStringList pages;
    } cases[] = {
        // Before, it was named among the copies beside 2_West.
        {"a history beside another of its number",
         "2_South",
         {"1_East", "2_South", "2_West", "3_North_roof"}},
        {"a folder named like a copy",
         "2_West - Copy",
         {"1_East", "2_West", "2_West - Copy", "3_North_roof"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CustomerTabEnv t;
        const QString c = t.Write(Kimura());
        CustomerTabEnv::WriteHistory(c, {2, "South", "2024/03/04", "", {}});
        if (k.locked != QStringLiteral("2_South")) {
            ASSERT_TRUE(QDir(c).rename(QStringLiteral("2_South"), k.locked));
        }
        t.Load();
        OpenTreeToEveryone(t.Users());
        ASSERT_TRUE(QFile::setPermissions(c + u'/' + k.locked, QFileDevice::Permissions()));
        t.TakeMessages();
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
            UserListIni(true);
            t.ClickCustomer(QStringLiteral("K001"));
            QStringList out{PageFolders().join(u'|'), Global::HistoryCopies.join(u'|')};
            // Every page turned to once.
            for (int p = 1; p < 4; ++p)
                t.Click("CmdScl", 1);
            out << Boxes(t.Dialogs());
            send(out.join(u'\n').toUtf8());
            return 0;
        });
        QFile::setPermissions(c + u'/' + k.locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        const QStringList got = QString::fromUtf8(r.output).split(u'\n');
        EXPECT_EQ(got,
                  (QStringList{k.pages.join(u'|'), QString(),
                               "MeasDataPageChange|ERROR No:70 Permission denied: " + c + u'/' + k.locked}));
    }
}

namespace {

// What stands in a pipe's place, and a command of the measurement-data tab
// (1) or the instrument-data tab (2), on K001's history 2_West (two
// measurements, the first ticked) listed on the measurement-data tab and
// chosen on the instrument-data tab. The tab is shown before the pipe is
// made.
struct PipeCase {
    const char* what;
    std::function<QString(MeasTabsEnv&, const QStringList& measurements)> pipe; // its path
    int tab;
    std::function<void(MeasTabsEnv&)> command;
};

void Tick(MeasTabsEnv& t)
{
    t.measList().setTick(3, true);
}

void MoveIn(MeasTabsEnv& t)
{
    ASSERT_EQ(t.combo("CmbHistorySel", 1).currentText(), QStringLiteral("West"));
    MeasTabsEnv::tick(t.forwardList(), {1});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);
}

void DeleteTicked(MeasTabsEnv& t)
{
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);
}

// The entries below `root` that differ between two of its trees.
QStringList Differing(const QMap<QByteArray, QByteArray>& before, const QMap<QByteArray, QByteArray>& after)
{
    QStringList paths;
    for (const QByteArray& path : before.keys() + after.keys())
        if (before.value(path, "<none>") != after.value(path, "<none>") &&
            !paths.contains(QString::fromUtf8(path)))
            paths << QString::fromUtf8(path);
    return paths;
}

} // namespace

TEST(PipesInDataFilesPlaces, EachCommandNamesThePipeAndWritesNothing)
{
    const auto measData = [](MeasTabsEnv& t, const QStringList&) {
        return t.history(QStringLiteral("2_West")) + QStringLiteral("/MeasData.csv");
    };
    const auto tickMemory = [](MeasTabsEnv& t, const QStringList&) {
        return t.history(QStringLiteral("2_West")) + QStringLiteral("/CheckMemory.csv");
    };
    const auto ticked = [](MeasTabsEnv&, const QStringList& measurements) { return measurements[0]; };
    const auto readOut = [](MeasTabsEnv& t, const QStringList&) {
        return t.forward() + u'/' + ReadOutNames[0];
    };
    const PipeCase cases[] = {
        {"MeasData.csv, a tick", measData, 1, Tick},
        {"MeasData.csv, a move in", measData, 2, MoveIn},
        {"MeasData.csv, Delete Ticked Data", measData, 1, DeleteTicked},
        {"CheckMemory.csv, a tick", tickMemory, 1, Tick},
        {"CheckMemory.csv, a move in", tickMemory, 2, MoveIn},
        {"CheckMemory.csv, Delete Ticked Data", tickMemory, 1, DeleteTicked},
        {"a ticked measurement file, a tick", ticked, 1, Tick},
        {"a ticked measurement file, Delete Ticked Data", ticked, 1, DeleteTicked},
        {"a read-out file, a move in", readOut, 2, MoveIn},
    };
    for (const PipeCase& k : cases) {
        SCOPED_TRACE(k.what);
        MeasTabsEnv t;
        const QString west = t.history(QStringLiteral("2_West"));
        QStringList measurements;
        for (const QString& name :
             WriteHistoryMeasurements(west, {{20, "03", "09:00:00"}, {21, "03", "11:00:00"}}))
            measurements << west + u'/' + name;
        // West listed, its first measurement ticked; then the pipe.
        t.choose(QStringLiteral("K001"), 1);
        t.goTo(1);
        ASSERT_EQ(Global::MeasHistoryFolder, west);
        t.measList().setTick(2, true);
        t.goTo(k.tab);
        const QString path = k.pipe(t, measurements);
        const NamedPipe pipe(path);
        const auto before = RawTestTree(t.w.env.dataFolder());
        t.TakeMessages();

        k.command(t);
        const QStringList boxes = t.TakeMessages();
        EXPECT_FALSE(pipe.waited()) << "a read waited on the pipe";
        EXPECT_TRUE(pipe.stillThere());
        const auto named = std::find_if(boxes.begin(), boxes.end(), [&](const QString& text) {
            return text.contains(QStringLiteral("ERROR No:75 ")) && text.contains(path);
        });
        EXPECT_NE(named, boxes.end()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(Differing(before, RawTestTree(t.w.env.dataFolder())), QStringList()) << "nothing written";
    }
}
