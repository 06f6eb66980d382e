// Files a user keeps in the data folder under names of their own, and an
// import source holding one name in both spellings, through the commands
// that list, back up and import.
//
// Hand-made copies of data files ("UserData.csv.old.1", "GM-300.dat.v2.0",
// a measurement's "….csv.before") are the user's: whatever command lists
// their folder keeps them byte for byte, and a backup holds them. Only the
// temporary file of a write that can no longer be running goes, and only
// inside the data folder.
#include "MeasTabsEnv.h"

#include "catalog/CatalogAccess.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "common/BackupSet.h"
#include "common/FileHelpers.h"
#include "platform/Clock.h"
#include "platform/TemporaryNames.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QMap>

#include <filesystem>

using namespace MeasTabsTest;

namespace {

// The id of a process that has ended, in base 36.
QString endedProcess()
{
    return QString::number(EndedProcessId(), 36);
}

const QDateTime kWhen(QDate(2024, 6, 1), QTime(9, 30, 15));

class UsersCopies : public MeasTabsEnv {
  public:
    UsersCopies()
    {
        Global::ClockOverride = [] { return kWhen; };
    }
    ~UsersCopies() { Global::ClockOverride = nullptr; }

    QString data() const { return w.env.dataFolder(); }
    QString customer() const { return Folder(QStringLiteral("K001_Kimura")); }
    QString maker() const { return data() + QStringLiteral("/MODULE_DATA/Alpha"); }
    QString source() const { return w.env.root() + QStringLiteral("/import/MODULE_DATA"); }
    QString backups() const { return w.env.root() + QStringLiteral("/backups"); }

    // The boxes since the last look.
    QStringList boxes() { return TakeMessages(); }
};

} // namespace

TEST(UsersCopiesTest, HandMadeCopiesAreKeptListedAndBackedUpAndOnlyKilledWritesGo)
{
    UsersCopies t;
    const QString ended = endedProcess();
    const QString measurement = QStringLiteral("240503_101500_0001-01-01.csv");
    const QString readOut = ReadOutNames[0];
    Put(t.history(QStringLiteral("1_East")) + u'/' + measurement,
        Bytes(QStringLiteral(HX_FIXTURES "/history/") + measurement));
    Put(t.maker() + QStringLiteral("/GM-300.dat"), NewModelBytes(0));
    Put(t.source() + QStringLiteral("/New/N-1.dat"), NewModelBytes(0));

    // Folder -> the names a user gave copies there, in the shapes users give
    // them every day, and in those earlier development builds of the
    // writer used ("<name>.<id>.<n>", "<measurement>.XXXXXX") with the id
    // of a process that has ended.
    const QString east = t.history(QStringLiteral("1_East"));
    const QList<QPair<QString, QStringList>> copies{
        {t.customer(),
         {"UserData.csv.old.1", "UserData.csv.2024.12", "MakerData.csv.2024.1", "MakerData.csv.bak.1",
          "UserData.csv." + ended + ".0", "MakerData.csv.1.1"}},
        {east,
         {"MeasData.csv.bak.2", "UserData.csv.old.1", "PictureData.csv.2024.1",
          "MeasData.csv." + ended + ".1k", measurement + ".backup", measurement + ".241201",
          measurement + ".before", measurement + ".edited", measurement + ".AbC123",
          measurement + "." + ended + ".2"}},
        {t.forward(),
         {readOut + ".backup", readOut + ".241201", readOut + ".before", readOut + ".edited",
          readOut + ".x1y2z3", readOut + "." + ended + ".3"}},
        {t.maker(),
         {"GM-300.dat.old.1", "GM-300.dat.2024.1", "GM-300.dat.v2.0", "GM-300.dat." + ended + ".7"}},
        {t.source() + QStringLiteral("/New"), {"N-1.dat.old.1", "N-1.dat.2024.1", "N-1.dat." + ended + ".4"}},
    };
    QMap<QString, QByteArray> kept; // path -> bytes
    for (const auto& [folder, names] : copies)
        for (const QString& name : names) {
            const QString path = folder + u'/' + name;
            kept.insert(path, "a user's copy: " + name.toUtf8() + "\r\n");
            Put(path, kept.value(path));
        }

    // The temporary files of killed writes, in the program's own shape: in
    // the data folder they go; in the import source (a folder picked
    // through a dialog) nothing is removed; a write still running keeps its
    // own.
    const QStringList killed{
        east + QStringLiteral("/.heliodex~") + ended + QStringLiteral("~5~MeasData.csv"),
        t.forward() + QStringLiteral("/.heliodex~") + ended + QStringLiteral("~6~") + readOut,
        t.maker() + QStringLiteral("/.heliodex~") + ended + QStringLiteral("~7~GM-300.dat")};
    for (const QString& path : killed)
        Put(path, "half a write");
    const QString sourceLeftOver =
        t.source() + QStringLiteral("/New/.heliodex~") + ended + QStringLiteral("~8~N-1.dat");
    Put(sourceLeftOver, "half a write");
    const TemporaryName running("UserData.csv");
    const QString runningFile = t.customer() + u'/' + QString::fromUtf8(running.name());
    Put(runningFile, "a write under way");

    // Every command that lists these folders: the customer chosen, both
    // measurement tabs, the catalogue read again, an import, a backup.
    t.choose(QStringLiteral("K001"), 0);
    t.goTo(1);
    EXPECT_GE(Global::MeasFileCount, 1);
    t.goTo(2);
    t.goTo(3);
    CatalogReload(0);
    t.boxes();
    t.Dialogs().answerText(t.source());
    t.Trigger(QStringLiteral("MnuInport"));
    EXPECT_EQ(t.boxes(), QStringList{Ui(734)});
    MakeFolderOrThrow(t.backups());
    t.Dialogs().answerText(t.backups());
    t.Trigger(QStringLiteral("MnuBackup"));
    EXPECT_EQ(t.boxes(), QStringList{Ui(680)});

    // Every copy kept byte for byte, listed with its folder's files, and in
    // the backup set; the import source's copies imported too.
    const QString set = t.backups() + QStringLiteral("/Heliodex20240601_093015");
    const QString imported = t.data() + QStringLiteral("/MODULE_DATA/New");
    for (const auto& [folder, names] : copies) {
        const QStringList listed = ListFolderNames(folder, ListedKind::Files);
        for (const QString& name : names) {
            const QString path = folder + u'/' + name;
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(TestFileBytes(path), kept.value(path));
            EXPECT_TRUE(listed.contains(name));
            const QString inData = path.startsWith(t.source()) ? imported + u'/' + name : path;
            EXPECT_EQ(TestFileBytes(inData), kept.value(path));
            EXPECT_EQ(TestFileBytes(set + inData.mid(t.data().size())), kept.value(path));
        }
    }
    // The killed writes' files in the data folder are gone, and in no set;
    // the import source's stays where it is, not imported; the running
    // write's stays, not backed up.
    for (const QString& path : killed) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(set + path.mid(t.data().size()))) << path.toStdString();
    }
    EXPECT_EQ(TestFileBytes(sourceLeftOver), "half a write");
    EXPECT_FALSE(QFileInfo::exists(imported + u'/' + QFileInfo(sourceLeftOver).fileName()));
    EXPECT_EQ(TestFileBytes(runningFile), "a write under way");
    EXPECT_FALSE(QFileInfo::exists(set + runningFile.mid(t.data().size())));
}

namespace {

const QString kMaker = QStringLiteral("ミナモ電工");
const QString kModel = QStringLiteral("陽光-a250.dat");

// Writes `bytes` at `root` + the names `names`, each spelled as given.
void PutRaw(const QString& root, const QList<QByteArray>& names, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(root));
    PutRawTestFile(QFile::encodeName(root), names, bytes);
}

} // namespace

// An import source holding a maker in UTF-8 and, beside it, as code page 932
// bytes (a copy from Windows put next to it), and a model of that maker in
// both spellings: the UTF-8 ones are imported into the catalogue's maker,
// whichever spelling the catalogue holds it in; the others are named and
// left out, never copied over their namesakes nor beside them, and the
// import is not called complete.
TEST(UsersCopiesTest, AnImportLeavesOutANameItsSourceHoldsTwiceAndNamesIt)
{
    for (const Spelling catalogue : {Spelling::CodePage932, Spelling::Utf8}) {
        SCOPED_TRACE(catalogue == Spelling::Utf8 ? "UTF-8 catalogue" : "code page 932 catalogue");
        UsersCopies t;
        const QString modules = t.data() + QStringLiteral("/MODULE_DATA");
        const QByteArray maker = SpelledName(kMaker, catalogue);
        PutRaw(modules, {maker, "AS-1.dat"}, NewModelBytes(0));
        const QString source = t.source();
        const QByteArray utf8 = SpelledName(kMaker, Spelling::Utf8);
        const QByteArray ansi = SpelledName(kMaker, Spelling::CodePage932);
        PutRaw(source, {utf8, "GM-300.dat"}, "VER.8\r\nfrom the UTF-8 maker\r\n");
        PutRaw(source, {utf8, SpelledName(kModel, Spelling::Utf8)}, "VER.8\r\nUTF-8 model\r\n");
        PutRaw(source, {utf8, SpelledName(kModel, Spelling::CodePage932)},
               "VER.8\r\ncode page 932 model\r\n");
        PutRaw(source, {ansi, "GM-300.dat"}, "VER.8\r\nfrom the code page 932 maker\r\n");
        PutRaw(source, {ansi, "GM-400.dat"}, "VER.8\r\nonly in the code page 932 maker\r\n");
        const QMap<QByteArray, QByteArray> sourceBefore = RawTestTree(source);
        CatalogReload(0);
        t.goTo(3);
        t.boxes();

        t.Dialogs().answerText(source);
        t.Trigger(QStringLiteral("MnuInport"));

        // Named, both the maker and the model, and not "complete".
        EXPECT_EQ(t.boxes(), QStringList{Ui(UiTextTwinsNotImported) + QStringLiteral("\r\n\r\n") + source +
                                         QStringLiteral("\r\n\r\n") + kMaker + QStringLiteral("\r\n") +
                                         kMaker + u'/' + kModel});
        // One maker folder, in the catalogue's spelling, holding the UTF-8
        // source's files only; the source as it was.
        const QMap<QByteArray, QByteArray> expected{
            {maker, "<folder>"},
            {maker + "/AS-1.dat", NewModelBytes(0)},
            {maker + "/GM-300.dat", "VER.8\r\nfrom the UTF-8 maker\r\n"},
            {maker + '/' + SpelledName(kModel, Spelling::Utf8), "VER.8\r\nUTF-8 model\r\n"},
        };
        EXPECT_EQ(RawTestTree(modules), expected);
        EXPECT_EQ(RawTestTree(source), sourceBefore);
        const int m = FindMaker(0, kMaker);
        ASSERT_GE(m, 0);
        EXPECT_GE(FindModel(0, m, QStringLiteral("GM-300")), 0);
        EXPECT_LT(FindModel(0, m, QStringLiteral("GM-400")), 0);
        // Qt's removal of the test's folder cannot see names that are not UTF-8.
        std::filesystem::remove_all(
            QFile::encodeName(t.w.env.root() + QStringLiteral("/import")).toStdString());
        std::filesystem::remove_all(QFile::encodeName(modules).toStdString());
    }
}
