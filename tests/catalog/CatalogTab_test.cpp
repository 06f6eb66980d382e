// The catalogue tab driven as a user drives it, on the main window over the
// fixture catalogue: the maker and model lists, a model's fields and
// picture, the save questions of the lists and of the sub-tab switch, the
// registration with its file, warnings and write faults, the array window's
// maker lists after a load, and the picture menu, viewer, registration and
// removal.
#include "catalog/ArraySet.h"
#include "catalog/CatalogAccess.h"
#include "catalog/CatalogGlobals.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "catalog/ModelPictures.h"
#include "catalog/support/CatalogFixture.h"
#include "common/Captions.h"
#include "common/TextHelpers.h"
#include "customers/CatalogCommands.h"
#include "platform/AnsiCodec.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"
#include "platform/NumText.h"
#include "support/ChildProcess.h"
#include "support/WriteFaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace CatalogFixture;

namespace {

// M and P pick the module side and the power-conditioner side. The grids, the registration and the
// picture functions all take one of them, so a test can drive both sides of the tab with the same
// helpers.
constexpr int M = Catalog::ModuleSide;
constexpr int P = Catalog::PowConSide;
// Highlight colours the grids report. A chosen row reads back Navy behind White text. Every other
// row reads back White behind 0. A row the tab has not painted yet reads 0 for both.
constexpr quint32 Navy = 0x800000;
constexpr quint32 White = 0xFFFFFF;

// Alpha Solar is maker row 1 of the module grid and entry 0 of Global::ModuleCatalog, which is why
// alphaModel reads ModuleCatalog[0].
const QString Alpha = QStringLiteral("Alpha Solar");

// Model rows of Alpha Solar: as-100, AS-250, Empty, Locked, NEW, Short, X-1.5.
constexpr int RowAs100 = 1;
// Grid rows count from 1 because row 0 is the header, so a model's index in its maker's record is
// its row less one. RowAs250 = 2 gives CurModuleModel 1, and RowNew = 5 gives alphaModel(4).
constexpr int RowAs250 = 2;
constexpr int RowNew = 5;

// Expected boxes are built from the loaded text table rather than literal words, so the tests hold
// whatever that table says for each key.
QString ui(int key)
{
    return Global::UiText.value(key);
}

// Records the sub-tab shown while each question is asked.
class TabWatchingDialogs : public ScriptedDialogs {
  public:
    // Reads the sub-tab shown at the moment the question is asked and only then hands over to the
    // scripted answer, so the queued answers still apply. -9 marks a missing tab widget, which no
    // real index can be.
    int message(const MessageRequest& r) override
    {
        auto* tabs = MainControl<QTabWidget>(QStringLiteral("SSTab2"));
        tabsAtMessage << (tabs ? tabs->currentIndex() : -9);
        return ScriptedDialogs::message(r);
    }
    // One entry per question, in the order the questions were asked; tests clear it together with
    // log.
    QList<int> tabsAtMessage;
};

// Each test gets a fresh catalogue window over the fixture data. t is declared before d, and d's
// initializer calls t.dialogs(), so the two must stay in this order.
class CatalogTab : public ::testing::Test {
  protected:
    CatalogWindow t;
    ScriptedDialogs& d = t.dialogs();

    // Returns null when CmbCel is missing or is no combo box, so a renamed control fails at the
    // first use.
    QComboBox* cellTypes() const { return qobject_cast<QComboBox*>(t.ctl("CmbCel")); }
    QTabWidget* subTabs() const { return t.form->SSTab2; }
    QString alphaFile(const QString& name) const { return ModuleFile(Alpha, name); }
    const ModuleModelRecord& alphaModel(int k) const { return Global::ModuleCatalog[0].Models[std::size_t(k)]; }
    // A one-line box's text replaced by `text`, typed as the user types it.
    void retype(int box, const QString& text) const
    {
        // t.type adds to what the box holds. For example, typing "5" into a Pm box showing 100
        // gives "1005". Selecting all first makes the typed text replace the box instead.
        qobject_cast<QLineEdit*>(t.ctl("TxtIn", box))->selectAll();
        t.type(box, text);
    }
    // Line `line` (from 0) of the model file `name` of Alpha Solar set to
    // `value`, as another writer sets it.
    void setAlphaLine(const QString& name, int line, const QByteArray& value) const
    {
        // Works on raw line bytes so every other line keeps its bytes exactly. If the file has too
        // few lines, ASSERT_GT ends this helper, and the test then stops at its own next step.
        QList<QByteArray> lines = AnsiCodec::splitLineBytes(Bytes(alphaFile(name)));
        ASSERT_GT(lines.size(), line);
        lines[line] = value;
        // Written atomically, as another writer would write it, so the tab sees only the whole new
        // file.
        ASSERT_TRUE(WriteFileAtomic(alphaFile(name), AnsiCodec::joinLineBytes(lines)));
    }

    // The maker must be chosen first, because the model grid lists only the chosen maker's models.
    void chooseAlphaModel(int row)
    {
        t.clickMaker(M, 1);
        t.clickModel(M, row);
    }
    void chooseDeltaModel(int row)
    {
        // Delta Power's models live on sub-tab 1. The switch comes first, and it can itself ask
        // the save question when an edit is pending.
        subTabs()->setCurrentIndex(1);
        t.clickMaker(P, 1);
        t.clickModel(P, row);
    }
    TabWatchingDialogs* watchTabs()
    {
        // The unique_ptr is handed to setDialogs, so the returned pointer does not own the object.
        // The window's environment is pointed at it as well. The fixture's d still refers to the
        // old dialogs, so tests that call this use the returned pointer throughout.
        auto* w = static_cast<TabWatchingDialogs*>(setDialogs(std::make_unique<TabWatchingDialogs>()));
        t.w.env.dialogs = w;
        return w;
    }
};

} // namespace

// ---- Lists -------------------------------------------------------------------

TEST_F(CatalogTab, StartUpListsTheMakersAndChoosesNothing)
{
    // Both sides list their makers at start-up. The module models grid holds only its header, and
    // no maker is chosen or painted.
    EXPECT_EQ(t.rows(t.makers(M)), (QStringList{Alpha, "beta", QStringLiteral("Gamma 太陽")}));
    EXPECT_EQ(t.rows(t.makers(P)), (QStringList{"Delta Power", "epsilon"}));
    EXPECT_EQ(t.makers(M)->TextMatrix(0, 0), ui(211));
    EXPECT_EQ(t.models(P)->TextMatrix(0, 0), ui(265));
    EXPECT_EQ(t.models(M)->Rows(), 1);
    // 0u is the colour of a row never painted, which tells "nothing highlighted yet" apart from
    // the White of an unchosen row.
    EXPECT_EQ(t.makers(M)->cellBackColor(1, 0), 0u); // no highlight yet
    EXPECT_EQ(Global::CurModuleMaker, -1);
    EXPECT_EQ(Global::CurPowConMaker, -1);
    EXPECT_TRUE(d.log.isEmpty());

    // A rebuilt list makes its first maker the current row, and still
    // chooses none.
    t.clickMaker(M, 2);
    // Rebuilding after a click on row 2 moves the current row back to 1, leaves row 2 unpainted
    // and still chooses no maker.
    MakerListIni();
    EXPECT_EQ(t.makers(M)->Row(), 1);
    EXPECT_EQ(t.makers(M)->cellBackColor(2, 0), 0u);
    EXPECT_EQ(Global::CurModuleMaker, -1);
    EXPECT_EQ(t.models(M)->Rows(), 1);
}

TEST_F(CatalogTab, ChoosingAMakerListsItsModelsAndHighlightsItsRowOnly)
{
    // Clicking row 3 and then row 1 checks that the earlier highlight is removed: only row 1 stays
    // Navy, and rows 2 and 3 go back to White.
    t.clickMaker(M, 3);
    t.clickMaker(M, 1);
    // CurModuleMaker is the clicked row less one. The models grid starts at its first model with
    // no model chosen, and the cell-type list shows no entry (-1) until a model is chosen.
    EXPECT_EQ(Global::CurModuleMaker, 0);
    EXPECT_EQ(Global::CurModuleModel, -1);
    EXPECT_EQ(t.rows(t.models(M)), (QStringList{"as-100", "AS-250", "Empty", "Locked", "NEW", "Short", "X-1.5"}));
    EXPECT_EQ(t.models(M)->Row(), 1);
    EXPECT_EQ(t.makers(M)->cellBackColor(1, 0), Navy);
    EXPECT_EQ(t.makers(M)->cellForeColor(1, 0), White);
    for (int r : {2, 3}) {
        EXPECT_EQ(t.makers(M)->cellBackColor(r, 0), White);
        EXPECT_EQ(t.makers(M)->cellForeColor(r, 0), 0u);
    }
    EXPECT_EQ(cellTypes()->currentIndex(), -1);

    // A maker without models, and the other side untouched.
    t.clickMaker(M, 2);
    // beta, on row 2, has no models, so its grid keeps only the header. Choosing a module maker
    // leaves the power-conditioner side at -1.
    EXPECT_EQ(Global::CurModuleMaker, 1);
    EXPECT_EQ(t.models(M)->Rows(), 1);
    EXPECT_EQ(Global::CurPowConMaker, -1);
}

TEST_F(CatalogTab, ARealClickOnAMakerRowChoosesIt)
{
    FlexGrid* g = t.makers(M);
    // The centre of row 3's cell is mapped into the viewport. The press and release then go
    // through the grid's own mouse handling rather than the clickMaker helper, and choose maker
    // index 2, whose only model is GM-300.
    const QPointF at = g->viewport()->mapFrom(g, g->CellRect(3, 0).center());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    }
    EXPECT_EQ(Global::CurModuleMaker, 2);
    EXPECT_EQ(t.rows(t.models(M)), QStringList{"GM-300"});
}

TEST(CatalogTabEmpty, AnEmptyCatalogueListsHeadersAndAClickChoosesNothing)
{
    // Built with false, the window has an empty catalogue. A click on header row 0 or on a
    // header-only model grid must change nothing and ask nothing.
    CatalogWindow t(false);
    EXPECT_EQ(t.makers(M)->Rows(), 1);
    EXPECT_EQ(t.makers(M)->Row(), 0);
    t.clickMaker(M, 0); // the header's text names no maker
    EXPECT_EQ(Global::CurModuleMaker, -1);
    EXPECT_EQ(t.models(M)->Rows(), 1);
    t.clickModel(M, 0); // a model list of the header alone: nothing
    EXPECT_EQ(Global::CurModuleModel, -1);
    EXPECT_TRUE(t.dialogs().log.isEmpty());
}

// ---- Showing a model ---------------------------------------------------------------

TEST_F(CatalogTab, ChoosingAModelShowsEveryFieldInItsBox)
{
    // Row 2 is model index 1, and its cell-type field puts the combo at position 1.
    chooseAlphaModel(RowAs250);
    EXPECT_EQ(Global::CurModuleModel, 1);
    EXPECT_EQ(cellTypes()->currentIndex(), 1);
    // Each pair is a box number and the exact text it must show. " 40 " keeps its blanks, so the
    // box shows the field without trimming it.
    const std::pair<int, const char*> boxes[] = {{17, "250"},   {18, "30.5"},  {19, "8.20"},   {20, "37.6"},
                                                 {21, "8.75"},  {22, "17.8"},  {23, "15.3"},   {24, "1640"},
                                                 {25, "992"},   {58, " 40 "},  {59, "18.5"},   {26, "1.627"},
                                                 {27, "6"},     {28, "10"},    {29, "0.0053"}, {30, "-0.126"},
                                                 {31, "0.35"},  {32, "0.0025"}, {13, "-0.45"}};
    for (const auto& [box, value] : boxes)
        EXPECT_EQ(t.text(box), QString::fromUtf8(value)) << box;
    // The memo's lines show separated by \n, including the empty middle line.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(t.ctl("TxtIn", 33))->toPlainText(), QStringLiteral("単結晶 高効率\n\n第三行"));
    EXPECT_EQ(t.models(M)->cellBackColor(2, 0), Navy);
    EXPECT_EQ(t.models(M)->cellBackColor(1, 0), White);
    EXPECT_FALSE(Global::TabModified[3]);
    // Its picture file is not there: an empty box at frame size.
    EXPECT_TRUE(t.picture(M)->pixmap().isNull());
    EXPECT_EQ(Global::ShownModelPicturePath[0], "");

    // Choosing a power-conditioner model fills its own boxes and leaves box 17 of the module side
    // showing the module model.
    chooseDeltaModel(1);
    EXPECT_EQ(t.text(60), "2");
    EXPECT_EQ(t.text(34), "DC 250");
    EXPECT_EQ(t.text(56), "700");
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(t.ctl("TxtIn", 57))->toPlainText(), QStringLiteral("屋外用\n塩害地域可"));
    EXPECT_EQ(t.text(17), "250"); // the module side keeps its model
}

TEST_F(CatalogTab, CellTypeIsTheFieldsValueRoundedHalfToEven)
{
    t.clickMaker(M, 1);
    struct Case {
        const char* field;
        int position;
        bool reported;
    };
    // Each case gives the field, the combo position it should give, and whether a box reports it.
    // Halves round to even, so 1.5 and 2.5 both give 2. Empty text and "abc" give 0. -1 clears the
    // combo silently. 6, -2 and 99999 lie outside the list, so they leave -1 and report ERROR
    // No:380.
    for (const Case c : {Case{"2", 2, false}, Case{"", 0, false}, Case{"abc", 0, false}, Case{"-1", -1, false},
                         Case{"1.5", 2, false}, Case{"2.5", 2, false}, Case{"5", 5, false}, Case{"6", -1, true},
                         Case{"-2", -1, true}, Case{"99999", -1, true}}) {
        setAlphaLine(QStringLiteral("as-100.dat"), 0, c.field);
        d.log.clear();
        t.clickModel(M, RowAs100);
        SCOPED_TRACE(c.field);
        // SCOPED_TRACE is set only after the click, so it covers the checks below and not the
        // setup above it.
        EXPECT_EQ(cellTypes()->currentIndex(), c.position);
        // The other fields are shown in every case.
        EXPECT_EQ(t.text(17), "100");
        ASSERT_EQ(d.log.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(d.log[0].title, "MfgSerialNoList_Click");
            EXPECT_TRUE(d.log[0].message.text.startsWith(QLatin1String("ERROR No:380 ")));
        }
    }
}

TEST_F(CatalogTab, APictureIsShownFittedIntoTheFrameAtItsTopLeft)
{
    // A 1280 by 960 picture is twice the 4800 by 3600 twip frame at the screen's resolution, so it
    // shrinks to the frame. The frame's size in pixels is computed from the box because it depends
    // on the screen, and one pixel of rounding is allowed.
    MakePicture(alphaFile(QStringLiteral("Pictures/as250.jpg")), 1280, 960);
    chooseAlphaModel(RowAs250);
    QLabel* box = t.picture(M);
    EXPECT_EQ(Global::ShownModelPicturePath[0], alphaFile(QStringLiteral("Pictures/as250.jpg")));
    // Twice the frame in each direction at the screen's resolution: shown
    // at the frame's size exactly.
    const QSize frame(TwipsToPixelsX(4800, box), TwipsToPixelsY(3600, box));
    ASSERT_FALSE(box->pixmap().isNull());
    EXPECT_NEAR(box->pixmap().width(), frame.width(), 1);
    EXPECT_NEAR(box->pixmap().height(), frame.height(), 1);

    // A small picture keeps its size; a file that is no picture shows none,
    // is named, and no model is left half shown.
    MakePicture(alphaFile(QStringLiteral("Pictures/small.png")), 40, 30);
    setAlphaLine(QStringLiteral("as-100.dat"), 19, "small.png");
    t.clickModel(M, RowAs100);
    EXPECT_EQ(box->pixmap().size(), QSize(40, 30));
    QFile bad(alphaFile(QStringLiteral("Pictures/bad.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    setAlphaLine(QStringLiteral("as-100.dat"), 19, "bad.jpg");
    d.log.clear();
    // A file named .jpg that holds text gives a null pixmap and a cleared shown path. It gives a
    // single ERROR No:481 box titled by the model click. The box stays visible and box 17 still
    // shows the model's Pm.
    t.clickModel(M, RowAs100);
    EXPECT_TRUE(box->pixmap().isNull());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(Global::ShownModelPicturePath[0], "");
    EXPECT_EQ(t.text(17), "100");
    EXPECT_EQ(Boxes(d), QStringList{"MfgSerialNoList_Click|ERROR No:481 Invalid picture: " +
                                    alphaFile(QStringLiteral("Pictures/bad.jpg"))});
    d.log.clear();

    // A picture field that is no bare file name never leaves the folder.
    MakePicture(Global::DataFolder + QStringLiteral("/outside.png"), 20, 20);
    // A name with ../ parts points outside the picture folder. ModelPicturePath gives "" for it,
    // so nothing is shown, even though a real picture lies at that path.
    setAlphaLine(QStringLiteral("as-100.dat"), 19, "../../../outside.png");
    t.clickModel(M, RowAs100);
    EXPECT_TRUE(box->pixmap().isNull());
    EXPECT_EQ(ModelPicturePath(M), "");
}

TEST_F(CatalogTab, AModelPictureThatCannotBeShownCostsOnlyThePicture)
{
    // Its fields are all shown, the picture is named once, and the
    // registration that follows keeps the picture's name in the model's
    // file.
    const QString file = alphaFile(QStringLiteral("AS-250.dat"));
    const QString pictures = alphaFile(QStringLiteral("Pictures"));
    const QString picture = pictures + QStringLiteral("/as250.jpg");
    const QByteArray before = Bytes(file);
    MakePicture(picture, 64, 48);
    const QByteArray jpeg = Bytes(picture);
    // all sets every permission flag of QFileDevice; it is used to restore full access after a
    // case that takes some away.
    const auto all = QFileDevice::Permissions(0x7777);
    const struct {
        const char* what;
        QByteArray bytes;
        QFileDevice::Permissions fileMode, folderMode;
        QString box;
    } cases[] = {
        {"an empty file", QByteArray(), all, all, "ERROR No:481 Invalid picture: " + picture},
        {"a text named .jpg", "not a picture\r\n", all, all, "ERROR No:481 Invalid picture: " + picture},
        {"a file that may not be read", jpeg, QFileDevice::WriteOwner, all,
         "ERROR No:70 Permission denied: " + picture},
        {"a picture folder that may not be entered", jpeg, all,
         QFileDevice::ReadOwner | QFileDevice::ReadOther, "ERROR No:70 Permission denied: " + pictures},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The tree is opened to everyone before each case so the previous case's restricted modes
        // cannot stop the writes below.
        OpenTreeToEveryone(Global::DataFolder);
        ASSERT_TRUE(WriteFileAtomic(picture, k.bytes));
        ASSERT_TRUE(QFile::setPermissions(picture, k.fileMode));
        ASSERT_TRUE(QFile::setPermissions(pictures, k.folderMode));
        d.log.clear();
        // Permission cases only mean something for a user whom file modes bind, so the work runs
        // in a child that must be an ordinary user. The child sends back one tab-separated line:
        // the boxes joined by newlines, the shown values joined by |, and the registration's
        // result.
        const ChildResult r = RunInChild({std::nullopt, true}, [&](const auto& send) {
            chooseAlphaModel(RowAs250);
            const QStringList shown{t.text(17),
                                    t.text(13),
                                    qobject_cast<QPlainTextEdit*>(t.ctl("TxtIn", 33))->toPlainText(),
                                    QString::number(cellTypes()->currentIndex()),
                                    Global::ShownModelPicturePath[0],
                                    QString::number(t.picture(M)->pixmap().isNull())};
            const bool registered = CmdModuleReg_Click(0);
            send(
                (Boxes(d).join('\n') + '\t' + shown.join('|') + '\t' + QString::number(registered)).toUtf8());
            return 0;
        });
        // The tree is opened again afterwards so the parent can read, rewrite and later clean up
        // the files.
        OpenTreeToEveryone(Global::DataFolder);
        ASSERT_CHILD_RAN_AS_ORDINARY_USER(r);
        const QStringList sent = QString::fromUtf8(r.output).split('\t');
        ASSERT_EQ(sent.size(), 3);
        EXPECT_EQ(sent[0].split('\n', Qt::SkipEmptyParts), QStringList{"MfgSerialNoList_Click|" + k.box});
        // In order: Pm 250, coefficient -0.45, the memo, cell type 1, an empty shown path, and 1
        // for a null pixmap. Every field arrived even though the picture failed.
        EXPECT_EQ(sent[1], QStringLiteral("250|-0.45|単結晶 高効率\n\n第三行|1||1"));
        EXPECT_EQ(sent[2], "1");
        // Written as the unedited model is, its picture's name kept.
        EXPECT_EQ(ParseModuleModel(Bytes(file), QStringLiteral("AS-250")).PictureFile, "as250.jpg");
        // The written file must equal what ModuleModelBytes makes of the unedited record over the
        // old bytes. The file is then restored so each case starts from the same bytes.
        EXPECT_EQ(Bytes(file), ModuleModelBytes(alphaModel(1), before));
        ASSERT_TRUE(WriteFileAtomic(file, before));
    }
}

// ---- Save questions of the lists ---------------------------------------------------

TEST_F(CatalogTab, YesToTheModelListsQuestionRegistersTheShownModelFirst)
{
    chooseAlphaModel(RowAs100);
    t.type(17, QStringLiteral("5"));
    EXPECT_TRUE(Global::TabModified[3]);
    d.answer(vbYes);
    t.clickModel(M, RowAs250);
    ASSERT_GE(d.log.size(), 1);
    // The question is a Yes/No with the question icon and default button 0.
    EXPECT_EQ(d.log[0].message.text, ui(578));
    EXPECT_EQ(d.log[0].message.buttons, vbYesNo);
    EXPECT_EQ(d.log[0].message.icon, vbQuestion);
    EXPECT_EQ(d.log[0].message.defaultButton, 0);
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(alphaFile(QStringLiteral("as-100.dat"))))[2], "1005");
    EXPECT_EQ(alphaModel(0).Pm, "1005");
    EXPECT_EQ(Global::CurModuleModel, 1);
    EXPECT_EQ(t.text(17), "250");
    EXPECT_FALSE(Global::TabModified[3]);
}

TEST_F(CatalogTab, NoToTheQuestionDropsTheEditsByReloadingTheCatalogue)
{
    chooseAlphaModel(RowAs100);
    const QByteArray before = Bytes(alphaFile(QStringLiteral("as-100.dat")));
    t.type(17, QStringLiteral("5"));
    // The record is changed directly, never written. The reload on No must drop this too, which
    // shows that the edits are dropped by reading the catalogue again rather than by clearing the
    // boxes.
    Global::ModuleCatalog[0].Models[0].PictureFile = QStringLiteral("unregistered.jpg");
    d.answer(vbNo);
    // Clicking the row already chosen still asks the question while the tab is modified.
    t.clickModel(M, RowAs100); // the same row: the same model shown again
    EXPECT_EQ(d.messages(), QStringList{ui(578)});
    EXPECT_EQ(Bytes(alphaFile(QStringLiteral("as-100.dat"))), before);
    EXPECT_EQ(alphaModel(0).PictureFile, "");
    EXPECT_EQ(t.text(17), "100");
    EXPECT_FALSE(Global::TabModified[3]);
}

TEST_F(CatalogTab, EditsWithoutAChosenModelAreDroppedWithoutAQuestion)
{
    // With only a maker chosen, typed text belongs to no model. The next model click asks nothing
    // and clears the modified flag.
    t.clickMaker(M, 1);
    t.type(17, QStringLiteral("7"));
    t.clickModel(M, RowAs250);
    EXPECT_TRUE(d.log.isEmpty());
    EXPECT_FALSE(Global::TabModified[3]);

    // With AS-250 now chosen, an edit does count. No drops it while the maker changes to row 3,
    // whose models start unchosen.
    t.type(18, QStringLiteral("7"));
    d.answer(vbNo);
    t.clickMaker(M, 3);
    EXPECT_EQ(d.messages(), QStringList{ui(578)});
    EXPECT_EQ(Global::CurModuleMaker, 2);
    EXPECT_EQ(Global::CurModuleModel, -1);
}

TEST_F(CatalogTab, AFailedRegistrationInTheQuestionKeepsTheShownModel)
{
    chooseAlphaModel(RowAs100);
    // The coefficient is set below zero so no coefficient warning is raised. That is why the log
    // holds exactly two boxes: the question and the ERROR No:76 raised by the registration once
    // Alpha Solar's folder has gone.
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QStringLiteral("-0.4"));
    t.type(17, QStringLiteral("5"));
    QDir(Global::DataFolder + QStringLiteral("/MODULE_DATA/") + Alpha).removeRecursively();
    d.answer(vbYes);
    t.clickModel(M, RowAs250);
    ASSERT_EQ(d.log.size(), 2);
    EXPECT_EQ(d.log[1].title, "CmdModuleReg_Click");
    EXPECT_TRUE(d.log[1].message.text.startsWith(QLatin1String("ERROR No:76 ")));
    // The failed registration cancels the move, so model 0 stays shown with its edit and the flag
    // stays set.
    EXPECT_EQ(Global::CurModuleModel, 0);
    EXPECT_EQ(t.text(17), "1005");
    EXPECT_TRUE(Global::TabModified[3]);
}

// ---- Registration ----------------------------------------------------------------------

TEST_F(CatalogTab, RegisteringANewModelWritesTheVersionedFile)
{
    chooseAlphaModel(RowNew);
    // The NEW model's file is named NEW.DAT. The registration must write to that file and must not
    // create a NEW.dat beside it, which on a case-sensitive file system would be a second file.
    cellTypes()->setCurrentIndex(2);
    t.type(17, QStringLiteral("300"));
    t.type(20, QStringLiteral("40.1"));
    t.type(13, QStringLiteral("-0.41"));
    t.type(33, QStringLiteral("a\n\nb\n"));
    EXPECT_TRUE(CmdModuleReg_Click(0));
    // Written into the file it was read from (NEW.DAT).
    EXPECT_EQ(Bytes(alphaFile(QStringLiteral("NEW.DAT"))), Bytes(Dir() + QStringLiteral("/expected/NEW.dat")));
    EXPECT_FALSE(QFileInfo::exists(alphaFile(QStringLiteral("NEW.dat"))));
    EXPECT_EQ(alphaModel(4).Pm, "300");
    // The memo's \n line breaks are stored as \r\n in the record, as in the file.
    EXPECT_EQ(alphaModel(4).Memo, "a\r\n\r\nb\r\n");
    EXPECT_FALSE(Global::TabModified[3]);
    EXPECT_TRUE(d.log.isEmpty());
    // A successful registration writes "Save OK" to the message window. The window is unloaded so
    // the next test starts without it.
    EXPECT_EQ(Global::MessWindowText, "Save OK");
    EXPECT_TRUE(FrmMessWindow::IsLoaded());
    FrmMessWindow::Unload();
}

TEST_F(CatalogTab, APowerConditionerIsRegisteredInItsOwnLayout)
{
    chooseDeltaModel(1);
    // setText changes the rated input voltage in box 34. The expected file holds the
    // power-conditioner layout with that value and an empty memo.
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 34))->setText(QStringLiteral("DC 260"));
    qobject_cast<QPlainTextEdit*>(t.ctl("TxtIn", 57))->clear();
    EXPECT_TRUE(CmdModuleReg_Click(1));
    EXPECT_EQ(Bytes(PowConFile(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat"))),
              Bytes(Dir() + QStringLiteral("/expected/DP-55.dat")));
    EXPECT_EQ(Global::PowConCatalog[0].Models[0].RatedInputVoltage, "DC 260");
    EXPECT_TRUE(d.log.isEmpty()); // no warning on this side
    FrmMessWindow::Unload();
}

TEST_F(CatalogTab, APmTemperatureCoefficientNotBelowZeroIsWarnedAboutAndSavedAsTyped)
{
    chooseAlphaModel(RowAs100);
    for (const char* typed : {"0", "0.3", "abc", "", "-0.45"}) {
        qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QString::fromLatin1(typed));
        d.log.clear();
        EXPECT_TRUE(CmdModuleReg_Click(0));
        const bool warned = QByteArray(typed) != "-0.45";
        EXPECT_EQ(d.messages(), warned ? QStringList{ui(737)} : QStringList()) << typed;
        if (warned) {
            EXPECT_EQ(d.log[0].message.icon, vbExclamation);
        }
        EXPECT_EQ(AnsiCodec::splitLines(Bytes(alphaFile(QStringLiteral("as-100.dat"))))[20],
                  QString::fromLatin1(typed));
    }
    FrmMessWindow::Unload();
}

// The model saved outside while the warning about its coefficient is
// shown: the registration still writes nothing over the other's save.
TEST_F(CatalogTab, AModelSavedOutsideWhileTheWarningIsShownIsNotWrittenOver)
{
    chooseAlphaModel(RowAs100);
    retype(13, QStringLiteral("0.3"));
    const QString file = alphaFile(QStringLiteral("as-100.dat"));
    QList<QByteArray> lines = AnsiCodec::splitLineBytes(Bytes(file));
    // The other writer's change is " BMEMO" added to the memo's last line. It is written while the
    // coefficient warning is open, between the registration's start and its write.
    lines.last() += " BMEMO";
    const QByteArray others = AnsiCodec::joinLineBytes(lines);
    d.log.clear();
    d.whileNextMessageShown = [&] { ASSERT_TRUE(WriteFileAtomic(file, others)); };
    // The registration returns false and adds a second box naming the file. The other writer's
    // bytes stay, and the edit stays pending.
    EXPECT_FALSE(CmdModuleReg_Click(0));
    EXPECT_EQ(d.messages(), (QStringList{ui(737), ui(867) + QStringLiteral("\r\n\r\n") + file}));
    EXPECT_EQ(Bytes(file), others);
    EXPECT_TRUE(Global::TabModified[3]) << "the edit is still not registered";
}

// A model read and registered without an edit keeps its file byte for
// byte, however often: characters code page 932 writes in two forms keep
// the form they were read in, and a stray byte before one of them stays.
TEST_F(CatalogTab, AModelRegisteredWithoutAnEditKeepsItsFileByteForByte)
{
    QList<QByteArray> lines{"VER.8", "1", "\xFA\x4A"};
    for (int n = 4; n <= 26; ++n)
        lines << (n == 21 ? QByteArray("-0.4") : QByteArray());
    lines << "\xEE\xEE\xFB"
          << "\x87\x90";
    const QByteArray bytes = AnsiCodec::joinLineBytes(lines);
    const QString file = alphaFile(QStringLiteral("as-100.dat"));
    ASSERT_TRUE(WriteFileAtomic(file, bytes));
    // The hand-written file is read into the catalogue before the model is chosen.
    ModuleDataRead();
    // The second save reads back the first save's output, so two rounds prove that the written
    // bytes are also stable when read again.
    for (int save = 1; save <= 2; ++save) {
        chooseAlphaModel(RowAs100);
        EXPECT_TRUE(CmdModuleReg_Click(0));
        EXPECT_EQ(Bytes(file), bytes) << "save " << save;
        FrmMessWindow::Unload();
    }
    EXPECT_TRUE(d.log.isEmpty());
}

// Another copy of the program on a shared data folder (or an editor) saves
// the model this window shows: this window's registration names the file
// and writes nothing. Chosen again, the model shows the other's save, and
// this window's edit goes on top of it. The other copy's save is written
// as the program writes it: the lines it changed, every other byte kept.
TEST_F(CatalogTab, ARegistrationNeverWritesOverAModelSavedOutsideSinceItWasShown)
{
    const struct {
        const char* what;
        int side;
        QString file;
        int widthLine, massLine, widthBox, massBox;
        // The lines the other writer leaves empty. The final file must keep them empty, which
        // shows that only the mass line is written over the other's save.
        QList<int> reserved; // lines a registration writes empty
    } cases[] = {
        {"module", M, alphaFile(QStringLiteral("AS-250.dat")), 9, 12, 24, 59, {21, 22, 23, 24}},
        {"power conditioner", P, PowConFile(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat")), 21, 20,
         54, 53, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto choose = [&] { k.side == M ? chooseAlphaModel(RowAs250) : chooseDeltaModel(1); };
        // The other writer changes the width line to 1999, adds to the memo and empties the
        // reserved lines, all after the model was shown.
        choose();
        QList<QByteArray> lines = AnsiCodec::splitLineBytes(Bytes(k.file));
        ASSERT_GT(lines.size(), k.widthLine);
        lines[k.widthLine] = "1999";
        lines.last() += " BMEMO";
        for (int r : k.reserved)
            lines[r].clear();
        const QByteArray others = AnsiCodec::joinLineBytes(lines);
        ASSERT_TRUE(WriteFileAtomic(k.file, others));
        const auto saved = Snapshot(Global::DataFolder);

        retype(k.massBox, QStringLiteral("21.5"));
        d.log.clear();
        // With the mass edited, the registration is refused. Nothing in the data folder changes, a
        // single exclamation box names the file, and no Save OK window opens.
        EXPECT_FALSE(CmdModuleReg_Click(k.side));
        EXPECT_EQ(Snapshot(Global::DataFolder), saved);
        EXPECT_EQ(d.messages(), QStringList{ui(867) + QStringLiteral("\r\n\r\n") + k.file});
        ASSERT_EQ(d.log.size(), 1);
        EXPECT_EQ(d.log[0].message.icon, vbExclamation);
        EXPECT_TRUE(Global::TabModified[3]) << "the edit is still not registered";
        EXPECT_FALSE(FrmMessWindow::IsLoaded());

        // No is queued for the save question that the pending edit raises when the model is chosen
        // again. The reopened model then shows the other's width of 1999.
        d.answer(vbNo); // the edit dropped
        choose();
        EXPECT_EQ(t.text(k.widthBox), "1999");
        retype(k.massBox, QStringLiteral("21.5"));
        d.log.clear();
        EXPECT_TRUE(CmdModuleReg_Click(k.side));
        EXPECT_TRUE(d.log.isEmpty());
        // The expected file is the other's save with only the mass line set to 21.5.
        lines[k.massLine] = "21.5";
        EXPECT_EQ(Bytes(k.file), AnsiCodec::joinLineBytes(lines));
        FrmMessWindow::Unload();
    }
}

// What this window wrote is what it has seen: registrations in a row with
// nothing changed outside go through as they always did.
TEST_F(CatalogTab, RegistrationsInARowAreNeverTakenForAChangeOutside)
{
    const QString file = alphaFile(QStringLiteral("AS-250.dat"));
    chooseAlphaModel(RowAs250);
    for (const char* mass : {"21.5", "22"}) {
        retype(59, QString::fromLatin1(mass));
        EXPECT_TRUE(CmdModuleReg_Click(0)) << mass;
        EXPECT_EQ(AnsiCodec::splitLineBytes(Bytes(file))[12], mass);
        FrmMessWindow::Unload();
    }
    chooseDeltaModel(1);
    retype(53, QStringLiteral("21"));
    EXPECT_TRUE(CmdModuleReg_Click(1));
    EXPECT_EQ(
        AnsiCodec::splitLineBytes(Bytes(PowConFile(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat"))))[20],
        "21");
    EXPECT_TRUE(d.log.isEmpty());
    FrmMessWindow::Unload();
}

// A model is shown as its file holds it when it is chosen, though another
// saved it after the catalogue was read; one whose file was deleted while
// it was shown is named by the registration, and not made again.
TEST_F(CatalogTab, AModelShowsItsFileAsItIsNowAndOneDeletedOutsideIsNotMadeAgain)
{
    const QString file = alphaFile(QStringLiteral("AS-250.dat"));
    // Pm is changed on disk after the catalogue was read. Choosing the model shows 260 and also
    // updates the record in memory.
    QList<QByteArray> lines = AnsiCodec::splitLineBytes(Bytes(file));
    lines[2] = "260";
    ASSERT_TRUE(WriteFileAtomic(file, AnsiCodec::joinLineBytes(lines)));
    chooseAlphaModel(RowAs250);
    EXPECT_EQ(t.text(17), "260");
    EXPECT_EQ(alphaModel(1).Pm, "260");

    // Once the file is deleted, registering the edit names the file in the changed-outside box and
    // does not create it again.
    ASSERT_TRUE(QFile::remove(file));
    retype(17, QStringLiteral("270"));
    EXPECT_FALSE(CmdModuleReg_Click(0));
    EXPECT_EQ(d.messages(), QStringList{ui(867) + QStringLiteral("\r\n\r\n") + file});
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A memo and a field whose last byte is the first of a character cut off
// (a line cut inside a character): text typed after it is registered as
// the box shows it, or refused naming the box; never as another character.
TEST_F(CatalogTab, TextTypedAfterALoneFirstByteIsRegisteredAsShownOrRefused)
{
    QList<QByteArray> lines{"VER.8", "1", "Pm \x8A"};
    for (int n = 4; n <= 26; ++n)
        lines << (n == 21 ? QByteArray("-0.4") : QByteArray());
    lines << "Panel \x8A";
    const QString file = alphaFile(QStringLiteral("as-100.dat"));
    ASSERT_TRUE(WriteFileAtomic(file, AnsiCodec::joinLineBytes(lines)));
    ModuleDataRead();
    // Sets a box's text whichever control kind it is. Both kinds are needed because box 33 is a
    // memo and box 17 is a one-line box.
    const auto setBox = [](QObject* box, const QString& text) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->setPlainText(text);
        else
            qobject_cast<QLineEdit*>(box)->setText(text);
    };
    const struct {
        int box;
        const char* caption;
        const char* around; // the text before the byte
    } boxes[] = {{33, "LblModuleMess_15", "Panel "}, {17, "LblModuleMess_1", "Pm "}};
    for (const auto& b : boxes) {
        for (const QString& typed : {QStringLiteral("A"), QStringLiteral("@home")}) {
            SCOPED_TRACE(testing::Message() << b.box << " + " << typed.toStdString());
            // The flag is cleared so choosing the model asks nothing. It is set after the text
            // change so the refused registration below runs with an edit pending.
            Global::TabModified[3] = false;
            chooseAlphaModel(RowAs100);
            QObject* box = t.ctl("TxtIn", b.box);
            setBox(box, TextOf(box) + typed);
            Global::TabModified[3] = true;
            const auto before = Snapshot(Global::DataFolder);
            d.log.clear();
            EXPECT_FALSE(CmdModuleReg_Click(0));
            // The refusal names the box by its caption and shows the text with the lone byte
            // written as [8A], followed by what was typed.
            EXPECT_EQ(d.messages(),
                      QStringList{ui(UiKeptByteJoins) + QStringLiteral("\n\n") +
                                  CaptionOf(t.ctl(QString::fromLatin1(b.caption))) + QStringLiteral(": \"") +
                                  QString::fromLatin1(b.around) + QStringLiteral("[8A]") + typed + u'"'});
            EXPECT_EQ(Snapshot(Global::DataFolder), before);
        }
    }

    // A blank after the byte: registered, and read back as the boxes showed it.
    Global::TabModified[3] = false;
    chooseAlphaModel(RowAs100);
    QStringList shown;
    for (const auto& b : boxes) {
        QObject* box = t.ctl("TxtIn", b.box);
        // A blank follows the byte before the added text. For this case the registration goes
        // through.
        shown << TextOf(box) + QStringLiteral(" A");
        setBox(box, shown.last());
    }
    d.log.clear();
    EXPECT_TRUE(CmdModuleReg_Click(0));
    FrmMessWindow::Unload();
    EXPECT_TRUE(d.log.isEmpty());
    // The bytes written are the old bytes with " A" added, and reading the file again gives the
    // boxes exactly the texts they showed.
    lines[2] = "Pm \x8A A";
    lines.last() = "Panel \x8A A";
    EXPECT_EQ(Bytes(file), AnsiCodec::joinLineBytes(lines));
    ModuleDataRead();
    chooseAlphaModel(RowAs100);
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(TextOf(t.ctl("TxtIn", boxes[i].box)), shown[i]);
}

TEST_F(CatalogTab, NoChosenModelIsRefusedAndNothingWritten)
{
    t.clickMaker(M, 1);
    // The flag is set by hand. With only a maker chosen, the registration must refuse with box
    // 777, write nothing and keep the flag.
    Global::TabModified[3] = true;
    const auto before = Snapshot(Global::DataFolder);
    EXPECT_FALSE(CmdModuleReg_Click(0));
    EXPECT_EQ(d.messages(), QStringList{ui(777)});
    EXPECT_EQ(d.log[0].message.icon, vbExclamation);
    EXPECT_EQ(Snapshot(Global::DataFolder), before);
    EXPECT_TRUE(Global::TabModified[3]); // nothing registered: the edits still count
}

TEST_F(CatalogTab, PastedLineBreaksInOneLineBoxesNeverReachTheFile)
{
    chooseAlphaModel(RowAs100);
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 17))->setText(QStringLiteral("12\n5"));
    // A coefficient below zero keeps the warning out of the way.
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QStringLiteral("-0.4"));
    EXPECT_TRUE(CmdModuleReg_Click(0));
    const QStringList lines = AnsiCodec::splitLines(Bytes(alphaFile(QStringLiteral("as-100.dat"))));
    EXPECT_EQ(lines.size(), 27);
    EXPECT_FALSE(lines[2].contains(u'\n'));
    EXPECT_EQ(NumText::Val(lines[2]), 125);
    FrmMessWindow::Unload();
}

TEST_F(CatalogTab, ACharacterTheModelFileCannotHoldIsRefusedNamingItsBoxAndNothingIsWritten)
{
    const struct {
        int side;
        int box;
        const char* caption; // the control whose caption names the box
        const char* typed;
        const char* named;
    } cases[] = {
        {M, 17, "LblModuleMess_1", "12ü", "\"ü\" (U+00FC)"},
        {M, 13, "LblModuleMess_20", "-0.4€", "\"€\" (U+20AC)"},
        {M, 33, "LblModuleMess_15", "Müller\nSolar", "\"ü\" (U+00FC)"},
        {P, 34, "LblPowConMess_1", "Café", "\"é\" (U+00E9)"},
        {P, 57, "FraPowConMemo", "Straße", "\"ß\" (U+00DF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        if (c.side == M)
            chooseAlphaModel(RowAs100);
        else
            chooseDeltaModel(1);
        const QString typed = QString::fromUtf8(c.typed);
        QObject* box = t.ctl("TxtIn", c.box);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->setPlainText(typed);
        else
            qobject_cast<QLineEdit*>(box)->setText(typed);
        Global::TabModified[3] = true;
        const auto before = Snapshot(Global::DataFolder);
        d.log.clear();
        EXPECT_FALSE(CmdModuleReg_Click(c.side));
        ASSERT_EQ(d.messages().size(), 1);
        const QString message = d.messages()[0];
        EXPECT_TRUE(message.startsWith(ui(UiTextNotHeld)));
        EXPECT_TRUE(message.endsWith(CaptionOf(t.ctl(QString::fromLatin1(c.caption))) + QStringLiteral(": ") +
                                     QString::fromUtf8(c.named)))
            << message.toStdString();
        EXPECT_EQ(d.log[0].message.icon, vbExclamation);
        EXPECT_EQ(Snapshot(Global::DataFolder), before);
        // The refused text stays in the box and the flag stays set, so the user can correct it.
        EXPECT_EQ(TextOf(box), typed);
        EXPECT_TRUE(Global::TabModified[3]);
        // The flag is cleared so choosing the next case's model asks no question.
        Global::TabModified[3] = false; // the next model is chosen without a question
    }
}

TEST_F(CatalogTab, AWriteFailingAtAnyStepLeavesTheOldFileTheRecordAndTheFlag)
{
    chooseAlphaModel(RowAs250);
    const QString file = alphaFile(QStringLiteral("AS-250.dat"));
    const QByteArray before = Bytes(file);
    const ModuleModelRecord record = alphaModel(1);
    t.type(17, QStringLiteral("9"));
    for (int step = 1; step <= 3; ++step) {
        // FailAt(step) makes that step of the file write fail. StepsTaken then equals step, so
        // each of the three steps is exercised once. After each failure the old file, the record
        // and the flag are unchanged, and one box names the file.
        FileIoFaults::FailAt(step);
        d.log.clear();
        EXPECT_FALSE(CmdModuleReg_Click(0)) << step;
        EXPECT_EQ(FileIoFaults::StepsTaken(), step);
        EXPECT_EQ(Bytes(file), before) << step;
        EXPECT_EQ(alphaModel(1), record) << step;
        EXPECT_TRUE(Global::TabModified[3]) << step;
        ASSERT_EQ(d.log.size(), 1);
        EXPECT_EQ(d.log[0].title, "CmdModuleReg_Click");
        EXPECT_TRUE(d.log[0].message.text.contains(file)) << d.log[0].message.text.toStdString();
    }
    // With FailAt(0), all three steps run and succeed. Pm becomes 2509, which is 250 with the
    // typed 9 added.
    FileIoFaults::FailAt(0);
    EXPECT_TRUE(CmdModuleReg_Click(0));
    EXPECT_EQ(FileIoFaults::StepsTaken(), 3);
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(file))[2], "2509");
    EXPECT_EQ(alphaModel(1).Pm, "2509");
    // Reset clears the fault setting so later tests write normally.
    FileIoFaults::Reset();
    FrmMessWindow::Unload();
}

TEST_F(CatalogTab, RegistrationUnderTheWriteFaultHarness)
{
    const QString catalog = Global::DataFolder + QStringLiteral("/MODULE_DATA");
    CheckWriteFaults({"CmdModuleReg_Click", catalog,
                      [&] {
                          QDir(catalog).removeRecursively();
                          Install(Global::DataFolder);
                          ModuleDataRead();
                          MakerListIni();
                          chooseAlphaModel(RowAs250);
                          qobject_cast<QLineEdit*>(t.ctl("TxtIn", 17))->setText(QStringLiteral("260"));
                          qobject_cast<QPlainTextEdit*>(t.ctl("TxtIn", 33))->setPlainText(QStringLiteral("新しいメモ"));
                      },
                      [&] { return CmdModuleReg_Click(0); }});
    FrmMessWindow::Unload();
}

// ---- The sub-tab switch --------------------------------------------------------------

TEST_F(CatalogTab, LeavingASubTabWithEditsAsksWithThatSubTabShown)
{
    // From here on, only the returned w sees the questions; the fixture's d does not.
    TabWatchingDialogs* w = watchTabs();
    chooseAlphaModel(RowAs100);
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QStringLiteral("-0.5"));
    t.type(17, QStringLiteral("1"));
    w->answer(vbYes);
    subTabs()->setCurrentIndex(1);
    EXPECT_EQ(w->messages(), QStringList{ui(578)});
    // The question is asked while sub-tab 0, which holds the edits, is still shown. The switch
    // finishes only after Yes has registered "1001".
    EXPECT_EQ(w->tabsAtMessage, QList<int>{0});
    EXPECT_EQ(subTabs()->currentIndex(), 1);
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(alphaFile(QStringLiteral("as-100.dat"))))[2], "1001");
    EXPECT_FALSE(Global::TabModified[3]);

    // No: the edits stay in the boxes, no longer marked; nothing written.
    chooseDeltaModel(1);
    // "x" is added to "DC 250". No leaves that text in the box and the file unchanged, but clears
    // the flag, so the next switch asks nothing.
    t.type(34, QStringLiteral("x"));
    const QByteArray before = Bytes(PowConFile(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat")));
    w->log.clear();
    w->tabsAtMessage.clear();
    w->answer(vbNo);
    subTabs()->setCurrentIndex(0);
    EXPECT_EQ(w->tabsAtMessage, QList<int>{1});
    EXPECT_EQ(subTabs()->currentIndex(), 0);
    EXPECT_EQ(Bytes(PowConFile(QStringLiteral("Delta Power"), QStringLiteral("DP-55.dat"))), before);
    EXPECT_EQ(t.text(34), "DC 250x");
    EXPECT_FALSE(Global::TabModified[3]);
    FrmMessWindow::Unload();
}

TEST_F(CatalogTab, SwitchingWithoutEditsOrWithoutAChosenModelAsksNothing)
{
    chooseAlphaModel(RowAs100);
    subTabs()->setCurrentIndex(1);
    subTabs()->setCurrentIndex(0);
    // Clicking the maker again leaves no model chosen, so the typed "1" counts for nothing and the
    // switch asks no question.
    t.clickMaker(M, 1);
    t.type(17, QStringLiteral("1"));
    subTabs()->setCurrentIndex(1);
    EXPECT_TRUE(d.log.isEmpty());
    EXPECT_FALSE(Global::TabModified[3]);
    EXPECT_EQ(subTabs()->currentIndex(), 1);
}

TEST_F(CatalogTab, ASwitchWhoseRegistrationFailsStaysWithTheEdits)
{
    chooseAlphaModel(RowAs100);
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QStringLiteral("-0.5"));
    t.type(17, QStringLiteral("1"));
    // The first write step fails, so Yes does not register. The switch is undone to sub-tab 0 with
    // the edit and the flag kept.
    FileIoFaults::FailAt(1);
    d.answer(vbYes);
    subTabs()->setCurrentIndex(1);
    FileIoFaults::Reset();
    EXPECT_EQ(subTabs()->currentIndex(), 0);
    EXPECT_TRUE(Global::TabModified[3]);
    EXPECT_EQ(t.text(17), "1001");
}

// ---- Loads -------------------------------------------------------------------------------

TEST_F(CatalogTab, EveryLoadRefillsTheArrayWindowsMakerLists)
{
    QWidget arrayForm;
    for (int g = 0; g < 10; ++g) {
        auto* c = new QComboBox(&arrayForm);
        c->setObjectName(QStringLiteral("CmbMaker_%1").arg(g));
        c->addItems({"old 1", "old 2"});
        c->setCurrentIndex(1);
        auto* p = new QComboBox(&arrayForm);
        p->setObjectName(QStringLiteral("CmbPowConMaker_%1").arg(g));
    }
    int changes = 0;
    // Counts index changes on one combo. Even though its index goes from 1 to -1, the refill must
    // raise none.
    QObject::connect(arrayForm.findChild<QComboBox*>(QStringLiteral("CmbMaker_3")),
                     &QComboBox::currentIndexChanged, [&] { ++changes; });
    FillArraySetMakerLists(&arrayForm, M);
    FillArraySetMakerLists(&arrayForm, P);
    for (int g = 0; g < 10; ++g) {
        auto* c = arrayForm.findChild<QComboBox*>(QStringLiteral("CmbMaker_%1").arg(g));
        // The three module makers replace the old items with none chosen, and item 1 of each
        // power-conditioner list is epsilon.
        ASSERT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(2), QStringLiteral("Gamma 太陽"));
        EXPECT_EQ(c->currentIndex(), -1);
        EXPECT_EQ(arrayForm.findChild<QComboBox*>(QStringLiteral("CmbPowConMaker_%1").arg(g))->itemText(1), "epsilon");
    }
    EXPECT_EQ(changes, 0);

    // The array configuration window itself, made by the start-up load.
    QDir().mkpath(Global::DataFolder + QStringLiteral("/MODULE_DATA/Aardvark"));
    ModuleDataRead();
    QWidget* real = ArraySetForm();
    ASSERT_NE(real, nullptr);
    for (int g : {0, 9}) {
        auto* c = real->findChild<QComboBox*>(QStringLiteral("CmbMaker_%1").arg(g));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->itemText(0), "Aardvark");
        EXPECT_EQ(c->count(), 4);
        EXPECT_EQ(c->currentIndex(), -1);
    }

    // An emptied catalogue empties them.
    QDir(Global::DataFolder + QStringLiteral("/MODULE_DATA")).removeRecursively();
    ModuleDataRead();
    FillArraySetMakerLists(&arrayForm, M);
    EXPECT_EQ(arrayForm.findChild<QComboBox*>(QStringLiteral("CmbMaker_0"))->count(), 0);
}

TEST_F(CatalogTab, ALoadReportsWhatItLeftOutOnceAndKeepsTheRest)
{
    const QString maker = Global::DataFolder + QStringLiteral("/MODULE_DATA/beta");
    // 258 files are made, B000.dat to B257.dat. The load keeps 256 of them, and the single ERROR
    // No:9 box names the first left out, B256.dat, with "(+1)" for B257.dat.
    for (int k = 0; k < 258; ++k)
        QFile(maker + QStringLiteral("/B%1.dat").arg(k, 3, 10, QChar(u'0'))).open(QIODevice::WriteOnly);
    chooseAlphaModel(RowAs250);
    ModuleDataRead();
    ASSERT_EQ(d.log.size(), 1);
    EXPECT_EQ(d.log[0].title, "ModuleDataRead");
    EXPECT_TRUE(d.log[0].message.text.startsWith(QLatin1String("ERROR No:9 ")));
    EXPECT_TRUE(d.log[0].message.text.contains(QLatin1String("B256.dat (+1)")));
    EXPECT_EQ(Global::ModuleCatalog[1].ModelCount, 256);
    EXPECT_EQ(Global::ModuleMakerCount, 3);
    // The load empties the boxes (first cell type) and keeps the selection.
    EXPECT_EQ(t.text(17), "");
    EXPECT_EQ(cellTypes()->currentIndex(), 0);
    EXPECT_EQ(Global::CurModuleModel, 1);
}

// Makers and models whose names the customer files cannot hold, and a file
// far too large for a model file, are left out and named in one report.
TEST_F(CatalogTab, WhatALoadPassesOverIsNamedInOneReport)
{
    QDir().mkpath(ModuleFile(QStringLiteral("Müller Solar"), QString()));
    // A maker name with ü and a model name with a comma are both passed over. So is a file one
    // byte over MaxModelFileBytes. Alpha Solar keeps its 7 models, beta keeps none, and the maker
    // count stays 3.
    QFile(ModuleFile(QStringLiteral("Müller Solar"), QStringLiteral("MS-1.dat"))).open(QIODevice::WriteOnly);
    QFile(alphaFile(QStringLiteral("X,Y.dat"))).open(QIODevice::WriteOnly);
    QFile huge(ModuleFile(QStringLiteral("beta"), QStringLiteral("Huge.dat")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(MaxModelFileBytes + 1));
    huge.close();
    d.log.clear();
    ModuleDataRead();
    ASSERT_EQ(d.log.size(), 1);
    // The report has two parts: the names passed over under text 984, then, after a blank line,
    // the oversized file under text 985.
    EXPECT_EQ(d.log[0].message.text, ui(984) + QStringLiteral("\r\nMüller Solar\r\nAlpha Solar/X,Y.dat\r\n\r\n") +
                                         ui(985) + QStringLiteral("\r\nbeta/Huge.dat"));
    EXPECT_EQ(d.log[0].message.icon, vbExclamation);
    EXPECT_EQ(Global::ModuleMakerCount, 3);
    EXPECT_EQ(Global::ModuleCatalog[0].ModelCount, 7);
    EXPECT_EQ(Global::ModuleCatalog[1].ModelCount, 0);

    // A catalogue with nothing to pass over says nothing.
    QDir(ModuleFile(QStringLiteral("Müller Solar"), QString())).removeRecursively();
    QFile::remove(alphaFile(QStringLiteral("X,Y.dat")));
    QFile::remove(huge.fileName());
    d.log.clear();
    ModuleDataRead();
    EXPECT_TRUE(d.log.isEmpty());
}

// ---- Picture menu, viewer, registration and removal ------------------------------------

TEST_F(CatalogTab, TheViewerOpensOnlyAPictureOfThePictureFolder)
{
    QStringList opened;
    // The override records what would be handed to the desktop instead of opening it.
    Global::ShellOpenOverride = [&](const QString& target) { opened << target; };
    const QString picture = alphaFile(QStringLiteral("Pictures/as250.jpg"));
    MakePicture(picture, 64, 48);
    chooseAlphaModel(RowAs250);
    ImgModule_DblClick(0);
    EXPECT_EQ(opened, QStringList{picture});

    // Nothing shown, a path outside the folder, a file that turned into
    // something else: nothing handed to the desktop.
    ImgModule_DblClick(1);
    const QString outside = Global::DataFolder + QStringLiteral("/outside.jpg");
    MakePicture(outside, 10, 10);
    Global::ShownModelPicturePath[0] = outside;
    ImgModule_DblClick(0);
    Global::ShownModelPicturePath[0] = picture;
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n");
    f.close();
    ImgModule_DblClick(0);
    EXPECT_EQ(opened.size(), 1);
    Global::ShellOpenOverride = nullptr;
    EXPECT_TRUE(d.log.isEmpty());
}

TEST_F(CatalogTab, TheMenuOpensOverAPictureTheModelNames)
{
    auto* menu = qobject_cast<QMenu*>(t.ctl("MnuPicDel"));
    // A model naming no picture gives no menu. A left click over the model naming the missing
    // as250.jpg gives none either, and side 1 gives none.
    chooseAlphaModel(RowAs100); // no picture file named
    ImgModule_MouseDown(0, Qt::RightButton, QPoint(10, 10));
    EXPECT_FALSE(menu->isVisible());
    t.clickModel(M, RowAs250); // names a picture that is missing
    ImgModule_MouseDown(0, Qt::LeftButton, QPoint(10, 10));
    EXPECT_FALSE(menu->isVisible());
    ImgModule_MouseDown(1, Qt::RightButton, QPoint(10, 10));
    EXPECT_FALSE(menu->isVisible());
    // A real right click over the box.
    QLabel* box = t.picture(M);
    // A real right press sent to the box opens the menu for AS-250 even though its picture file is
    // absent. It is hidden again afterwards so it does not stay open.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(box, &e);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(CatalogTab, RegisteringAPictureKeepsItsCopyAndMarksTheTab)
{
    const QString source = t.w.env.root() + QStringLiteral("/camera/IMG_0001.PNG");
    MakePicture(source, 1600, 1200);
    chooseAlphaModel(RowAs100);
    const QByteArray modelFile = Bytes(alphaFile(QStringLiteral("as-100.dat")));

    d.answerText(source);
    ModelPictureRegister(2);
    ASSERT_EQ(d.log.size(), 1);
    // The only box is the open-file dialog, with text 539 as its default.
    EXPECT_EQ(d.log[0].kind, RecordedDialog::OpenFile);
    EXPECT_EQ(d.log[0].defaultText, ui(539));
    // The PNG is stored in the picture folder under its own base name with a .jpg extension. The
    // record and the shown path point at the copy, but the model file changes only when the model
    // is registered.
    const QString copy = alphaFile(QStringLiteral("Pictures/IMG_0001.jpg"));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(alphaModel(0).PictureFile, "IMG_0001.jpg");
    EXPECT_EQ(Global::ShownModelPicturePath[0], copy);
    EXPECT_FALSE(t.picture(M)->pixmap().isNull());
    EXPECT_TRUE(Global::TabModified[3]);
    EXPECT_EQ(Bytes(alphaFile(QStringLiteral("as-100.dat"))), modelFile); // until registered

    // Registering the model writes the picture line.
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QStringLiteral("-0.4"));
    EXPECT_TRUE(CmdModuleReg_Click(0));
    EXPECT_EQ(AnsiCodec::splitLines(Bytes(alphaFile(QStringLiteral("as-100.dat"))))[25], "IMG_0001.jpg");
    FrmMessWindow::Unload();

    // Removal: no picture, no reference, the file stays.
    ModelPictureRemove(M);
    EXPECT_EQ(alphaModel(0).PictureFile, "");
    EXPECT_EQ(Global::ShownModelPicturePath[0], "");
    EXPECT_TRUE(t.picture(M)->pixmap().isNull());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(Global::TabModified[3]);
}

// Two models' pictures of one name go into their maker's one picture
// folder side by side: the second never replaces the first model's.
TEST_F(CatalogTab, PicturesOfOneNameForTwoModelsKeepACopyEach)
{
    const QString first = t.w.env.root() + QStringLiteral("/cam1/front.png");
    const QString second = t.w.env.root() + QStringLiteral("/cam2/front.jpg");
    MakePicture(first, 64, 48);
    MakePicture(second, 80, 60);
    const QString pictures = alphaFile(QStringLiteral("Pictures/"));

    chooseAlphaModel(RowAs100);
    d.answerText(first);
    ModelPictureRegister(2);
    EXPECT_EQ(alphaModel(0).PictureFile, "front.jpg");
    const QByteArray firstCopy = Bytes(pictures + QStringLiteral("front.jpg"));
    ASSERT_FALSE(firstCopy.isEmpty());
    qobject_cast<QLineEdit*>(t.ctl("TxtIn", 13))->setText(QStringLiteral("-0.4"));
    EXPECT_TRUE(CmdModuleReg_Click(0));
    FrmMessWindow::Unload();

    t.clickModel(M, RowAs250);
    d.answerText(second);
    ModelPictureRegister(2);
    // The second front picture goes into the same folder, where front.jpg is already taken, so it
    // is stored as front_2.jpg. The first copy keeps its bytes, and each model keeps its own name.
    EXPECT_EQ(alphaModel(1).PictureFile, "front_2.jpg");
    EXPECT_EQ(Global::ShownModelPicturePath[0], pictures + QStringLiteral("front_2.jpg"));
    EXPECT_EQ(Bytes(pictures + QStringLiteral("front.jpg")), firstCopy) << "the first model's copy stays";
    EXPECT_EQ(QImage(pictures + QStringLiteral("front_2.jpg")).size(), QSize(80, 60));
    EXPECT_EQ(alphaModel(0).PictureFile, "front.jpg");
}

// A picture copy or a documents marker killed half-way (a crash, a power
// cut) leaves a hidden temporary file in the maker's picture or documents
// folder: it goes once the model is shown, or the folder opened, again.
TEST_F(CatalogTab, WritesKilledHalfWayInAMakersFoldersLeaveNothingOnceLookedIntoAgain)
{
    const QString source = t.w.env.root() + QStringLiteral("/camera/IMG_0001.PNG");
    MakePicture(source, 1600, 1200);
    const QString pictures = alphaFile(QStringLiteral("Pictures"));
    const QString documents = alphaFile(QStringLiteral("Documents"));
    // Opening the documents folder goes through the shell, so the override keeps it from reaching
    // the desktop.
    Global::ShellOpenOverride = [](const QString&) {};
    chooseAlphaModel(RowAs100);
    // For each run, the reset removes the last copy so the picture is copied again. It also clears
    // the flag so the look-again click asks no question.
    CheckKilledWrites({"model picture registration", pictures,
                       [&] {
                           // Each run copies the picture anew.
                           QFile::remove(pictures + QStringLiteral("/IMG_0001.jpg"));
                           Global::TabModified[3] = false;
                       },
                       [&] {
                           d.answerText(source);
                           ModelPictureRegister(2);
                           return true;
                       },
                       [&] { t.clickModel(M, RowAs100); }});
    // The documents folder is removed before each run so opening it makes it afresh. Opening it
    // again is the look that sweeps the leftovers.
    CheckKilledWrites({"maker documents", documents, [&] { QDir(documents).removeRecursively(); },
                       [&] {
                           CatalogCommand_Click(17);
                           return true;
                       },
                       [&] { CatalogCommand_Click(17); }});
    // The sweep leaves the picture folder's own readme.dat.txt in place.
    EXPECT_TRUE(QFileInfo::exists(pictures + QStringLiteral("/readme.dat.txt")));
    Global::ShellOpenOverride = nullptr;
}

TEST_F(CatalogTab, PicturesAndDocumentsOfAMakerAreFoundAfterASwitchOfLanguage)
{
    const QString picture = alphaFile(QStringLiteral("Pictures/as250.jpg"));
    MakePicture(picture, 64, 48);
    QDir().mkpath(ModuleFile(Alpha, QStringLiteral("Documents")));
    // Language 1 changes the text table, with text 541 as the check that it changed. The maker's
    // folders on disk keep their English names.
    t.form->LanguageSetup(1);
    ASSERT_EQ(ui(541), QStringLiteral("写真"));
    QStringList opened;
    Global::ShellOpenOverride = [&](const QString& target) { opened << target; };

    // The picture the English folder holds shows and opens.
    chooseAlphaModel(RowAs250);
    EXPECT_EQ(Global::ShownModelPicturePath[0], picture);
    EXPECT_FALSE(t.picture(M)->pixmap().isNull());
    ImgModule_DblClick(0);
    EXPECT_EQ(opened, QStringList{picture});

    // A new picture joins it there; the documents folder is the English one.
    const QString source = t.w.env.root() + QStringLiteral("/new.png");
    MakePicture(source, 32, 24);
    d.answerText(source);
    ModelPictureRegister(2);
    EXPECT_TRUE(QFileInfo::exists(alphaFile(QStringLiteral("Pictures/new.jpg"))));
    CatalogCommand_Click(17);
    EXPECT_EQ(opened.last(), ModuleFile(Alpha, QStringLiteral("Documents")));
    // Neither folder name of the switched language was created beside the English ones.
    for (const char* made : {"写真", "資料"})
        EXPECT_FALSE(QFileInfo::exists(ModuleFile(Alpha, QString::fromUtf8(made)))) << made;
    Global::ShellOpenOverride = nullptr;
}

TEST_F(CatalogTab, PictureRegistrationCancelledOrRefusedOrWithoutModel)
{
    // No model chosen: no dialog.
    t.clickMaker(M, 1);
    // With no model chosen, neither call opens a dialog.
    ModelPictureRegister(2);
    ModelPictureRegister(3);
    EXPECT_TRUE(d.log.isEmpty());

    t.clickModel(M, RowAs250);
    // Cancelling the dialog leaves the reference as250.jpg and the flag unchanged.
    d.answerCancel();
    ModelPictureRegister(2);
    EXPECT_EQ(alphaModel(1).PictureFile, "as250.jpg");
    EXPECT_FALSE(Global::TabModified[3]);
    EXPECT_TRUE(QFileInfo(alphaFile(QStringLiteral("Pictures"))).isDir());

    // A file that is no picture: the copy's own report, no reference.
    const QString bad = t.w.env.root() + QStringLiteral("/notes.jpg");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    d.log.clear();
    d.answerText(bad);
    ModelPictureRegister(2);
    // The log holds the dialog and then one PicCopySizeDown report. The model loses its earlier
    // reference, nothing is shown, and the tab is marked.
    ASSERT_EQ(d.log.size(), 2);
    EXPECT_EQ(d.log[1].title, "PicCopySizeDown");
    EXPECT_EQ(alphaModel(1).PictureFile, "");
    EXPECT_TRUE(t.picture(M)->pixmap().isNull());
    EXPECT_TRUE(Global::TabModified[3]);
}
