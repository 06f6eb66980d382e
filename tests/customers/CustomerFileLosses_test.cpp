// Ways a customer's files used to be lost or damaged, tried as a user
// would: a history read part-way and then saved over, long paths read as
// missing, older picture paths dropped, large camera pictures refused,
// picture names in another letter case dropped, file-system failures
// reported with the wrong number and no name, and folders that may not be
// read left out of the list, or shown as an empty page, without a word.
#include "customers/CustomerGlobals.h"
#include "customers/CustomerList.h"
#include "customers/HistoryPages.h"
#include "customers/Pictures.h"
#include "customers/UserData.h"
#include "customers/support/CustomerFixture.h"
#include "customers/support/CustomerTabEnv.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WriteFaults.h"

#include "platform/AnsiCodec.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace CustomerFixture;

namespace {

// The CRC of PNG chunks.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const QByteArray Contractors = Lines({"東建設", "03-1111", "田中", "西電気", "06-2222", "佐藤", "", "", "", "",
                                      "", "", "末尾工業", "", "鈴木"});

class CustomerFileLosses : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestEnv::loadUiText();
        ResetRecords();
    }
    void TearDown() override { FileIoFaults::Reset(); }

    // A picture file of w x h pixels.
    void Picture(const QString& path, int w, int h, const char* format = "PNG")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        ASSERT_TRUE(image.save(path, format)) << path.toStdString();
    }
    QStringList Boxes() const
    {
        QStringList out;
        for (const RecordedDialog& d : env.dialogs->log)
            out << d.message.title + "|" + d.message.text;
        return out;
    }

    TestEnv env;
};

} // namespace

// ---- A history read part-way -------------------------------------------------

TEST_F(CustomerFileLosses, AHistoryReadPartWayRefusesTheCustomerAndLosesNothing)
{
    // History 4 is of an older version: reading it makes its picture folder,
    // copies its picture, creates PictureData.csv and rewrites MeasData.csv.
    // Before, a failure there kept its name and memo but not its
    // contractors, and the next save wrote fifteen empty lines over them.
    const QString outside = env.root() + "/outside/site.png";
    Picture(outside, 800, 600);
    const QString c = MakeCustomer(env, "K1_Kunde");
    const QString h = c + "/4_旧";
    const auto arrange = [&] {
        QDir(h).removeRecursively();
        Put(h + "/MeasData.csv", Lines({"旧", "2020/01/01", "SEL_OK,1", "SEL_OK,2", "SEL_OK,3", outside, "", "", "",
                                        "memo"}));
        Put(h + "/ConstructionContractor.csv", Contractors);
        // Another customer is loaded when the read starts.
        Global::UserDataRecord.CustomerCode = "PREV";
        Global::HistoryRecords[3].HistoryName = "previous";
        Global::ContractorRecords[3].ContractorNames[0] = "previous contractor";
    };
    const Saver read{"read", c, arrange, [] { return UserDataRead("K1_Kunde"); }};
    using FileIoFaults::Step;
    const struct {
        const char* what;
        Step step;
        const char* pathEnd;
        const char* box;
    } cases[] = {
        {"its picture folder cannot be made", Step::Folder, "/4_旧/Pictures", "ERROR No:57 Device I/O error: "},
        {"its PictureData.csv cannot be written", Step::Rename, "/4_旧/PictureData.csv",
         "ERROR No:57 Device I/O error: "},
        {"its MeasData.csv cannot be rewritten", Step::Flush, "/4_旧/MeasData.csv", "ERROR No:61 Disk full: "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const int n = StepNumberOf(read, k.step, QString::fromUtf8(k.pathEnd));
        ASSERT_GT(n, 0);
        arrange();
        env.dialogs->log.clear();
        FileIoFaults::FailAt(n);
        EXPECT_FALSE(UserDataRead("K1_Kunde"));
        FileIoFaults::Reset();
        const QStringList boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], "UserDataRead2|" + QString::fromUtf8(k.box) + c + QString::fromUtf8(k.pathEnd));
        // Nothing of the half-read history reached the records.
        EXPECT_EQ(Global::UserDataRecord.CustomerCode, "PREV");
        EXPECT_EQ(Global::HistoryRecords[3].HistoryName, "previous");
        EXPECT_EQ(Global::ContractorRecords[3].ContractorNames[0], "previous contractor");
        EXPECT_EQ(Bytes(h + "/ConstructionContractor.csv"), Contractors);

        // Once the disk is fine again the customer reads whole and saves
        // its contractors as they were.
        env.dialogs->log.clear();
        ASSERT_TRUE(UserDataRead("K1_Kunde"));
        EXPECT_EQ(Global::ContractorRecords[3].ContractorPersons[4], "鈴木");
        ASSERT_TRUE(UserDataSave("K1_Kunde", false));
        EXPECT_EQ(Bytes(h + "/ConstructionContractor.csv"), Contractors);
        EXPECT_EQ(Bytes(h + "/PictureData.csv"), Lines({"site.jpg", "", "", ""}));
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
    }
}

// ---- Long paths ----------------------------------------------------------------

TEST_F(CustomerFileLosses, FilesWithLongPathsAreReadAndWrittenBack)
{
    // A 256-character path used to read as missing; the save then wrote
    // empty contractors and an empty picture list over the real ones.
    const QString key = "L1_" + QString(40, u'名');
    for (int length : {255, 256, 259, 300}) {
        SCOPED_TRACE(length);
        const QString c = env.dataFolder() + "/USER_DATA/" + key;
        QDir(c).removeRecursively();
        MakeCustomer(env, key);
        const int fixed = int((c + "/1_/ConstructionContractor.csv").size());
        const QString name(length - fixed, u'h');
        const QString h = c + "/1_" + name;
        ASSERT_EQ((h + "/ConstructionContractor.csv").size(), length);
        const QByteArray meas = Lines({name, "2024/01/01", "SEL_OK,1", "SEL_OK,2", "SEL_OK,3", "", "", "", "", "m"});
        Put(h + "/MeasData.csv", meas);
        Put(h + "/ConstructionContractor.csv", Contractors);
        Put(h + "/PictureData.csv", Lines({"p.jpg", "", "", ""}));
        Picture(h + "/Pictures/p.jpg", 10, 10, "JPEG");

        ASSERT_TRUE(UserDataRead(key));
        EXPECT_EQ(Global::ContractorRecords[0].ContractorNames[1], "西電気");
        ASSERT_TRUE(UserDataSave(key, false));
        EXPECT_EQ(Bytes(h + "/ConstructionContractor.csv"), Contractors);
        EXPECT_EQ(Bytes(h + "/PictureData.csv"), Lines({"p.jpg", "", "", ""}));
        EXPECT_EQ(Bytes(h + "/MeasData.csv"), meas);
        EXPECT_TRUE(env.dialogs->log.isEmpty()) << Boxes().join('\n').toStdString();
    }
}

// ---- Older picture paths ---------------------------------------------------------

TEST_F(CustomerFileLosses, AnOlderPicturePathThatCouldNotBeCopiedIsWrittenBack)
{
    const QString outside = env.root() + "/outside";
    Picture(outside + "/good.png", 50, 40);
    Put(outside + "/broken.jpg", "not a picture");
    const struct {
        const char* what;
        QString older;
        std::function<void()> edit; // what the user does between read and save
        QString line6;              // MeasData.csv line 6 after read and save
        QString pictureData;        // PictureData.csv line 1 after the save
        QStringList boxes;          // shown by the read
    } cases[] = {
        {"a file that is no picture", outside + "/broken.jpg", nullptr, outside + "/broken.jpg", "",
         {"PicCopySizeDown|ERROR No:481 Invalid picture"}},
        {"a picture that is not there (yet)", "/media/disc/site.jpg", nullptr, "/media/disc/site.jpg", "", {}},
        {"a picture that is copied", outside + "/good.png", nullptr, "", "good.jpg", {}},
        {"a slot the user gave another picture", "/media/disc/site.jpg",
         [] { Global::HistoryRecords[0].PicturePaths[0] = "/elsewhere/new.jpg"; }, "", "", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString c = MakeCustomer(env, "P1_Bild");
        const QString h = c + "/1_h";
        QDir(h).removeRecursively();
        Put(h + "/MeasData.csv", Lines({"h", "d", "", "", "", k.older, "", "", "", "memo"}));
        env.dialogs->log.clear();
        ASSERT_TRUE(UserDataRead("P1_Bild"));
        EXPECT_EQ(Boxes(), k.boxes);
        if (k.edit)
            k.edit();
        ASSERT_TRUE(UserDataSave("P1_Bild", false));
        EXPECT_EQ(Bytes(h + "/MeasData.csv"),
                  Lines({"h", "d", "----", "----", "----", k.line6, "", "", "", "memo"}));
        EXPECT_EQ(AnsiCodec::splitLines(Bytes(h + "/PictureData.csv")).value(0), k.pictureData);
    }
}

// ---- Large camera pictures -------------------------------------------------------

TEST_F(CustomerFileLosses, PicturesOfCamerasAboveThirtyThreeMegapixelsAreCopied)
{
    // 8192 x 4200 pixels: 34.4 megapixels, 138 MB as an image, above Qt's
    // default limit of 128 MB.
    const QString folder = env.root() + "/pictures";
    QDir().mkpath(folder);
    Picture(env.root() + "/camera/IMG_0001.JPG", 8192, 4200, "JPEG");
    QString copy;
    ASSERT_TRUE(PicCopySizeDown(env.root() + "/camera/IMG_0001.JPG", folder, &copy));
    EXPECT_EQ(copy, "IMG_0001.jpg");
    EXPECT_EQ(QImage(folder + "/IMG_0001.jpg").size(), QSize(640, 480));
    EXPECT_TRUE(env.dialogs->log.isEmpty()) << Boxes().join('\n').toStdString();

    // A picture claiming 20000 x 20000 pixels (1.6 GB) is still refused,
    // before anything is allocated for it.
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tiny.save(&buffer, "PNG"));
    }
    // Width and height are the first 4 + 4 bytes of the IHDR chunk, whose
    // CRC follows its 13 bytes.
    const qsizetype ihdr = png.indexOf("IHDR");
    const char huge[8] = {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20};
    png.replace(ihdr + 4, 8, QByteArray(huge, 8));
    const quint32 crc = Crc32(png.mid(ihdr, 4 + 13));
    for (int i = 0; i < 4; ++i)
        png[ihdr + 17 + i] = char(crc >> (24 - 8 * i));
    Put(env.root() + "/camera/huge.png", png);
    EXPECT_FALSE(PicCopySizeDown(env.root() + "/camera/huge.png", folder));
    EXPECT_EQ(Boxes(), QStringList{"PicCopySizeDown|ERROR No:481 Invalid picture"});
    EXPECT_FALSE(QFile::exists(folder + "/huge.jpg"));
}

// ---- Letter case of picture names --------------------------------------------------

TEST_F(CustomerFileLosses, PictureNamesMatchWithoutRegardToLetterCase)
{
    const struct {
        const char* line;         // PictureData.csv line 1 as found
        QStringList files;        // in the picture folder
        const char* shown;        // the file the record names ("" none)
        const char* savedLine;    // PictureData.csv line 1 after a save
    } cases[] = {
        {"EAST.JPG", {"east.jpg"}, "east.jpg", "east.jpg"},
        {"East.Jpg", {"east.jpg"}, "east.jpg", "east.jpg"},
        {"east.jpg", {"EAST.JPG", "east.jpg"}, "east.jpg", "east.jpg"},
        {"EAST.JPG", {"EAST.JPG", "east.jpg"}, "EAST.JPG", "EAST.JPG"},
        {"missing.jpg", {"east.jpg"}, "missing.jpg", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        const QString c = MakeCustomer(env, "C1_Case");
        const QString h = c + "/1_h";
        QDir(h).removeRecursively();
        Put(h + "/MeasData.csv", Lines({"h"}));
        Put(h + "/PictureData.csv", Lines({k.line, "", "", ""}));
        for (const QString& f : k.files)
            Picture(h + "/Pictures/" + f, 8, 8, "JPEG");
        ASSERT_TRUE(UserDataRead("C1_Case"));
        EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], h + "/Pictures/" + k.shown);
        ASSERT_TRUE(UserDataSave("C1_Case", false));
        EXPECT_EQ(Bytes(h + "/PictureData.csv"), Lines({k.savedLine, "", "", ""}));
    }
}

// ---- File-system errors ------------------------------------------------------------

TEST_F(CustomerFileLosses, FileSystemErrorsGiveTheirClassicNumberAndName)
{
    // Run in a child: as an ordinary user (root may write anywhere), or with
    // a file-size limit that makes the disk full. The child sends back the
    // boxes it showed.
    const QString users = env.dataFolder() + "/USER_DATA";
    const QString c = MakeCustomer(env, "E1_Fehler");
    Put(c + "/1_h/MeasData.csv", Lines({"h"}));
    Put(c + "/1_h/PictureData.csv", Lines({"", "", "", ""}));
    Put(c + "/1_h/ConstructionContractor.csv", Contractors);
    QDir().mkpath(c + "/1_h/Pictures");
    const QString pictures = env.root() + "/ro_pictures";
    Picture(env.root() + "/src/a.png", 20, 20);
    QDir().mkpath(pictures);
    const auto readOnly = [](const QString& path) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
    };
    const struct {
        const char* what;
        ChildLimits limits;
        std::function<void()> arrange;
        std::function<void()> act;
        QString box;
    } cases[] = {
        {"a new customer in a data folder that may not be written", {std::nullopt, true},
         [&] { readOnly(users); },
         [] {
             Global::UserDataRecord.CustomerCode = "B002";
             Global::UserDataRecord.CustomerName = "新規";
             Global::CurUserRow = 0;
             UserDataSave("B002_新規", true);
         },
         "UserDataSave|ERROR No:70 Permission denied: " + users + "/B002_新規"},
        {"a save on a full disk", {qint64(10), false}, [] {},
         [] {
             UserDataRead("E1_Fehler");
             UserDataSave("E1_Fehler", false);
         },
         "UserDataSave|ERROR No:61 Disk full: " + c + "/MakerData.csv"},
        {"contractors that may not be read", {std::nullopt, true},
         [&] { QFile::setPermissions(c + "/1_h/ConstructionContractor.csv", QFileDevice::WriteOwner); },
         [] { UserDataRead("E1_Fehler"); },
         "UserDataRead2|ERROR No:70 Permission denied: " + c + "/1_h/ConstructionContractor.csv"},
        {"a picture folder that may not be written", {std::nullopt, true}, [&] { readOnly(pictures); },
         [&] { PicCopySizeDown(env.root() + "/src/a.png", pictures); },
         "PicCopySizeDown|ERROR No:70 Permission denied: " + pictures + "/a.jpg"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange();
        OpenPathToEveryone(c + "/1_h");
        OpenPathToEveryone(pictures);
        OpenPathToEveryone(env.root() + "/src");
        env.dialogs->log.clear();
        const ChildResult r = RunInChild(k.limits, [&](const auto& send) {
            k.act();
            send(Boxes().join('\f').toUtf8());
            return 0;
        });
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        EXPECT_EQ(QString::fromUtf8(r.output), k.box);
    }
}

// ---- Folders and files that may not be read ------------------------------------------

TEST(CustomerFoldersNotReadable, AreNamedWhenTheListOrThePageIsMade)
{
    // Run as an ordinary user (mode 000 refuses root nothing). Before, a
    // customer folder that may not be read was left out of the list without
    // a word, and a history folder showed as an empty page.
    using namespace CustomerTabTest;
    CustomerTabEnv t;
    CustomerOnDisk aoki{"A001", "Aoki", "aoki", "Roof", "100-0001", "Tokyo", "03-1", "2024/01/01", {}, "4"};
    aoki.histories = {{1, "East", "2024/03/01", "first", {"Alpha"}}, {2, "West", "2024/03/02", "second", {"Bravo"}}};
    const QString a = t.Write(aoki);
    const QString b = t.Write({"B002", "Baba", "baba", "Farm", "200-0002", "Gifu", "058-1", "2024/01/02", {}, "5"});
    const QString c = t.Write({"C003", "Chiba", "chiba", "Shed", "300-0003", "Nara", "074-1", "2024/01/03", {}, "6"});
    t.Load();
    const struct {
        const char* what;
        QStringList locked; // mode 000
        std::function<void()> act;
        QStringList listed; // the customer list afterwards
        QStringList boxes;
    } cases[] = {
        {"a customer folder", {b}, [] { UserListIni(true); }, {"A001", "C003"},
         {"UserListIni|ERROR No:70 Permission denied: " + b}},
        {"two customer folders", {b, c}, [] { UserListIni(true); }, {"A001"},
         {"UserListIni|ERROR No:70 Permission denied: " + b, "Permission denied: " + c}},
        {"a customer's UserData.csv", {c + "/UserData.csv"}, [] { UserListIni(true); }, {"A001", "B002"},
         {"UserListIni|ERROR No:70 Permission denied: " + c + "/UserData.csv"}},
        {"a history folder, whose page is turned to", {a + "/2_West"},
         [&] {
             t.ClickCustomer("A001");
             t.Click("CmdScl", 1);
         },
         {"A001", "B002", "C003"}, {"MeasDataPageChange|ERROR No:70 Permission denied: " + a + "/2_West"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        OpenTreeToEveryone(t.Users());
        for (const QString& path : k.locked)
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        t.TakeMessages();
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
            k.act();
            send((Boxes(t.Dialogs()).join('\n') + '\t' + t.Column(0).join(',')).toUtf8());
            return 0;
        });
        OpenTreeToEveryone(t.Users());
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        const QStringList sent = QString::fromUtf8(r.output).split('\t');
        ASSERT_EQ(sent.size(), 2);
        // One line each, a box of several lines too.
        EXPECT_EQ(sent[0].split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts), k.boxes);
        EXPECT_EQ(sent[1].split(','), k.listed);
    }
}

// ---- Pictures that cannot be shown ---------------------------------------------------

namespace {

// Gives every name below `folder`, and `folder` itself, that is not ASCII
// its code page 932 bytes, as a data folder copied from Windows has them.
void SpellInCodePage932(const QString& folder)
{
    QStringList paths{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The deepest first: every parent is still spelled as it was found.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        if (std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() < 0x80; }))
            continue;
        const QByteArray to = QFile::encodeName(QFileInfo(path).path()) + '/' + AnsiCodec::encode(name);
        ASSERT_EQ(::rename(QFile::encodeName(path).constData(), to.constData()), 0) << path.toStdString();
    }
}

QByteArray JpegBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

// The entries of `before` whose bytes differ in `after`, or that are gone.
QList<QByteArray> Changed(const QMap<QByteArray, QByteArray>& before,
                          const QMap<QByteArray, QByteArray>& after)
{
    QList<QByteArray> changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            changed << it.key();
    return changed;
}

} // namespace

TEST(PicturesThatCannotBeShown, CostOnlyTheirFrameAreNamedOnceAndKeepTheirReference)
{
    // Before, the page stopped at the picture, before its memo box was
    // filled: the next save wrote an empty memo into the history chosen,
    // or the memo of the history shown before into one reached by Next >;
    // the picture was named two or three times, and without its file.
    using namespace CustomerTabTest;
    CustomerTabEnv t;
    t.Load();
    const QString names[2] = {QStringLiteral("1_東棟"), QStringLiteral("2_西棟")};
    const struct {
        const char* what;
        QByteArray bytes;
        bool unreadable;
        QString box;
    } bad[] = {
        {"an empty file", QByteArray(), false, "MeasDataPageChange|ERROR No:481 Invalid picture: "},
        {"a text named .jpg", Lines({"写真ではありません"}), false,
         "MeasDataPageChange|ERROR No:481 Invalid picture: "},
        {"a file that may not be read", JpegBytes(), true,
         "MeasDataPageChange|ERROR No:70 Permission denied: "},
    };
    for (const bool codePage932 : {false, true}) {
        for (const auto& b : bad) {
            // History 1 is shown when the customer is chosen; history 2 is
            // reached by Next > from history 1.
            for (int page : {0, 1}) {
                SCOPED_TRACE(std::string(codePage932 ? "code page 932 names, " : "UTF-8 names, ") + b.what +
                             (page == 0 ? ", chosen" : ", reached by Next >"));
                // Names of either spelling go.
                std::filesystem::remove_all(QFile::encodeName(t.Users()).toStdString());
                CustomerOnDisk c{"H001", "林業",  "りんぎょう", "山林", "399-0001",
                               "長野", "026-1", "2024/01/01", {},     "12"};
                c.histories = {{1, "東棟", "2024/03/01", "竣工時のI-Vカーブ測定", {"東建設", "西電気"}},
                               {2,
                                "西棟",
                                "2024/03/02",
                                "増設予定区画の事前調査\r\n北側区画は旧型モジュール",
                                {"末尾工業"}}};
                const QString folder = t.Write(c);
                const QString picture = folder + u'/' + names[page] + QStringLiteral("/Pictures/現場.jpg");
                Put(picture, b.bytes);
                Put(folder + u'/' + names[page] + QStringLiteral("/PictureData.csv"),
                    Lines({"現場.jpg", "", "", ""}));
                OpenTreeToEveryone(t.Users());
                if (b.unreadable)
                    ASSERT_TRUE(QFile::setPermissions(picture, QFileDevice::WriteOwner));
                if (codePage932)
                    SpellInCodePage932(folder);
                const QMap<QByteArray, QByteArray> before = RawTestTree(t.Users());
                t.TakeMessages();

                const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
                    UserListIni(true);
                    t.ClickCustomer("H001");
                    for (int k = 0; k < page; ++k)
                        t.Click("CmdScl", 1);
                    const QString memo = t.Text("TxtIn", 12);
                    t.Click("CmdBtn", 0);
                    send((Boxes(t.Dialogs()).join('\n') + '\t' + memo).toUtf8());
                    return 0;
                });
                ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
                const QStringList sent = QString::fromUtf8(r.output).split('\t');
                ASSERT_EQ(sent.size(), 2);
                // Named once, with its file and so its history.
                EXPECT_EQ(sent[0].split('\n', Qt::SkipEmptyParts), QStringList{b.box + picture});
                EXPECT_EQ(sent[1], QString(c.histories[page].memo).replace("\r\n", "\n"))
                    << "the page's own memo";
                // Every file of both histories as it was, memo and picture
                // reference included; the picture file is where it was.
                EXPECT_EQ(Changed(before, RawTestTree(t.Users())), QList<QByteArray>{});
            }
        }
    }
}

TEST_F(CustomerFileLosses, APictureFolderThatMayNotBeLookedIntoKeepsItsReferencesAndIsNamed)
{
    // Before, a picture folder the user may not enter read as one whose
    // pictures are gone: the save dropped their references.
    const QString c = MakeCustomer(env, "P2_写真");
    const QString h = c + "/1_現場";
    Put(h + "/MeasData.csv", Lines({"現場", "2024/05/01", "", "", "", "", "", "", "", "memo"}));
    const QByteArray pictureData = Lines({"現場.jpg", "", "北面.jpg", ""});
    const struct {
        const char* what;
        QFileDevice::Permissions folderMode;
        bool gone; // the files were removed
        QByteArray savedPictureData;
        QStringList boxes;
    } cases[] = {
        {"a folder that may neither be entered nor read",
         {},
         false,
         pictureData,
         {"UserDataSave|ERROR No:70 Permission denied: " + h + "/Pictures"}},
        {"a folder that may be read, not entered",
         QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
         false,
         pictureData,
         {"UserDataSave|ERROR No:70 Permission denied: " + h + "/Pictures"}},
        {"a folder whose pictures are gone",
         QFileDevice::Permissions(0x7777),
         true,
         Lines({"", "", "", ""}),
         {AppTitle + "|" + Global::UiText.value(UiPicturesGone) +
          "\r\n\r\n1_現場: 現場.jpg\r\n1_現場: 北面.jpg"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Put(h + "/PictureData.csv", pictureData);
        for (const char* name : {"/Pictures/現場.jpg", "/Pictures/北面.jpg"})
            Put(h + QString::fromUtf8(name), JpegBytes());
        if (k.gone)
            QDir(h + "/Pictures").removeRecursively();
        OpenTreeToEveryone(env.dataFolder() + "/USER_DATA");
        QDir().mkpath(h + "/Pictures");
        ASSERT_TRUE(QFile::setPermissions(h + "/Pictures", k.folderMode));
        env.dialogs->log.clear();
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
            UserDataRead("P2_写真");
            UserDataSave("P2_写真", false);
            send(Boxes().join('\f').toUtf8());
            return 0;
        });
        OpenTreeToEveryone(env.dataFolder() + "/USER_DATA");
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        EXPECT_EQ(QString::fromUtf8(r.output).split('\f', Qt::SkipEmptyParts), k.boxes);
        EXPECT_EQ(Bytes(h + "/PictureData.csv"), k.savedPictureData);
    }
}
