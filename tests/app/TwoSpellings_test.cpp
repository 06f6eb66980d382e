// One data folder, made twice: once with every name of a customer, history,
// picture, measurement file, maker and model in UTF-8, once with them as
// code page 932 bytes (a data folder copied from Windows). Both are walked
// through every command that touches files, as a user clicks them; both
// walks end with the same tree (names read back as the lists show them) and
// the same messages, and both are the expected ones.
#include "MeasTabsEnv.h"

#include "catalog/ModelFiles.h"

#include "app/MeasEditBox.h"
#include "catalog/CatalogAccess.h"
#include "catalog/CatalogTab.h"
#include "customers/CatalogCommands.h"
#include "instrument/DataControl.h"
#include "platform/Clock.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStringDecoder>

#include <filesystem>

using namespace MeasTabsTest;

namespace {

const QString kCustomer = QStringLiteral("A0005_陽だまり");
const QString kEast = QStringLiteral("1_東面");
const QString kPhoto = QStringLiteral("現場.jpg");
const QString kPictureFolder = QStringLiteral("写真"); // the Japanese name of the picture folder
const QString kTickedFile = QStringLiteral("240504_08000陽_0005-02-02.csv");
const QString kEditedFile = QStringLiteral("240503_101500_0001-01-01.csv");
const QString kOtherFile = QStringLiteral("240503_101600_0001-01-01.csv"); // the edit's new name
const QString kMaker = QStringLiteral("ミナモ電工");
const QString kModel = QStringLiteral("陽光-a250");

// The name as the lists show it: UTF-8 where its bytes are, else code page 932.
QString ShownAs(const QByteArray& raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    return utf8.hasError() ? AnsiCodec::decode(raw) : text;
}

struct Tree {
    QMap<QString, QByteArray> files;  // relative path as shown -> bytes ("<folder>" for a folder)
    QMap<QByteArray, QByteArray> raw; // relative path on disk -> the same
};

Tree TreeOf(const QString& root)
{
    Tree t;
    t.raw = RawTestTree(root);
    for (auto it = t.raw.begin(); it != t.raw.end(); ++it) {
        QStringList shown;
        for (const QByteArray& name : it.key().split('/'))
            shown << ShownAs(name);
        t.files.insert(shown.join(u'/'), it.value());
    }
    return t;
}

// What one walk leaves.
struct Walk {
    Tree data;                  // the data folder afterwards
    Tree backup;                // the backup set
    QStringList messages;       // every box, in order, the test's root written "<root>"
    QStringList opened;         // what was handed to the desktop
    QStringList makerFolders;   // MODULE_DATA's entries on disk
    QList<QByteArray> historyFolders; // the customer's history folders on disk, as bytes
    QStringList catalogueModels;      // the maker's models in the catalogue
    QStringList pictureReferences;    // PictureData.csv of history 1
};

class SpelledFolder : public CustomerTabEnv {
  public:
    explicit SpelledFolder(Spelling s) : spelling(s)
    {
        Global::ClockOverride = [] { return QDateTime(QDate(2024, 6, 1), QTime(9, 30, 15)); };
        const QString c = QStringLiteral("USER_DATA/") + kCustomer;
        putLines(c + QStringLiteral("/UserData.csv"),
                 {"A0005", "陽だまり", "ヒダマリ", "南の丘", "", "", "", "", "", "2024/04/01", "memo"});
        QStringList maker{"12.5"};
        for (int g = 0; g < 10; ++g)
            maker << QString() << ",,,,," << ",,,,," << ",,,,," << ",,,,," << ",,,,," << QString() << QString()
                  << QString();
        putLines(c + QStringLiteral("/MakerData.csv"), maker);
        const QStringList histories{kEast, QStringLiteral("2_西面"), QStringLiteral("3_南面")};
        for (const QString& h : histories) {
            const QString name = h.mid(2);
            putLines(c + u'/' + h + QStringLiteral("/MeasData.csv"),
                     {name, "2024/05/10", "", "", "", "", "", "", "", "memo " + name});
            putLines(c + u'/' + h + QStringLiteral("/PictureData.csv"), {h == kEast ? kPhoto : "", "", "", ""});
            putLines(c + u'/' + h + QStringLiteral("/ConstructionContractor.csv"), QStringList(15));
        }
        const QString east = c + u'/' + kEast;
        put(east + u'/' + kPictureFolder + u'/' + kPhoto, PictureBytes(64, 48, Qt::blue));
        const QString fixtures = QStringLiteral(HX_FIXTURES "/history/");
        put(east + u'/' + kEditedFile, Bytes(fixtures + QStringLiteral("240503_101500_0001-01-01.csv")));
        put(east + u'/' + kOtherFile, Bytes(fixtures + QStringLiteral("240503_102000_0002-02-01.csv")));
        put(east + u'/' + kTickedFile, Bytes(fixtures + QStringLiteral("240504_080000_0005-02-02.csv")));
        put(QStringLiteral("MODULE_DATA/") + kMaker + u'/' + kModel + QStringLiteral(".dat"), NewModelBytes(0));
        // The catalogue to import holds the same maker in the other spelling.
        const Spelling other = s == Spelling::Utf8 ? Spelling::CodePage932 : Spelling::Utf8;
        const QString source = QStringLiteral("../import/MODULE_DATA/") + kMaker;
        put(source + u'/' + kModel + QStringLiteral(".dat"), "VER.8\r\nimported\r\n", other);
        put(source + QStringLiteral("/月光-300.dat"), NewModelBytes(0), other);
        put(QStringLiteral("../camera/写真2.png"), PictureBytes(800, 600, Qt::red));
        // Read-out files waiting to be moved.
        QDir().mkpath(forward());
        MeasRecord a = ReadOut(QStringLiteral("0012-03-01"), QStringLiteral("24/05/03"), QStringLiteral("10:15:00"),
                               QStringLiteral("250"));
        MeasRecord b = ReadOut(QStringLiteral("0013-01-02"), QStringLiteral("24/05/03"), QStringLiteral("10:20:00"),
                               QStringLiteral("240"));
        for (MeasRecord* r : {&a, &b})
            WriteReadOutMeasFile(forward(), *r, 1184);
        Load();
    }
    ~SpelledFolder()
    {
        Global::ClockOverride = nullptr;
        FileIoFaults::Reset();
        // Qt's removal of the test's folder cannot see names that are not UTF-8.
        for (const char* folder : {"/data", "/import", "/camera", "/backups"})
            std::filesystem::remove_all(QFile::encodeName(w.env.root() + QLatin1String(folder)).toStdString());
    }

    QString data() const { return w.env.dataFolder(); }
    QString forward() const { return data() + QStringLiteral("/FORWARD_DATA"); }
    QString customer() const { return Users() + u'/' + kCustomer; }
    // The path a file dialog gives for a file of the test's root: names it
    // cannot read as UTF-8 with U+FFFD, as Qt's dialogs give them.
    QString picked(const QString& relative) const
    {
        return QFile::decodeName(QFile::encodeName(w.env.root()) + '/' + SpelledPath(relative, spelling));
    }
    // The boxes since the last look, the test's root written "<root>".
    QStringList take()
    {
        QStringList shown = TakeMessages();
        for (QString& m : shown)
            m.replace(w.env.root(), QStringLiteral("<root>"));
        all << shown;
        return shown;
    }
    void goTo(int tab) { Tabs().setCurrentIndex(tab); }
    // Customer `code` chosen on the customer tab with history page `page` shown.
    void choose(const QString& code, int page)
    {
        ClickCustomer(code);
        for (int p = 0; p < page; ++p)
            Click("CmdScl", 1);
    }
    FlexGrid& list(const char* name) const { return *qobject_cast<FlexGrid*>(Ctl(QString::fromLatin1(name))); }

    Spelling spelling;
    QStringList all;

  private:
    // Writes a file below the data folder (or "../" its parent), every name
    // spelled `s`, as a copy from Windows writes them.
    void put(const QString& relative, const QByteArray& bytes, std::optional<Spelling> s = {}) const
    {
        PutRawTestFile(QFile::encodeName(data()), SpelledPath(relative, s.value_or(spelling)).split('/'),
                       bytes);
    }
    void putLines(const QString& relative, const QStringList& lines) const
    {
        put(relative, AnsiCodec::joinLines(lines));
    }
};

void WalkThrough(Spelling spelling, Walk& out)
{
    SpelledFolder t(spelling);
    const QString customer = t.customer();
    const QString east = customer + u'/' + kEast;
    const auto picturesOfEast = [&] { return AnsiCodec::splitLines(ReadFileBytes(east + QStringLiteral("/PictureData.csv")).value_or("?")); };

    // The customer chosen: its picture shown.
    t.ClickCustomer(QStringLiteral("A0005"));
    EXPECT_EQ(Global::HistoryRecords[0].PicturePaths[0], east + u'/' + kPictureFolder + u'/' + kPhoto);
    EXPECT_FALSE(qobject_cast<QLabel*>(t.Ctl("ImgPic", 0))->pixmap().isNull());
    EXPECT_TRUE(t.take().isEmpty());

    // An edit saved: the picture is still referenced.
    t.Type("TxtIn", 12, QStringLiteral("edited memo"));
    t.Click("CmdBtn", 0);
    EXPECT_EQ(picturesOfEast().value(0), kPhoto);

    // A picture registered into slot 2, picked in a folder of its own spelling.
    t.Click("OpPicSel", 1);
    t.Dialogs().answerText(t.picked(QStringLiteral("camera/写真2.png")));
    t.Click("CmdPicReg", 0);
    EXPECT_EQ(picturesOfEast().mid(0, 2), (QStringList{kPhoto, QStringLiteral("写真2.jpg")}));

    // History 3 renamed, history 2 deleted: 3 becomes 2.
    t.Click("CmdScl", 1);
    t.Click("CmdScl", 1);
    ASSERT_EQ(t.Text("TxtIn", 11), QStringLiteral("南面"));
    t.Type("TxtIn", 11, QStringLiteral("北面"));
    t.Click("CmdBtn", 0);
    t.Click("CmdScl", 0);
    ASSERT_EQ(t.Text("TxtIn", 11), QStringLiteral("西面"));
    t.Dialogs().answer(vbYes);
    t.Dialogs().answer(vbYes);
    t.Click("CmdDelete");

    // The customer's documents folder, made and handed to the desktop.
    t.Click("CmdBtn", 11);
    for (const QString& folder : t.opened) {
        EXPECT_EQ(KindOf(folder), DiskKind::Folder) << folder.toStdString();
        out.opened << QString(folder).replace(t.w.env.root(), QStringLiteral("<root>"));
    }

    // The history's measurements: an in-place edit onto another file's
    // name is refused; a ticked measurement is deleted.
    t.choose(QStringLiteral("A0005"), 0);
    t.goTo(1);
    EXPECT_EQ(Global::MeasFileCount, 3);
    t.take();
    Global::CurMeasRow = 1;
    Global::EditColMeas = 1;
    auto* box = qobject_cast<QLineEdit*>(t.Ctl(QStringLiteral("TxtPoinrIn_0")));
    t.list("MfgMeasList").setEnabled(false);
    box->setText(QStringLiteral("10:16:00"));
    box->show();
    int key = 13;
    TxtPoinrIn_KeyPress(0, key);
    box->hide();
    t.list("MfgMeasList").setEnabled(true);
    MeasTabsEnv::tick(t.list("MfgMeasList"), {4});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 0);

    // A read-out measurement moved into the history.
    t.choose(QStringLiteral("A0005"), 0);
    t.goTo(2);
    EXPECT_EQ(qobject_cast<QComboBox*>(t.Ctl("CmbHistorySel", 1))->currentText(), QStringLiteral("東面"));
    t.take();
    MeasTabsEnv::tick(t.list("MfgForwardList"), {2});
    t.Dialogs().answer(vbYes);
    t.Click("CmdDataControl", 5);

    // The maker's models: new (an existing code in another letter case is
    // refused), registered, deleted; an existing one registered.
    t.goTo(3);
    auto* makers = qobject_cast<FlexGrid*>(t.Ctl("MfgMakerList", 0));
    auto* models = qobject_cast<FlexGrid*>(t.Ctl("MfgSerialNoList", 0));
    makers->setRow(1);
    emit makers->Click();
    t.take();
    t.Dialogs().answerText(QStringLiteral("陽光-A250"));
    CatalogCommand_Click(9);
    t.Dialogs().answerText(QStringLiteral("陽光-b300"));
    CatalogCommand_Click(9);
    qobject_cast<QLineEdit*>(t.Ctl("TxtIn", 17))->setText(QStringLiteral("250"));
    EXPECT_TRUE(CmdModuleReg_Click(0));
    t.Dialogs().answer(vbYes);
    t.Dialogs().answer(vbYes);
    CatalogCommand_Click(7);
    models->setRow(1);
    emit models->Click();
    qobject_cast<QLineEdit*>(t.Ctl("TxtIn", 17))->setText(QStringLiteral("255"));
    EXPECT_TRUE(CmdModuleReg_Click(0));

    // A catalogue imported that holds the maker in the other spelling: its
    // model file there already is asked about (kept), the new one goes into
    // the maker's own folder.
    t.Dialogs().answerText(t.w.env.root() + QStringLiteral("/import/MODULE_DATA"));
    t.Dialogs().answer(vbNo);
    t.Trigger(QStringLiteral("MnuInport"));
    for (int m = 0; m < ModelCountAt(0, FindMaker(0, kMaker)); ++m)
        out.catalogueModels << ModelCodeAt(0, FindMaker(0, kMaker), m);

    // A backup.
    MakeFolderOrThrow(t.w.env.root() + QStringLiteral("/backups"));
    t.Dialogs().answerText(t.w.env.root() + QStringLiteral("/backups"));
    t.Trigger(QStringLiteral("MnuBackup"));
    t.take();

    out.messages = t.all;
    out.data = TreeOf(t.data());
    out.backup = TreeOf(t.w.env.root() + QStringLiteral("/backups/Heliodex20240601_093015"));
    for (const DiskEntry& e : ListFolder(t.data() + QStringLiteral("/MODULE_DATA")).entries)
        out.makerFolders << e.name;
    for (auto it = out.data.raw.begin(); it != out.data.raw.end(); ++it) {
        const QByteArray prefix = "USER_DATA/" + SpelledName(kCustomer, spelling) + '/';
        const QByteArray rest = it.key().mid(prefix.size());
        if (it.key().startsWith(prefix) && it.value() == "<folder>" && !rest.contains('/') && rest.contains('_'))
            out.historyFolders << rest;
    }
    out.pictureReferences = picturesOfEast();
}

} // namespace

TEST(TwoSpellings, EveryCommandThatTouchesFilesWorksAlikeInBoth)
{
    QMap<Spelling, Walk> walks;
    for (const Spelling s : {Spelling::Utf8, Spelling::CodePage932}) {
        SCOPED_TRACE(s == Spelling::Utf8 ? "UTF-8 names" : "code page 932 names");
        Walk& w = walks[s];
        WalkThrough(s, w);

        // The pictures still referenced, the second one copied in.
        EXPECT_EQ(w.pictureReferences, (QStringList{kPhoto, QStringLiteral("写真2.jpg"), "", ""}));
        const QString pictures = QStringLiteral("USER_DATA/") + kCustomer + u'/' + kEast + u'/' + kPictureFolder + u'/';
        EXPECT_TRUE(w.data.files.contains(pictures + kPhoto));
        EXPECT_TRUE(w.data.files.contains(pictures + QStringLiteral("写真2.jpg")));
        // The histories renumbered, each folder keeping its own spelling.
        EXPECT_EQ(w.historyFolders,
                  (QList<QByteArray>{SpelledName(kEast, s), SpelledName(QStringLiteral("2_北面"), s)}));
        // 58 for the edit onto another measurement's file, which is kept;
        // the ticked file deleted; the moved one in the history.
        const QString history = QStringLiteral("USER_DATA/") + kCustomer + u'/' + kEast + u'/';
        EXPECT_TRUE(w.data.files.contains(history + kEditedFile));
        EXPECT_EQ(w.data.files.value(history + kOtherFile),
                  Bytes(QStringLiteral(HX_FIXTURES "/history/240503_102000_0002-02-01.csv")));
        EXPECT_FALSE(w.data.files.contains(history + kTickedFile));
        EXPECT_TRUE(w.data.files.contains(history + QStringLiteral("240503_102000_0013-01-02.csv")));
        EXPECT_FALSE(w.data.files.contains(QStringLiteral("FORWARD_DATA/240503_102000_0013-01-02.csv")));
        EXPECT_TRUE(w.data.files.contains(QStringLiteral("FORWARD_DATA/240503_101500_0012-03-01.csv")));
        // One maker folder, with the imported model beside the kept one.
        EXPECT_EQ(w.makerFolders, QStringList{kMaker});
        EXPECT_EQ(w.catalogueModels, (QStringList{QStringLiteral("月光-300"), QStringLiteral("陽光-a250")}));
        const QString model = QStringLiteral("MODULE_DATA/") + kMaker + u'/' + kModel + QStringLiteral(".dat");
        EXPECT_TRUE(AnsiCodec::decode(w.data.files.value(model)).contains(QStringLiteral("255")));
        EXPECT_FALSE(w.data.files.contains(QStringLiteral("MODULE_DATA/") + kMaker + QStringLiteral("/陽光-b300.dat")));
        // The backup holds the working folders byte for byte.
        Tree working;
        for (auto it = w.data.raw.begin(); it != w.data.raw.end(); ++it)
            if (!it.key().startsWith("BACKUP_DATA"))
                working.raw.insert(it.key(), it.value());
        EXPECT_EQ(w.backup.raw, working.raw);
        // The documents folder handed over as the list shows it.
        EXPECT_EQ(w.opened, QStringList{QStringLiteral("<root>/data/USER_DATA/") + kCustomer + QStringLiteral("/Documents")});

        // Every box, in order: the history deletion's questions and its
        // result; 58 naming the occupied file as the list shows it; the
        // deletion of the ticked file; the move's question; 736 for the
        // occupied code; the note on the coefficient with each registration
        // and the model deletion's questions; the import's question on the
        // model there already, and its end; the backup's end.
        EXPECT_EQ(w.messages,
                  (QStringList{Ui(553), Ui(554), Ui(UiDataDeleted),
                               QStringLiteral("ERROR No:58 File already exists: <root>/data/USER_DATA/") +
                                   kCustomer + u'/' + kEast + u'/' + kOtherFile,
                               Ui(UiDeleteTickedMeasQuestion), Ui(UiDataDeleted), Ui(UiMoveQuestion), Ui(736),
                               Ui(737), Ui(531), Ui(532), Ui(737),
                               Ui(928) + QStringLiteral("\r\n\r\n") + kMaker + u'/' + kModel +
                                   QStringLiteral(".dat"),
                               Ui(734), Ui(680)}))
            << w.messages.join(u'\n').toStdString();
    }
    // Both walks alike, names read as the lists show them.
    const Walk& a = walks[Spelling::Utf8];
    const Walk& b = walks[Spelling::CodePage932];
    EXPECT_EQ(a.data.files, b.data.files);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.catalogueModels, b.catalogueModels);
}
