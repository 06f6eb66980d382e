// What the program cannot show is named, never hidden without a word, and
// never taken for something new:
// - a history folder numbered outside the pages' 1 to 99 (0, 00, 100 and
//   up, copied in or renumbered by hand), named after its own history, is
//   named when the customer is chosen, counted with the others, and left as
//   it is by every save and renumbering;
// - the page of a history folder the program may not read is named every
//   time it is shown, and every writer there (a save, a picture, Delete
//   History, a renumbering that would rename it, the measurement tabs)
//   refuses, naming it, before anything is renamed or written;
// - a customer whose UserData.csv or MakerData.csv is no plain file is named
//   whenever the customer list is read, and nothing waits on it.
#include "SpelledDataFolder.h"

#include "common/FileHelpers.h"
#include "customers/UserData.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <memory>

using namespace MeasTabsTest;

namespace {

const QString kKey = QStringLiteral("C001_千葉");

using Tree = QMap<QByteArray, QByteArray>;

// The entries of `tree` at `at` and below it.
Tree Below(const Tree& tree, const QByteArray& at)
{
    Tree out;
    for (auto [path, bytes] : tree.asKeyValueRange())
        if (path == at || path.startsWith(at + '/'))
            out.insert(path, bytes);
    return out;
}

class OffPageNumbers : public ::testing::TestWithParam<Spelling> {};

} // namespace

TEST_P(OffPageNumbers, AHistoryNumberedOutsideThePagesIsNamedAtTheChoiceAndLeftAsItIs)
{
    // Listed as a user sees them, by name.
    const QStringList offPage = {"00_R", "0_Q", "100_Z", "120_東"};
    QStringList ninetyNine;
    for (int k = 1; k <= 99; ++k)
        ninetyNine << QStringLiteral("%1_H%1").arg(k);
    const struct {
        const char* what;
        QStringList pages;
    } cases[] = {
        {"beside two histories", {"1_East", "2_West"}},
        {"beside 99 histories", ninetyNine},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SpelledDataFolder t(GetParam());
        t.putCustomer(kKey, "C001", "千葉");
        for (const QString& folder : k.pages + offPage)
            t.putHistory(kKey, {folder, folder.section(u'_', 1), "memo " + folder, {}});
        // No histories: a folder without MeasData.csv, and one whose
        // MeasData.csv names another history.
        t.put("USER_DATA/" + kKey + "/0_draft/notes.txt", "notes");
        t.putHistory(kKey, {"100_Y", "Other", "", {}});
        t.Load();
        t.TakeMessages();
        const QString c = t.customer(kKey);
        const Tree before = t.subtree(kKey);

        t.ClickCustomer("C001");
        QStringList paths;
        for (const QString& folder : offPage)
            paths << c + u'/' + folder;
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiHistoriesOffPages) + "\r\n\r\n" + NameLines(paths)});
        EXPECT_EQ(PageFolders(), k.pages);
        // Every folder counted: the pages, those named, and the two that are
        // no history.
        EXPECT_EQ(t.Text("LblTotalPage"), QString::number(k.pages.size() + offPage.size() + 2));
        // The measurement tabs list the pages, and nothing else.
        t.goTo(1);
        QComboBox& list = t.combo("CmbHistorySel", 0);
        QStringList listed;
        for (int j = 0; j < list.count(); ++j)
            listed << list.itemData(j).toString();
        QStringList pagePaths;
        for (const QString& folder : k.pages)
            pagePaths << c + u'/' + folder;
        EXPECT_EQ(listed, pagePaths);
        t.goTo(0);
        EXPECT_TRUE(t.TakeMessages().isEmpty()) << "named once since the choice";

        // A save, and Delete History on the first page with its
        // renumbering, leave them as they are; they are named again at the
        // next choice.
        t.Type("TxtIn", 6, "03-2222");
        t.Click("CmdBtn", 0);
        EXPECT_TRUE(t.TakeMessages().isEmpty());
        t.Dialogs().answer(vbYes);
        t.Dialogs().answer(vbYes);
        t.Click("CmdDelete");
        EXPECT_EQ(t.TakeMessages(), (QStringList{Ui(553), Ui(554), Ui(677)}));
        EXPECT_EQ(PageFolders().value(0), "1_" + k.pages.value(1).section(u'_', 1));
        for (const QString& folder : offPage + QStringList{"0_draft", "100_Y"}) {
            const QByteArray at = t.spelledPath(kKey + u'/' + folder);
            EXPECT_EQ(t.subtree(kKey + u'/' + folder), Below(before, at)) << folder.toStdString();
        }
        t.ClickCustomer("C001");
        EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiHistoriesOffPages) + "\r\n\r\n" + NameLines(paths)});
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, OffPageNumbers, ::testing::Values(Spelling::Utf8, Spelling::CodePage932),
                         SpellingName);

namespace {

// The boxes a child shows, one a line, as "title|text".
QString BoxLines(const ScriptedDialogs& d)
{
    return Boxes(d).join(u'\n');
}

} // namespace

TEST(UnreadableHistories, ThePageIsNamedEveryTimeItIsShownAndNoWriterThereTouchesIt)
{
    // Run as an ordinary user: root may read anything.
    const struct {
        const char* what;
        QStringList folders;
        QString locked; // on page 2
    } cases[] = {
        {"beside a history of its number", {"1_East roof", "1_Other"}, "1_Other"},
        {"alone at its number", {"1_East roof", "2_Other", "3_North"}, "2_Other"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CustomerTabEnv t;
        CustomerOnDisk customer = Kimura();
        customer.histories.clear();
        const QString c = t.Write(customer);
        for (const QString& folder : k.folders)
            CustomerTabEnv::WriteHistory(c, {folder.section(u'_', 0, 0).toInt(),
                                             folder.section(u'_', 1),
                                             "2024/03/01",
                                             "memo",
                                             {"Firm"}});
        const QString locked = c + u'/' + k.locked;
        QDir().mkpath(c + "/Documents"); // else the first save makes it
        t.Load();
        OpenTreeToEveryone(t.w.env.dataFolder());
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
        t.TakeMessages();
        const Tree before = RawTestTree(t.w.env.dataFolder());
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
            QStringList out;
            const auto step = [&](const QString& what) {
                out << "[" + what + "]" << BoxLines(t.Dialogs());
                t.Dialogs().log.clear();
            };
            UserListIni(true);
            t.ClickCustomer(QStringLiteral("K001"));
            step("chosen");
            t.Click("CmdScl", 1);
            step("page 2");
            t.Click("CmdScl", 0);
            t.Click("CmdScl", 1);
            step("page 1, page 2");
            // A name typed there, as for a new history.
            t.Type("TxtIn", 11, "Typed");
            t.Click("CmdBtn", 0);
            step("save");
            t.Click("CmdPicReg", 0);
            step("register picture");
            t.Click("CmdDelete");
            step("delete history");
            // Turned away from with a save: refused, and nothing typed
            // there is kept; a save on page 1 then goes through.
            t.Dialogs().answer(vbYes);
            t.Click("CmdScl", 0);
            step("page 1 after yes to the save");
            t.Type("TxtIn", 6, "03-2222");
            t.Click("CmdBtn", 0);
            step("save on page 1");
            out << Global::HistoryRecords[1].HistoryName;
            // Delete History of page 1, with the questions answered yes.
            t.Dialogs().answer(vbYes);
            t.Dialogs().answer(vbYes);
            t.Click("CmdDelete");
            step("delete page 1");
            send(out.join(u'\n').toUtf8());
            return 0;
        });
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        const QString named = "ERROR No:70 Permission denied: " + locked;
        const QString save = "|" + Ui(578);
        // Entries by their names, for a readable difference.
        const auto names = [](const QList<QByteArray>& paths) {
            QStringList out;
            for (const QByteArray& path : paths)
                out << QString::fromUtf8(path);
            return out;
        };
        QStringList expected{"[chosen]",
                             "",
                             "[page 2]",
                             "MeasDataPageChange|" + named,
                             "[page 1, page 2]",
                             "MeasDataPageChange|" + named,
                             "[save]",
                             "CmdBtn0_Click|" + named,
                             "[register picture]",
                             "CmdPicReg_Click|" + named,
                             "[delete history]",
                             "CmdDelete_Click|" + named,
                             "[page 1 after yes to the save]",
                             "Heliodex" + save,
                             "CmdBtn0_Click|" + named,
                             "[save on page 1]",
                             "",
                             ""};
        expected << "[delete page 1]"
                 << "Heliodex|" + Ui(553) << "Heliodex|" + Ui(554);
        if (k.locked == "1_Other") {
            // 1_Other keeps its number: East roof goes, nothing is renamed,
            // and 1_Other, now the first page, is named as it is shown.
            expected << "MeasDataPageChange|" + named << "Heliodex|" + Ui(677);
        } else {
            // 2_Other would become 1_Other: nothing is deleted.
            expected << "CmdDelete_Click|" + named;
        }
        EXPECT_EQ(QString::fromUtf8(r.output).split(u'\n'), expected);
        // The folder keeps its name and bytes; nothing is left behind.
        const Tree after = RawTestTree(t.w.env.dataFolder());
        const QByteArray at = "USER_DATA/K001_Kimura/";
        EXPECT_EQ(Below(after, at + k.locked.toUtf8()), Below(before, at + k.locked.toUtf8()));
        QList<QByteArray> entries = before.keys();
        if (k.locked == "1_Other")
            entries.removeIf(
                [&](const QByteArray& path) { return Below(before, at + "1_East roof").contains(path); });
        EXPECT_EQ(names(after.keys()), names(entries));
        EXPECT_EQ(LineOf(c + "/UserData.csv", 6), "03-2222");
    }
}

namespace {

// What may stand in place of a customer's own file: a pipe, a folder, or a
// link to a device. Returns what keeps it there (a pipe is watched for a
// read that waits on it).
std::unique_ptr<NamedPipe> PutInPlace(const QString& path, const char* what)
{
    QFile::remove(path);
    if (qstrcmp(what, "a pipe") == 0)
        return std::make_unique<NamedPipe>(path);
    if (qstrcmp(what, "a folder") == 0)
        EXPECT_TRUE(QDir().mkpath(path));
    else
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    return nullptr;
}

} // namespace

TEST(CustomerRecordsNotPlainFiles, TheCustomerIsNamedWheneverTheListIsReadAndNothingWaits)
{
    for (const char* file : {"UserData.csv", "MakerData.csv"})
        for (const char* what : {"a pipe", "a folder", "a link to a device"}) {
            SCOPED_TRACE(std::string(file) + " as " + what);
            CustomerTabEnv t;
            const QString kimura = t.Write(Kimura());
            t.Write(Abe());
            const QString path = kimura + u'/' + QString::fromLatin1(file);
            const std::unique_ptr<NamedPipe> pipe = PutInPlace(path, what);
            const QString named = "UserListIni|ERROR No:75 Path/File access error: " + path;

            t.Load();
            EXPECT_EQ(Boxes(t.Dialogs()), QStringList{named});
            EXPECT_EQ(t.Column(0), QStringList{"A100"}) << "the others are listed";
            t.TakeMessages();
            // Every read of the list names it again.
            UserListIni(true);
            EXPECT_EQ(Boxes(t.Dialogs()), QStringList{named});
            if (pipe) {
                EXPECT_FALSE(pipe->waited()) << "a read waited on the pipe";
            }
        }
}

TEST(CustomerRecordsNotPlainFiles, SeveralCustomersAreEachNamedInOneBox)
{
    // Before, the box named the first of them and counted the others.
    CustomerTabEnv t;
    t.Write(Abe());
    const struct {
        const char* code;
        const char* file;
        const char* what;
    } customers[] = {
        {"B001", "UserData.csv", "a pipe"},
        {"B002", "UserData.csv", "a folder"},
        {"B003", "MakerData.csv", "a pipe"},
        {"B004", "MakerData.csv", "a folder"},
        {"B005", "UserData.csv", "a link to a device"},
    };
    std::vector<std::unique_ptr<NamedPipe>> pipes;
    QStringList named;
    for (const auto& k : customers) {
        CustomerOnDisk customer = Kimura();
        customer.code = QString::fromLatin1(k.code);
        customer.histories.clear();
        const QString path = t.Write(customer) + u'/' + QString::fromLatin1(k.file);
        pipes.push_back(PutInPlace(path, k.what));
        named << "Path/File access error: " + path;
    }
    const QString box = "UserListIni|ERROR No:75 " + named.join("\r\n");

    t.Load();
    EXPECT_EQ(Boxes(t.Dialogs()), QStringList{box});
    EXPECT_EQ(t.Column(0), QStringList{"A100"}) << "the others are listed";
    t.TakeMessages();
    UserListIni(true);
    EXPECT_EQ(Boxes(t.Dialogs()), QStringList{box});
    for (const auto& pipe : pipes)
        if (pipe)
            EXPECT_FALSE(pipe->waited()) << "a read waited on a pipe";
}

TEST(UnreadableHistories, TheMeasurementTabsNameItAndNothingIsMovedIntoIt)
{
    // Run as an ordinary user: root may read anything.
    MeasTabsEnv t;
    const QString west = t.history(QStringLiteral("2_West"));
    OpenTreeToEveryone(t.w.env.dataFolder());
    ASSERT_TRUE(QFile::setPermissions(west, QFileDevice::Permissions()));
    const Tree before = RawTestTree(t.w.env.dataFolder());
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        QStringList out;
        UserListIni(true);
        t.choose(QStringLiteral("K001"), 0);
        t.goTo(1);
        t.Dialogs().log.clear();
        QComboBox& list = t.combo("CmbHistorySel", 0);
        out << list.itemText(1);
        list.setCurrentIndex(1);
        out << BoxLines(t.Dialogs()) << Global::MeasHistoryFolder;
        t.Dialogs().log.clear();
        t.goTo(2);
        t.combo("CmbHistorySel", 1).setCurrentIndex(1);
        MeasTabsEnv::tick(t.forwardList(), {1});
        t.TakeMessages();
        t.Dialogs().answer(vbYes);
        t.Click("CmdDataControl", 5);
        out << BoxLines(t.Dialogs());
        send(out.join(u'\n').toUtf8());
        return 0;
    });
    QFile::setPermissions(west, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
    const QString named = "ERROR No:70 Permission denied: " + west;
    EXPECT_EQ(QString::fromUtf8(r.output).split(u'\n'),
              (QStringList{"2_West", "CmbHistorySel_Click|" + named, "", "Heliodex|" + Ui(551),
                           "CmdDataControl_Click|" + named}));
    const Tree after = RawTestTree(t.w.env.dataFolder());
    for (const QByteArray& at : {QByteArray("USER_DATA/K001_Kimura/2_West"), QByteArray("FORWARD_DATA")})
        EXPECT_EQ(Below(after, at), Below(before, at)) << at.constData();
}
