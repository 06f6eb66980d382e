// The catalogue's commands that wait for the user look at what they act on
// again once answered, while another copy of the program (or a file
// manager) changes the catalogue during the question: the model import
// replaces only the files its question named and keeps, and names, a file
// that came in or changed meanwhile; Delete Model, Delete Maker and the
// model picture's file dialog act on nothing that has gone, changed or
// come in since, and name it.
#include "app/ToolsMenu.h"
#include "catalog/CatalogAccess.h"
#include "catalog/CatalogGlobals.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "catalog/ModelPictures.h"
#include "catalog/support/CatalogFixture.h"
#include "customers/CatalogCommands.h"
#include "platform/FileIo.h"
#include "platform/Shell.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace CatalogFixture;

namespace {

constexpr int M = Catalog::ModuleSide;
const QString Alpha = QStringLiteral("Alpha Solar");
constexpr int RowAs250 = 2; // of Alpha Solar's models
const QString As250 = QStringLiteral("AS-250.dat");

QString ui(int key)
{
    return Global::UiText.value(key);
}

// A module model file as a registration writes it, of Pm `pm`.
QByteArray ModelBytes(const QString& code, const QString& pm)
{
    ModuleModelRecord m;
    m.ModelCode = code;
    m.Pm = pm;
    return ModuleModelBytes(m);
}

QString AlphaFolder()
{
    return Global::DataFolder + QStringLiteral("/MODULE_DATA/") + Alpha;
}

// The boxes naming a file changed outside, and a file or folder gone.
QString ChangedBox(const QString& path)
{
    return ui(867) + QStringLiteral("\r\n\r\n") + path;
}
QString GoneBox(int number, const QString& path)
{
    return QStringLiteral("ERROR No:%1 ").arg(number) + AppError::standardText(number) + QStringLiteral(": ") + path;
}

// Another copy of the program, or a file manager, at work on the catalogue.
void Rewrite(const QString& file, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFileAtomic(file, bytes)) << file.toStdString();
}
void MoveAside(const QString& folder)
{
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(" (old)"))) << folder.toStdString();
}

// Every file of the data folder, the folder moved aside read as if it were
// still in its place.
QMap<QString, QByteArray> FilesAsIfInPlace()
{
    QMap<QString, QByteArray> files;
    const QString aside = QStringLiteral("MODULE_DATA/Alpha Solar (old)/");
    for (auto [path, bytes] : Snapshot(Global::DataFolder).asKeyValueRange())
        files.insert(path.startsWith(aside) ? QStringLiteral("MODULE_DATA/Alpha Solar/") + path.mid(aside.size())
                                            : path,
                     bytes);
    return files;
}

} // namespace

TEST(CatalogLooksAgain, TheImportReplacesOnlyTheFilesItsQuestionNamed)
{
    const QString maker = QStringLiteral("Tolvane Solar");
    const QByteArray ours = ModelBytes("TS-250", "250");
    const QByteArray imported250 = ModelBytes("TS-250", "255");
    const QByteArray importedNew = ModelBytes("TS-NEW", "300");
    const QByteArray othersNew = ModelBytes("TS-NEW", "260");
    const QByteArray others250 = ModelBytes("TS-250", "252");
    const struct {
        const char* what;
        QString changed;   // the file another copy writes during the question, or none
        QByteArray writes; // what it writes there
        QByteArray as250, asNew;
    } cases[] = {
        {"nothing changes during the question", {}, {}, imported250, importedNew},
        {"another copy registers TS-NEW", "TS-NEW.dat", othersNew, imported250, othersNew},
        {"another copy registers an edit of TS-250", "TS-250.dat", others250, others250, importedNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogWindow t;
        ScriptedDialogs& d = t.dialogs();
        const QString source = t.w.env.root() + QStringLiteral("/import/MODULE_DATA/") + maker;
        PutTestFile(source + QStringLiteral("/TS-250.dat"), imported250);
        PutTestFile(source + QStringLiteral("/TS-NEW.dat"), importedNew);
        const QString ts250 = ModuleFile(maker, QStringLiteral("TS-250.dat"));
        const QString tsNew = ModuleFile(maker, QStringLiteral("TS-NEW.dat"));
        PutTestFile(ts250, ours);
        CatalogReload(M);
        const auto others = Snapshot(Global::DataFolder + QStringLiteral("/MODULE_DATA/") + Alpha);
        d.log.clear();

        if (!c.changed.isEmpty())
            d.whileNextMessageShown = [&] { Rewrite(ModuleFile(maker, c.changed), c.writes); };
        d.answerText(t.w.env.root() + QStringLiteral("/import/MODULE_DATA"));
        d.answer(vbYes);
        MnuInport_Click();

        QStringList boxes{ui(928) + QStringLiteral("\r\n\r\nTolvane Solar/TS-250.dat")};
        boxes << (c.changed.isEmpty() ? ui(734) : ui(870) + QStringLiteral("\r\n\r\nTolvane Solar/") + c.changed);
        EXPECT_EQ(d.messages(), boxes);
        EXPECT_EQ(Bytes(ts250), c.as250);
        EXPECT_EQ(Bytes(tsNew), c.asNew);
        EXPECT_EQ(Snapshot(Global::DataFolder + QStringLiteral("/MODULE_DATA/") + Alpha), others);
        // The catalogue read again shows each file as it is.
        const int m = FindMaker(M, maker);
        ASSERT_GE(m, 0);
        const int model = FindModel(M, m, QStringLiteral("TS-NEW"));
        ASSERT_GE(model, 0);
        EXPECT_EQ(Global::ModuleCatalog[std::size_t(m)].Models[std::size_t(model)].Pm,
                  ParseModuleModel(c.asNew, QStringLiteral("TS-NEW")).Pm);
    }
}

TEST(CatalogLooksAgain, DeleteModelDeletesNothingThatChangedOrWentDuringItsQuestions)
{
    const QByteArray others = ModelBytes("AS-250", "251");
    enum Change { None, Edited, Deleted };
    for (const Change change : {None, Edited, Deleted}) {
        SCOPED_TRACE(change);
        CatalogWindow t;
        ScriptedDialogs& d = t.dialogs();
        const QString file = ModuleFile(Alpha, As250);
        t.clickMaker(M, 1);
        t.clickModel(M, RowAs250);
        auto expected = Snapshot(Global::DataFolder);
        expected.remove(QStringLiteral("MODULE_DATA/Alpha Solar/AS-250.dat"));
        d.log.clear();
        d.whileNextMessageShown = [&] {
            if (change == Edited) {
                Rewrite(file, others);
            } else if (change == Deleted) {
                ASSERT_TRUE(QFile::remove(file));
            }
        };
        d.answer(vbYes);
        d.answer(vbYes);
        CatalogCommand_Click(7);
        const QString second[] = {ui(532), ChangedBox(file), GoneBox(53, file)};
        EXPECT_EQ(d.messages(), (QStringList{ui(531), second[change]}));
        if (change == Edited)
            expected.insert(QStringLiteral("MODULE_DATA/Alpha Solar/AS-250.dat"), others);
        EXPECT_EQ(Snapshot(Global::DataFolder), expected);
    }
}

TEST(CatalogLooksAgain, DeleteMakerDeletesNothingWhenItsFolderChangedDuringItsQuestions)
{
    enum Change { None, ModelRegistered, FolderReplaced, DocumentPutIn, ModelRegisteredAgain };
    for (const Change change : {None, ModelRegistered, FolderReplaced, DocumentPutIn, ModelRegisteredAgain}) {
        SCOPED_TRACE(change);
        CatalogWindow t;
        ScriptedDialogs& d = t.dialogs();
        const QString folder = AlphaFolder();
        const QString registered = folder + QStringLiteral("/AS-NEW.dat");
        const QString document = folder + QStringLiteral("/price list.txt");
        t.clickMaker(M, 1);
        auto before = Snapshot(Global::DataFolder);
        d.log.clear();
        // During the second question.
        d.whileNextMessageShown = [&] {
            d.whileNextMessageShown = [&] {
                if (change == ModelRegistered)
                    PutTestFile(registered, NewModelBytes(M));
                if (change == FolderReplaced) {
                    MoveAside(folder);
                    QDir().mkpath(folder);
                }
                if (change == DocumentPutIn)
                    PutTestFile(document, "\r\n");
                if (change == ModelRegisteredAgain)
                    Rewrite(ModuleFile(Alpha, As250), ModelBytes("AS-250", "301"));
            };
        };
        for (int k = 0; k < 3; ++k)
            d.answer(vbYes);
        CatalogCommand_Click(4);
        const QString last[] = {ui(525), ui(871) + QStringLiteral("\r\n\r\n") + registered,
                                GoneBox(76, folder), ui(883) + QStringLiteral("\r\n\r\n") + document,
                                ui(885) + QStringLiteral("\r\n\r\n") + ModuleFile(Alpha, As250)};
        EXPECT_EQ(d.messages(), (QStringList{ui(523), ui(524), last[change]}));
        if (change == None) {
            EXPECT_FALSE(QFileInfo::exists(folder));
            QStringList left = QDir(Global::DataFolder + QStringLiteral("/MODULE_DATA"))
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            left.sort();
            EXPECT_EQ(left, (QStringList{".hidden", QStringLiteral("Gamma 太陽"), "beta", "stray.txt"}))
                << "nothing of the maker left aside";
            continue;
        }
        if (change == ModelRegistered)
            before.insert(QStringLiteral("MODULE_DATA/Alpha Solar/AS-NEW.dat"), NewModelBytes(M));
        if (change == DocumentPutIn)
            before.insert(QStringLiteral("MODULE_DATA/Alpha Solar/price list.txt"), "\r\n");
        if (change == ModelRegisteredAgain)
            before.insert(QStringLiteral("MODULE_DATA/Alpha Solar/AS-250.dat"), ModelBytes("AS-250", "301"));
        EXPECT_EQ(FilesAsIfInPlace(), before) << "every file as it was";
    }
}

// Box 871 tells the user to choose the maker again to see the models
// another copy of the program registered: choosing it shows the models its
// folder holds now (one registered there, none deleted there), and Delete
// Maker then deletes what the user sees. A maker chosen before a picture
// and a document came into its folder deletes nothing and names them;
// what this window put there itself (a model picture, the documents
// folder, a model registered again) stops nothing.
TEST(CatalogLooksAgain, ChoosingTheMakerAgainShowsItsFolderAsItIsAndDeleteMakerDeletesThat)
{
    CatalogWindow t;
    ScriptedDialogs& d = t.dialogs();
    const QString folder = AlphaFolder();
    t.clickMaker(M, 1);
    const QStringList shown = t.rows(t.models(M));
    ASSERT_TRUE(shown.contains(QStringLiteral("AS-250")));
    // Another copy registers AS-NEW and deletes AS-250.
    PutTestFile(folder + QStringLiteral("/AS-NEW.dat"), ModelBytes("AS-NEW", "300"));
    ASSERT_TRUE(QFile::remove(ModuleFile(Alpha, As250)));
    d.log.clear();
    CatalogCommand_Click(4);
    EXPECT_EQ(d.messages(),
              QStringList{ui(871) + QStringLiteral("\r\n\r\n") + folder + QStringLiteral("/AS-NEW.dat")});

    t.clickMaker(M, 1);
    QStringList now = shown;
    now.removeAll(QStringLiteral("AS-250"));
    now.insert(1, QStringLiteral("AS-NEW"));
    EXPECT_EQ(t.rows(t.models(M)), now);
    const int maker = FindMaker(M, Alpha);
    const int model = FindModel(M, maker, QStringLiteral("AS-NEW"));
    ASSERT_GE(model, 0);
    EXPECT_EQ(Global::ModuleCatalog[std::size_t(maker)].Models[std::size_t(model)].Pm, QStringLiteral("300"));

    // What came in since that choice is named; nothing is deleted.
    PutTestFile(folder + QStringLiteral("/Pictures/site plan.jpg"), "jpeg");
    const auto before = Snapshot(Global::DataFolder);
    d.log.clear();
    CatalogCommand_Click(4);
    EXPECT_EQ(d.messages(), QStringList{ui(883) + QStringLiteral("\r\n\r\n") + folder +
                                        QStringLiteral("/Pictures/site plan.jpg")});
    EXPECT_EQ(Snapshot(Global::DataFolder), before);

    // Chosen again, with a picture registered and the documents folder
    // opened from this window: all of it goes.
    t.clickMaker(M, 1);
    t.clickModel(M, 1);
    QDir(folder + QStringLiteral("/Documents")).removeRecursively();
    const QString picture = t.w.env.root() + QStringLiteral("/panel.png");
    MakePicture(picture, 40, 30);
    d.answerText(picture);
    ModelPictureRegister(2);
    t.type(17, QStringLiteral("301"));
    ASSERT_TRUE(CmdModuleReg_Click(0));
    Global::ShellOpenOverride = [](const QString&) {};
    CatalogCommand_Click(17);
    Global::ShellOpenOverride = nullptr;
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Documents")));
    d.log.clear();
    for (int k = 0; k < 3; ++k)
        d.answer(vbYes);
    CatalogCommand_Click(4);
    EXPECT_EQ(d.messages(), (QStringList{ui(523), ui(524), ui(525)}));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(CatalogLooksAgain, ThePictureDialogWritesNothingForAModelThatChangedWhileItWasOpen)
{
    enum Change { None, Edited, MakerRenamed };
    for (const Change change : {None, Edited, MakerRenamed}) {
        SCOPED_TRACE(change);
        CatalogWindow t;
        ScriptedDialogs& d = t.dialogs();
        const QString picture = t.w.env.root() + QStringLiteral("/camera/front.png");
        MakePicture(picture, 320, 240);
        const QString file = ModuleFile(Alpha, As250);
        t.clickMaker(M, 1);
        t.clickModel(M, RowAs250);
        const QString pictureFile = *SelectedPictureFile(M);
        d.log.clear();
        d.whileNextFileDialogOpen = [&] {
            if (change == Edited)
                Rewrite(file, ModelBytes("AS-250", "251"));
            else if (change == MakerRenamed)
                MoveAside(AlphaFolder());
        };
        d.answerText(picture);
        ModelPictureRegister(2);
        const QStringList boxes[] = {{}, {ChangedBox(file)}, {GoneBox(76, AlphaFolder())}};
        EXPECT_EQ(d.messages(), boxes[change]);
        EXPECT_EQ(QFileInfo::exists(ModuleFile(Alpha, QStringLiteral("Pictures/front.jpg"))), change == None);
        EXPECT_EQ(*SelectedPictureFile(M), change == None ? QStringLiteral("front.jpg") : pictureFile);
        EXPECT_EQ(Global::TabModified[3], change == None);
        if (change == MakerRenamed) {
            EXPECT_FALSE(QFileInfo::exists(AlphaFolder())) << "the maker's folder is not made again";
        }
    }
}
