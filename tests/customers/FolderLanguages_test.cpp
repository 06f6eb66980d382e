// Folders named from the language file (a history's picture folder, the
// customer's documents folder) after a switch of language, or with a
// language file missing, older or damaged: found under the name a language
// gave them, never dropped, never made twice; a picture's reference is
// dropped only when its file is gone, and the user is told.
#include "customers/support/CustomerTabEnv.h"

#include "common/Language.h"
#include "customers/UserData.h"

#include "platform/Registry.h"

#include <QDirIterator>
#include <QLabel>

#include <functional>

using namespace CustomerTabTest;
using CustomerFixture::Bytes;
using CustomerFixture::Lines;

namespace {

const QString English = QStringLiteral("Pictures");
const QString Japanese = QStringLiteral("写真");
const QString EnglishDocuments = QStringLiteral("Documents");
const QString JapaneseDocuments = QStringLiteral("資料");

CustomerOnDisk Ito()
{
    CustomerOnDisk c{"I010", "Ito", "ito", "Barn", "321-0001", "Nara", "0742-1", "2024/04/04", {}, "8"};
    c.histories = {{1, "East", "2024/05/01", "", {"Alpha"}}, {2, "West", "2024/05/02", "", {}}};
    return c;
}

bool PictureShown(CustomerTabEnv& t)
{
    return !qobject_cast<QLabel*>(t.Ctl("ImgPic", 0))->pixmap().isNull();
}

} // namespace

TEST(FolderLanguages, ACustomerSavedInEnglishKeepsItsPicturesAndDocumentsInJapanese)
{
    CustomerTabEnv t;
    const QString c = t.Write(Ito());
    WritePicture(c + "/1_East/Pictures/site.jpg");
    WritePicture(c + "/1_East/Pictures/panel.jpg");
    WritePicture(c + "/2_West/Pictures/roof.jpg");
    WriteLinesAtomic(c + "/1_East/PictureData.csv", {"site.jpg", "", "panel.jpg", ""});
    WriteLinesAtomic(c + "/2_West/PictureData.csv", {"roof.jpg", "", "", ""});

    // Saved in English: the documents folder is made under its English name.
    t.Load();
    ASSERT_EQ(Ui(540), English);
    t.ClickCustomer("I010");
    t.Type("TxtIn", 3, "Barn 2");
    t.Click("CmdBtn", 0);
    ASSERT_TRUE(QFileInfo(c + "/" + EnglishDocuments).isDir());
    t.TakeMessages();

    t.w.form->LanguageSetup(1);
    ASSERT_EQ(Ui(540), Japanese);
    ASSERT_EQ(Ui(520), JapaneseDocuments);

    // Chosen in Japanese: no picture is missing and the first one shows.
    t.ClickCustomer("I010");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_TRUE(PictureShown(t));
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[2], c + "/1_East/Pictures/panel.jpg");

    // Saved in Japanese: every reference stays, nothing is made under the
    // Japanese names.
    t.Type("TxtIn", 3, "Barn 3");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), Lines({"site.jpg", "", "panel.jpg", ""}));
    EXPECT_EQ(Bytes(c + "/2_West/PictureData.csv"), Lines({"roof.jpg", "", "", ""}));
    for (const QString& made : {c + "/1_East/" + Japanese, c + "/2_West/" + Japanese, c + "/" + JapaneseDocuments})
        EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
    EXPECT_TRUE(PictureShown(t));
    t.Click("OpPicSel", 2);
    EXPECT_TRUE(PictureShown(t));
    t.Click("CmdScl", 1);
    EXPECT_TRUE(PictureShown(t)) << "the second history's picture";
    EXPECT_TRUE(t.TakeMessages().isEmpty());

    // A picture registered now joins the others in their folder.
    const QString source = t.w.env.root() + "/new.jpg";
    WritePicture(source);
    t.Click("OpPicSel", 1);
    t.Dialogs().answerText(source);
    t.Click("CmdPicReg", 0);
    EXPECT_TRUE(QFileInfo(c + "/2_West/Pictures/new.jpg").isFile());
    EXPECT_EQ(Bytes(c + "/2_West/PictureData.csv"), Lines({"roof.jpg", "new.jpg", "", ""}));
    EXPECT_FALSE(QFileInfo::exists(c + "/2_West/" + Japanese));

    // The documents command opens the English folder.
    t.Click("CmdBtn", 11);
    EXPECT_EQ(t.opened, QStringList{c + "/" + EnglishDocuments});
    EXPECT_FALSE(QFileInfo::exists(c + "/" + JapaneseDocuments));

    // Back in English, everything is where it was.
    t.w.form->LanguageSetup(0);
    t.ClickCustomer("I010");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_TRUE(PictureShown(t));
    EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), Lines({"site.jpg", "", "panel.jpg", ""}));
}

TEST(FolderLanguages, PicturesInBothFoldersAreKeptAndANewCustomerGetsTheNamesInUse)
{
    CustomerTabEnv t;
    const QString c = t.Write(Ito());
    // An empty Japanese folder beside the English one that holds the
    // pictures, and one picture only in the Japanese folder.
    QDir().mkpath(c + "/1_East/" + Japanese);
    WritePicture(c + "/1_East/Pictures/site.jpg");
    WritePicture(c + "/1_East/" + Japanese + "/yane.jpg");
    WriteLinesAtomic(c + "/1_East/PictureData.csv", {"site.jpg", "yane.jpg", "", ""});
    t.Load(QStringLiteral("81"));

    t.ClickCustomer("I010");
    EXPECT_TRUE(t.TakeMessages().isEmpty());
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], c + "/1_East/Pictures/site.jpg");
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[1], c + "/1_East/" + Japanese + "/yane.jpg");
    t.Type("TxtIn", 3, "Barn 2");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), Lines({"site.jpg", "yane.jpg", "", ""}));
    // The other history keeps its English folder alone; the customer had
    // no documents folder, which is made under the Japanese name.
    EXPECT_FALSE(QFileInfo::exists(c + "/2_West/" + Japanese));
    EXPECT_TRUE(QFileInfo(c + "/" + JapaneseDocuments).isDir());

    // A new customer is made in the language in use.
    t.Click("CmdBtn", 3);
    t.Type("TxtIn", 0, "N020");
    t.Type("TxtIn", 1, "Noda");
    t.Type("TxtIn", 11, "South");
    t.Click("CmdBtn", 0);
    const QString n = t.Folder("N020_Noda");
    EXPECT_TRUE(QFileInfo(n + "/" + JapaneseDocuments).isDir());
    EXPECT_FALSE(QFileInfo::exists(n + "/" + EnglishDocuments));
    t.ClickCustomer("N020");
    EXPECT_TRUE(QFileInfo(n + "/1_South/" + Japanese).isDir());
    EXPECT_FALSE(QFileInfo::exists(n + "/1_South/" + English));
}

TEST(FolderLanguages, LanguageTextsComeFromTheLanguageInUseFirstThenEveryFile)
{
    MainWindowEnv w;
    TestEnv::loadUiText(QStringLiteral("Japanese"));
    EXPECT_EQ(LanguageTexts(540), QStringList({Japanese, English}));
    EXPECT_EQ(LanguageTexts(541), QStringList({Japanese, English}));
    TestEnv::loadUiText(QStringLiteral("English"));
    EXPECT_EQ(LanguageTexts(520), QStringList({EnglishDocuments, JapaneseDocuments}));
    // A file that is gone adds nothing; a key past the table gives nothing.
    QFile::remove(Global::LanguageFolder + "Japanese.txt");
    EXPECT_EQ(LanguageTexts(520), QStringList{EnglishDocuments});
    EXPECT_TRUE(LanguageTexts(Global::UiTextCount).isEmpty());
    EXPECT_TRUE(LanguageTexts(-1).isEmpty());
}

namespace {

// The language folder of the window's environment.
QString LanguageFolderOf(CustomerTabEnv& t)
{
    return t.w.env.programFolder() + "/LANGUAGE/";
}

// Line `key` of the installed language file `file` replaced by `bytes`.
void SetLanguageLine(const QString& file, int key, const QByteArray& bytes)
{
    QList<QByteArray> lines = AnsiCodec::splitLineBytes(Bytes(file));
    ASSERT_GT(lines.size(), key);
    lines[key] = bytes;
    CustomerFixture::Put(file, AnsiCodec::joinLineBytes(lines));
}

// Every folder below `folder`, as relative paths.
QStringList FoldersBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(folder.size() + 1);
    out.sort();
    return out;
}

// One state of the installed language files that gives no usable picture
// folder name, and the language the program runs in.
struct Damage {
    const char* what;
    const char* code;
    std::function<void(CustomerTabEnv&)> make;
};

std::function<void(CustomerTabEnv&)> Line(const char* file, int key, QByteArray bytes)
{
    return [=](CustomerTabEnv& t) { SetLanguageLine(LanguageFolderOf(t) + file, key, bytes); };
}

const Damage PictureNameDamages[] = {
    {"the English file missing", "81",
     [](CustomerTabEnv& t) {
         ASSERT_TRUE(QFile::remove(LanguageFolderOf(t) + "English.txt"));
         // As the start-up lists the language folder then.
         Global::LanguageFiles = {};
         Global::LanguageList = {};
         Global::LanguageFiles[0] = "Japanese.txt";
         Global::LanguageList[0] = {"Japanese", "81"};
         Global::LanguageCount = 1;
     }},
    {"the English line empty", "1", Line("English.txt", 540, "")},
    {"the English line ..", "1", Line("English.txt", 540, "..")},
    {"the English line holding a /", "1", Line("English.txt", 540, "Pic/tures")},
    {"the English line undecodable", "1", Line("English.txt", 540, "\x81\x7F\x81")},
    {"the English file shorter, as an older one", "1",
     [](CustomerTabEnv& t) {
         const QString file = LanguageFolderOf(t) + "English.txt";
         CustomerFixture::Put(file,
                              AnsiCodec::joinLineBytes(AnsiCodec::splitLineBytes(Bytes(file)).mid(0, 500)));
     }},
    {"the Japanese line empty", "81", Line("Japanese.txt", 540, "")},
    {"the Japanese line naming another folder", "81", Line("Japanese.txt", 540, AnsiCodec::encode("画像"))},
    {"both lines damaged", "1",
     [](CustomerTabEnv& t) {
         SetLanguageLine(LanguageFolderOf(t) + "English.txt", 540, "..");
         SetLanguageLine(LanguageFolderOf(t) + "Japanese.txt", 540, "");
     }},
};

} // namespace

// Whatever the installed language files hold for the picture folder's
// name, a history's pictures are found under the name a shipped language
// gave their folder: a save keeps every reference and makes no folder.
TEST(FolderLanguages, ASaveKeepsEveryPictureWhateverTheLanguageFilesHoldForItsFolder)
{
    for (const Damage& d : PictureNameDamages) {
        SCOPED_TRACE(d.what);
        CustomerTabEnv t;
        const QString c = t.Write(Ito());
        ASSERT_TRUE(QDir(c + "/2_West").rename("Pictures", Japanese));
        WritePicture(c + "/1_East/Pictures/site.jpg");
        WritePicture(c + "/1_East/Pictures/panel.jpg");
        WritePicture(c + "/2_West/" + Japanese + "/roof.jpg");
        const QByteArray east = Lines({"site.jpg", "", "panel.jpg", ""});
        const QByteArray west = Lines({"roof.jpg", "", "", ""});
        CustomerFixture::Put(c + "/1_East/PictureData.csv", east);
        CustomerFixture::Put(c + "/2_West/PictureData.csv", west);
        const QStringList folders = FoldersBelow(c);
        d.make(t);

        t.Load(d.code);
        t.ClickCustomer("I010");
        EXPECT_TRUE(t.TakeMessages().isEmpty());
        EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[2], c + "/1_East/Pictures/panel.jpg");
        EXPECT_EQ(Global::HistoryRecords[1].PicturePaths[0], c + "/2_West/" + Japanese + "/roof.jpg");
        EXPECT_TRUE(PictureShown(t));

        t.Type("TxtIn", 3, "Barn 2");
        t.Click("CmdBtn", 0);
        EXPECT_TRUE(t.TakeMessages().isEmpty());
        EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), east);
        EXPECT_EQ(Bytes(c + "/2_West/PictureData.csv"), west);
        QStringList made = FoldersBelow(c);
        made.removeIf([](const QString& f) { return f == EnglishDocuments || f == JapaneseDocuments; });
        EXPECT_EQ(made, folders) << "no picture folder made beside the ones there";
        t.Click("CmdScl", 1);
        EXPECT_TRUE(PictureShown(t)) << "the second history's picture";
    }
}

// Where the language file gives no usable name, a folder the program makes
// takes the name it ships for the language in use.
TEST(FolderLanguages, AFolderMadeWithoutAUsableNameTakesTheShippedName)
{
    const struct {
        const char* code;
        const char* file;
        QByteArray line;
        QString pictures, documents;
    } cases[] = {
        {"1", "English.txt", "..", English, EnglishDocuments},
        {"81", "Japanese.txt", "", Japanese, JapaneseDocuments},
        {"81", "Japanese.txt", "\x81\x7F", Japanese, JapaneseDocuments},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line.toStdString() + " in " + k.file);
        CustomerTabEnv t;
        const QString c = t.Write(Ito());
        ASSERT_TRUE(QDir(c + "/1_East/Pictures").removeRecursively());
        for (int key : {520, 521, 540})
            SetLanguageLine(LanguageFolderOf(t) + k.file, key, k.line);
        t.Load(k.code);
        t.ClickCustomer("I010");
        t.TakeMessages();
        EXPECT_TRUE(QFileInfo(c + "/1_East/" + k.pictures).isDir());

        const QString source = t.w.env.root() + "/new.jpg";
        WritePicture(source);
        t.Dialogs().answerText(source);
        t.Click("CmdPicReg", 0);
        EXPECT_TRUE(QFileInfo(c + "/1_East/" + k.pictures + "/new.jpg").isFile());
        EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), Lines({"new.jpg", "", "", ""}));

        t.Type("TxtIn", 3, "Barn 2");
        t.Click("CmdBtn", 0);
        EXPECT_TRUE(t.TakeMessages().isEmpty());
        EXPECT_TRUE(QFileInfo(c + "/" + k.documents).isDir());
        EXPECT_EQ(QDir(c + "/1_East").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{k.pictures});
        EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), Lines({"new.jpg", "", "", ""}));
    }
}

// A reference is dropped only when its picture is gone from every picture
// folder of the history, and the user is told which.
TEST(FolderLanguages, APictureGoneFromDiskIsDroppedAndNamed)
{
    CustomerTabEnv t;
    const QString c = t.Write(Ito());
    WritePicture(c + "/1_East/Pictures/site.jpg");
    WritePicture(c + "/1_East/Pictures/panel.jpg");
    WriteLinesAtomic(c + "/1_East/PictureData.csv", {"site.jpg", "", "panel.jpg", ""});
    t.Load();
    t.ClickCustomer("I010");
    t.TakeMessages();
    ASSERT_TRUE(QFile::remove(c + "/1_East/Pictures/panel.jpg"));
    // The other one moved into the picture folder of the other language.
    QDir().mkpath(c + "/1_East/" + Japanese);
    ASSERT_TRUE(QFile::rename(c + "/1_East/Pictures/site.jpg", c + "/1_East/" + Japanese + "/site.jpg"));

    t.Type("TxtIn", 3, "Barn 2");
    t.Click("CmdBtn", 0);
    EXPECT_EQ(t.TakeMessages(), QStringList{Ui(UiPicturesGone) + "\r\n\r\n1_East: panel.jpg"});
    EXPECT_EQ(Bytes(c + "/1_East/PictureData.csv"), Lines({"site.jpg", "", "", ""}));
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], c + "/1_East/" + Japanese + "/site.jpg");
}

TEST(FolderLanguages, TheShippedNamesAreThoseOfTheShippedLanguageFiles)
{
    MainWindowEnv w;
    for (int key : {520, 521, 535, 536, 537, 538, 540, 541, 542}) {
        TestEnv::loadUiText(QStringLiteral("English"));
        const QString english = Global::UiText.value(key);
        TestEnv::loadUiText(QStringLiteral("Japanese"));
        EXPECT_EQ(ShippedFolderNames(key), QStringList({english, Global::UiText.value(key)})) << key;
    }
    EXPECT_TRUE(ShippedFolderNames(539).isEmpty());

    // The name made and the names looked under, as the table holds them.
    const struct {
        const char* line;
        const char* code;
        QString made;
        QStringList names;
    } cases[] = {
        {"Pictures", "1", English, {English, Japanese}},
        {"Fotos", "1", "Fotos", {"Fotos", English, Japanese}},
        {"", "1", English, {English, Japanese}},
        {"..", "81", Japanese, {English, Japanese}},
        {"a/b", "81", Japanese, {English, Japanese}},
        {"Pictures.", "1", English, {"Pictures.", English, Japanese}}, // found, never made
    };
    for (const auto& k : cases) {
        Global::UiText = QStringList(Global::UiTextCount);
        Global::UiText[1] = k.code;
        Global::UiText[540] = QString::fromUtf8(k.line);
        Global::LanguageCount = 0;
        EXPECT_EQ(LanguageFolderName(540), k.made) << k.line;
        EXPECT_EQ(LanguageFolderNames(540), k.names) << k.line;
    }
    // With no table loaded, the stored language decides.
    Global::UiText = QStringList(Global::UiTextCount);
    RegStrSet(RegKeySystem, QStringLiteral("Language"), QStringLiteral("81"));
    EXPECT_EQ(LanguageFolderName(540), Japanese);
    RegStrSet(RegKeySystem, QStringLiteral("Language"), QStringLiteral("1"));
    EXPECT_EQ(LanguageFolderName(540), English);
}
