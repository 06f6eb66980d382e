// Names on disk and as shown: UTF-8, code page 932 written on Windows, and
// bytes that are neither; the paths that reach them, and the write path
// working inside a folder of code page 932 bytes.
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/DiskBytes.h"
#include "platform/DiskNames.h"
#include "platform/FileIo.h"
#include "platform/FolderReader.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DiskNames : public ::testing::Test {
  protected:
    QByteArray raw(const QByteArray& relative) const { return QFile::encodeName(base) + '/' + relative; }
    void mkdirRaw(const QByteArray& relative) { ASSERT_EQ(::mkdir(raw(relative).constData(), 0755), 0); }
    void putRaw(const QByteArray& relative, const QByteArray& bytes)
    {
        const int fd = ::open(raw(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    QList<QByteArray> names() const
    {
        QList<QByteArray> out;
        for (const DiskEntry& e : ListFolder(base).entries)
            out << DiskBytesAccess::bytes(e.exact);
        std::sort(out.begin(), out.end());
        return out;
    }

    void SetUp() override { ASSERT_EQ(::mkdir(QFile::encodeName(base).constData(), 0755), 0); }
    // Qt's removal cannot see the names that are not UTF-8.
    void TearDown() override { std::filesystem::remove_all(QFile::encodeName(base).toStdString()); }

    TestEnv env;
    QString base = env.root() + QStringLiteral("/names");
};

const QByteArray kBad = QByteArrayLiteral("\x81\x7F");

} // namespace

TEST_F(DiskNames, NamesAreShownFromUtf8OrCodePage932AndOtherwiseNot)
{
    const struct {
        QByteArray raw;
        std::optional<QString> shown;
    } cases[] = {
        {"plain.csv", QStringLiteral("plain.csv")},
        {QStringLiteral("陽だまり").toUtf8(), QStringLiteral("陽だまり")},
        {AnsiCodec::encode(QStringLiteral("陽だまり")), QStringLiteral("陽だまり")},
        {AnsiCodec::encode(QStringLiteral("ｶﾀｶﾅ")), QStringLiteral("ｶﾀｶﾅ")}, // single-byte kana
        {"x" + kBad, std::nullopt},
        {"end\x81", std::nullopt}, // a lone lead byte of either
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownName(c.raw), c.shown) << c.raw.toHex().constData();
        // The exact text always gives the bytes back.
        EXPECT_EQ(DiskPath(base + u'/' + ExactText(c.raw)), QFile::encodeName(base) + '/' + c.raw)
            << c.raw.toHex().constData();
    }
    EXPECT_EQ(EscapedName("x" + kBad), QStringLiteral("x\\x81\\x7F"));
}

TEST_F(DiskNames, AListingSeesEveryEntryAndSaysWhichCannotBeShown)
{
    const QByteArray ansi = AnsiCodec::encode(QStringLiteral("ミナモ電工2"));
    mkdirRaw(ansi);
    mkdirRaw("Bad" + kBad);
    putRaw("file.dat", "f");
    ASSERT_EQ(::symlink("/nowhere", raw("dangling").constData()), 0);
    ASSERT_EQ(::symlink("file.dat", raw("link.dat").constData()), 0);
    // The code page 932 spelling of a name there is in UTF-8 too cannot be
    // reached by its shown name: it is not shown.
    const QByteArray twin = AnsiCodec::encode(QStringLiteral("陽"));
    mkdirRaw(QStringLiteral("陽").toUtf8());
    mkdirRaw(twin);

    const FolderListing l = ListFolder(base);
    ASSERT_TRUE(l.opened);
    EXPECT_EQ(l.entries.size(), 7);
    // Each left out for what it is: a name that cannot be shown, and the
    // twin of a UTF-8 name.
    EXPECT_EQ(l.leftOut.notShown, QList<ExactName>{DiskBytesAccess::make("Bad" + kBad)});
    EXPECT_EQ(l.leftOut.twins, QList<ExactName>{DiskBytesAccess::make(twin)});
    EXPECT_EQ(l.leftOut.twins[0].shown(), QStringLiteral("陽"));
    EXPECT_EQ(l.leftOut.notShown[0].shown(), QStringLiteral("Bad\\x81\\x7F"));
    for (const DiskEntry& e : l.entries) {
        const QByteArray& raw = DiskBytesAccess::bytes(e.exact);
        if (raw == ansi) {
            EXPECT_EQ(e.name, QStringLiteral("ミナモ電工2"));
            EXPECT_TRUE(e.shown);
            EXPECT_TRUE(e.isRealFolder());
        }
        if (raw == "dangling")
            EXPECT_TRUE(e.link && e.target == DiskKind::Missing);
        if (raw == "link.dat")
            EXPECT_TRUE(e.link && e.isFile() && !e.isRealFolder());
    }
    EXPECT_FALSE(ListFolder(base + QStringLiteral("/none")).opened);

    // The folder reader of the customer list: the same names, by fd.
    const FolderReader reader(base);
    NamesLeftOut readerLeftOut;
    QStringList folders = reader.subfolders(&readerLeftOut);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("ミナモ電工2"), QStringLiteral("陽")}));
    EXPECT_EQ(readerLeftOut.notShown.size(), 1);
    EXPECT_EQ(readerLeftOut.twins.size(), 1);
}

TEST_F(DiskNames, TheWritePathWorksInsideAFolderOfCodePage932Bytes)
{
    const QString shown = QStringLiteral("A0005_陽だまり");
    const QByteArray ansi = AnsiCodec::encode(shown);
    mkdirRaw(ansi);
    putRaw(ansi + "/UserData.csv", "old");
    const QString folder = base + u'/' + shown;

    EXPECT_EQ(DiskPath(folder + QStringLiteral("/UserData.csv")), raw(ansi + "/UserData.csv"));
    EXPECT_EQ(ReadFileOrThrow(folder + QStringLiteral("/UserData.csv")), "old");
    EXPECT_EQ(KindOf(folder), DiskKind::Folder);
    FolderReader reader(base);
    EXPECT_TRUE(reader.isFile(shown + QStringLiteral("/UserData.csv")));
    EXPECT_EQ(reader.read(shown + QStringLiteral("/UserData.csv")), QByteArray("old"));

    // Saved back in place, a new file and folder made inside, a rename and
    // a removal there: all in the folder of its own bytes.
    WriteFileOrThrow(folder + QStringLiteral("/UserData.csv"), "new");
    WriteFileOrThrow(folder + QStringLiteral("/新しい.csv"), "made");
    MakeFolderOrThrow(folder + QStringLiteral("/1_東面/Pictures"));
    CopyFileOrThrow(folder + QStringLiteral("/新しい.csv"), folder + QStringLiteral("/1_東面/copy.csv"));
    RenameOrThrow(folder + QStringLiteral("/新しい.csv"), folder + QStringLiteral("/renamed.csv"));
    RemoveFileOrThrow(folder + QStringLiteral("/renamed.csv"));
    EXPECT_EQ(names(), QList<QByteArray>{ansi});
    EXPECT_NE(::access(raw(shown.toUtf8()).constData(), F_OK), 0) << "no UTF-8 twin";
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/UserData.csv")), QByteArray("new"));
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/1_東面/copy.csv")), QByteArray("made"));
    EXPECT_EQ(KindOf(folder + QStringLiteral("/1_東面/Pictures")), DiskKind::Folder);

    // A disk that fills up there is reported naming the file as the lists
    // show it, and the old file stays.
    FileIoFaults::FailAt(2); // the flush
    try {
        WriteFileOrThrow(folder + QStringLiteral("/UserData.csv"), "lost");
        ADD_FAILURE() << "the full disk was not reported";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description, QStringLiteral("Disk full: ") + folder + QStringLiteral("/UserData.csv"))
            << e.description.toStdString();
    }
    FileIoFaults::Reset();
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/UserData.csv")), QByteArray("new"));
}

TEST_F(DiskNames, NothingIsReplacedByANewFileOrARenameAndARenameKeepsItsSpelling)
{
    const QByteArray ansi = AnsiCodec::encode(QStringLiteral("1_東面"));
    mkdirRaw(ansi);
    putRaw(ansi + '/' + AnsiCodec::encode(QStringLiteral("現場.jpg")), "photo");
    putRaw("a.csv", "a");
    const QString history = base + QStringLiteral("/1_東面");

    // An occupied name, in either spelling, is 58 naming it as shown, and
    // nothing changes; a free one is made.
    const struct {
        QString path;
        bool free;
    } cases[] = {
        {history + QStringLiteral("/現場.jpg"), false},
        {base + QStringLiteral("/a.csv"), false},
        {history, false},
        {history + QStringLiteral("/新.csv"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QList<QByteArray> before = names();
        try {
            WriteNewFileOrThrow(c.path, "new");
            EXPECT_TRUE(c.free);
            EXPECT_EQ(ReadFileBytes(c.path), QByteArray("new"));
        } catch (const AppError& e) {
            EXPECT_FALSE(c.free);
            EXPECT_EQ(e.number, 58);
            EXPECT_TRUE(e.description.endsWith(c.path)) << e.description.toStdString();
            EXPECT_EQ(names(), before);
        }
    }
    EXPECT_EQ(ReadFileBytes(history + QStringLiteral("/現場.jpg")), QByteArray("photo"));

    // A rename onto an occupied name is refused; one to a free name keeps
    // the spelling of the entry renamed.
    EXPECT_THROW(RenameOrThrow(base + QStringLiteral("/a.csv"), history), AppError);
    EXPECT_THROW(RenameOrThrow(history + QStringLiteral("/新.csv"), history + QStringLiteral("/現場.jpg")), AppError);
    RenameOrThrow(history, base + QStringLiteral("/2_西面"));
    EXPECT_EQ(names(), (QList<QByteArray>{AnsiCodec::encode(QStringLiteral("2_西面")), "a.csv"}));
    RenameOrThrow(base + QStringLiteral("/a.csv"), base + QStringLiteral("/陽.csv"));
    EXPECT_EQ(names(), (QList<QByteArray>{AnsiCodec::encode(QStringLiteral("2_西面")), QStringLiteral("陽.csv").toUtf8()}));
}

TEST_F(DiskNames, ATreeCopyGoesIntoTheEntryOfTheOtherSpelling)
{
    // The destination holds the maker in UTF-8; the source in code page 932.
    const QString maker = QStringLiteral("ミナモ電工");
    mkdirRaw("to");
    mkdirRaw("to/" + maker.toUtf8());
    putRaw("to/" + maker.toUtf8() + "/A.dat", "old A");
    mkdirRaw("from");
    mkdirRaw("from/" + AnsiCodec::encode(maker));
    putRaw("from/" + AnsiCodec::encode(maker) + "/A.dat", "new A");
    putRaw("from/" + AnsiCodec::encode(maker) + '/' + AnsiCodec::encode(QStringLiteral("陽光.dat")), "new B");

    EXPECT_EQ(TreeClashes(base + QStringLiteral("/from"), base + QStringLiteral("/to")),
              QStringList{maker + QStringLiteral("/A.dat")});
    CopyTreeOrThrow(base + QStringLiteral("/from"), base + QStringLiteral("/to"), ExistingFiles::Keep);
    const FolderListing to = ListFolder(base + QStringLiteral("/to"));
    ASSERT_EQ(to.entries.size(), 1) << "no second maker folder beside the first";
    EXPECT_TRUE(to.leftOut.isEmpty());
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("/to/") + maker + QStringLiteral("/A.dat")), QByteArray("old A"));
    // The model's own name keeps its bytes.
    const QByteArray model = raw("to/" + maker.toUtf8() + '/' + AnsiCodec::encode(QStringLiteral("陽光.dat")));
    struct stat st;
    EXPECT_EQ(::stat(model.constData(), &st), 0);
}

// A source holding one name in both spellings: the code page 932 one would
// land on its namesake's entry (its file replacing the one just copied) or
// beside it as a twin. It is left out with everything in it, and given to
// the caller; no clash is looked for in it.
TEST_F(DiskNames, ATreeCopyLeavesOutANameTheSourceHoldsTwice)
{
    const QString maker = QStringLiteral("ミナモ電工");
    const QByteArray utf8 = maker.toUtf8();
    const QByteArray ansi = AnsiCodec::encode(maker);
    const QByteArray model = AnsiCodec::encode(QStringLiteral("陽光.dat"));
    for (const QByteArray& destination : {utf8, ansi}) {
        SCOPED_TRACE(destination == utf8 ? "UTF-8 destination" : "code page 932 destination");
        std::filesystem::remove_all(QFile::encodeName(base).toStdString());
        mkdirRaw("");
        for (const QByteArray& folder :
             {QByteArray("from"), "from/" + utf8, "from/" + ansi, QByteArray("to"), "to/" + destination})
            mkdirRaw(folder);
        putRaw("from/" + utf8 + "/A.dat", "UTF-8 A");
        putRaw("from/" + utf8 + "/" + QStringLiteral("陽光.dat").toUtf8(), "UTF-8 model");
        putRaw("from/" + utf8 + "/" + model, "code page 932 model");
        putRaw("from/" + ansi + "/A.dat", "code page 932 A");
        putRaw("from/" + ansi + "/B.dat", "code page 932 B");
        putRaw("to/" + destination + "/B.dat", "kept B");

        EXPECT_TRUE(TreeClashes(base + QStringLiteral("/from"), base + QStringLiteral("/to")).isEmpty());
        QStringList twins;
        CopyTreeOrThrow(base + QStringLiteral("/from"), base + QStringLiteral("/to"), ExistingFiles::Refuse,
                        {}, {}, &twins);
        twins.sort();
        EXPECT_EQ(twins, (QStringList{maker, maker + QStringLiteral("/陽光.dat")}));
        const FolderListing to = ListFolder(base + QStringLiteral("/to"));
        ASSERT_EQ(to.entries.size(), 1) << "no second maker folder beside the first";
        EXPECT_EQ(DiskBytesAccess::bytes(to.entries[0].exact), destination);
        QList<QByteArray> files;
        for (const DiskEntry& e : ListFolder(base + QStringLiteral("/to/") + maker).entries)
            files << DiskBytesAccess::bytes(e.exact);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (QList<QByteArray>{"A.dat", "B.dat", QStringLiteral("陽光.dat").toUtf8()}));
        EXPECT_EQ(ReadFileBytes(base + QStringLiteral("/to/") + maker + QStringLiteral("/A.dat")),
                  QByteArray("UTF-8 A"));
        EXPECT_EQ(ReadFileBytes(base + QStringLiteral("/to/") + maker + QStringLiteral("/B.dat")),
                  QByteArray("kept B"));
    }
}

TEST_F(DiskNames, ADialogsPathWithNamesItCouldNotReadIsReachedByTheirBytes)
{
    // The file dialog reads names as UTF-8 and shows a byte it cannot read
    // as U+FFFD: the entry that reads so is found.
    const QByteArray folder = AnsiCodec::encode(QStringLiteral("写真"));
    mkdirRaw(folder);
    putRaw(folder + '/' + AnsiCodec::encode(QStringLiteral("現場.jpg")), "photo");
    putRaw("x" + kBad + ".jpg", "bad");
    putRaw("plain.jpg", "plain");
    const auto picked = [&](const QByteArray& relative) { return QFile::decodeName(raw(relative)); };

    EXPECT_EQ(ReachablePath(picked(folder + '/' + AnsiCodec::encode(QStringLiteral("現場.jpg")))),
              base + QStringLiteral("/写真/現場.jpg"));
    EXPECT_EQ(ReachablePath(picked("plain.jpg")), base + QStringLiteral("/plain.jpg"));
    EXPECT_EQ(ReachablePath(picked("x" + kBad + ".jpg")), std::nullopt) << "a name no list shows";
    EXPECT_EQ(ReachablePath(picked("gone\x81\x82.jpg")), std::nullopt);
}

TEST_F(DiskNames, WhatIsGoneIsToldApartFromWhatCannotBeLookedInto)
{
    // Run as an ordinary user, whom the modes bind. Before, a folder that
    // may not be entered hid its files as if they were gone.
    const QString shut = base + QStringLiteral("/写真");
    const QString readable = base + QStringLiteral("/open");
    mkdirRaw(AnsiCodec::encode(QStringLiteral("写真"))); // spelled as on Windows
    mkdirRaw("open");
    mkdirRaw("enter");
    putRaw(AnsiCodec::encode(QStringLiteral("写真/現場.jpg")), "jpeg");
    putRaw("open/site.jpg", "jpeg");
    putRaw("enter/e.jpg", "jpeg");
    OpenPathToEveryone(base);
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0777), 0);
    ASSERT_EQ(::chmod(raw(AnsiCodec::encode(QStringLiteral("写真"))).constData(), 0644),
              0);                                          // read, not entered
    ASSERT_EQ(::chmod(raw("enter").constData(), 0111), 0); // entered, not read
    const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
        QStringList seen;
        for (const QString& path :
             {shut + QStringLiteral("/現場.jpg"), shut + QStringLiteral("/a/b.jpg"),
              readable + QStringLiteral("/site.jpg"), readable + QStringLiteral("/gone.jpg"),
              readable + QStringLiteral("/site.jpg/x"), base + QStringLiteral("/none/x.jpg"),
              base + QStringLiteral("/enter/e.jpg")}) {
            const DiskLookUp l = LookUp(path);
            seen << QStringLiteral("%1 %2 %3").arg(int(l.kind)).arg(l.failure).arg(l.blocked);
        }
        for (const QString& folder :
             {shut, readable, base + QStringLiteral("/enter"), base + QStringLiteral("/none"),
              readable + QStringLiteral("/site.jpg")}) {
            const FolderListing l = ListFolder(folder);
            seen << QStringLiteral("%1 %2").arg(l.opened).arg(l.failure);
        }
        send(seen.join(u'\n').toUtf8());
        return 0;
    });
    ::chmod(raw(AnsiCodec::encode(QStringLiteral("写真"))).constData(), 0755);
    ::chmod(raw("enter").constData(), 0755);
    ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
    const QString missing = QString::number(int(DiskKind::Missing));
    EXPECT_EQ(QString::fromUtf8(r.output).split(u'\n'),
              (QStringList{missing + " 70 " + shut, missing + " 70 " + shut,
                           QString::number(int(DiskKind::File)) + " 0 ", missing + " 0 ", missing + " 0 ",
                           missing + " 0 ", QString::number(int(DiskKind::File)) + " 0 ",
                           // Listings: one that may not be entered, or not read, is
                           // refused (70); one that is not there, or no folder, 76.
                           "0 70", "1 0", "0 70", "0 76", "0 76"}));
}
