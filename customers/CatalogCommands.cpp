#include "customers/CatalogCommands.h"

#include "catalog/CatalogAccess.h"
#include "catalog/CatalogTab.h"
#include "catalog/ModelFiles.h"
#include "common/Controls.h"
#include "common/FileHelpers.h"
#include "common/Global.h"
#include "common/Language.h"
#include "common/SeenFiles.h"
#include "customers/UserData.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"
#include "platform/PathText.h"


#include <optional>

using Catalog::ModuleSide;
using Catalog::PowConSide;

namespace {

// Paths this long are never looked up by the file helpers.
constexpr qsizetype kMaxPath = 256;

enum class Action { NewMaker, DeleteMaker, NewModel, DeleteModel, Documents };

struct Command {
    int side;
    Action action;
};

// The buttons of the catalogue tab.
bool commandOf(int index, Command& c)
{
    switch (index) {
    case 6: c = {ModuleSide, Action::NewMaker}; return true;
    case 4: c = {ModuleSide, Action::DeleteMaker}; return true;
    case 9: c = {ModuleSide, Action::NewModel}; return true;
    case 7: c = {ModuleSide, Action::DeleteModel}; return true;
    case 17: c = {ModuleSide, Action::Documents}; return true;
    case 13: c = {PowConSide, Action::NewMaker}; return true;
    case 12: c = {PowConSide, Action::DeleteMaker}; return true;
    case 15: c = {PowConSide, Action::NewModel}; return true;
    case 14: c = {PowConSide, Action::DeleteModel}; return true;
    case 16: c = {PowConSide, Action::Documents}; return true;
    default: return false;
    }
}

QString ui(int key)
{
    return Global::UiText.value(key);
}

bool askNoDefault(int key)
{
    return MsgBox(ui(key), vbYesNo | vbQuestion | vbDefaultButton2) == vbYes;
}

void refuseName()
{
    MsgBox(ui(575), vbOKOnly | vbExclamation);
}

// The name typed for a new maker or model: nullopt when nothing was given
// (Cancel or an empty text) or the name was refused with its message.
std::optional<QString> askName(int promptKey, bool modelCode)
{
    const std::optional<QString> typed = InputBox(ui(promptKey));
    if (!typed)
        return std::nullopt;
    if (!IsPortableCatalogName(*typed, modelCode)) {
        refuseName();
        return std::nullopt;
    }
    if (typed->isEmpty())
        return std::nullopt;
    return typed;
}

// Makes the row of `grid` holding `text` current and runs `click`; when no
// row holds it, nothing is chosen.
template <class Click> void chooseRow(const QString& gridName, const QString& text, Click click)
{
    auto* grid = MainControl<FlexGrid>(gridName);
    if (!grid)
        return;
    for (int r = 1; r < grid->Rows(); ++r) {
        if (grid->TextMatrix(r, 0) == text) {
            grid->setRow(r);
            grid->setCol(0);
            click();
            return;
        }
    }
}

void chooseMaker(int side, const QString& maker)
{
    chooseRow(QStringLiteral("MfgMakerList_%1").arg(side), maker, [side] { MfgMakerList_Click(side); });
}

void chooseModel(int side, const QString& code)
{
    chooseRow(QStringLiteral("MfgSerialNoList_%1").arg(side), code, [side] { MfgSerialNoList_Click(side); });
}

void newMaker(int side)
{
    const auto name = askName(522, false);
    if (!name)
        return;
    const QString folder = MakerFolder(side, *name);
    if (folder.size() >= kMaxPath) {
        refuseName();
        return;
    }
    if (!AskToRegisterModelEdits(side, false))
        return;
    // A maker folder that exists already, in any letter case, is left as it
    // is, as a file system that ignores case would.
    QString maker = AppPaths::findCaseInsensitive(CatalogFolder(side), *name);
    if (maker.isEmpty()) {
        MakeFolderOrThrow(folder);
        maker = *name;
    }
    CatalogReload(side);
    // The maker made (or found) is chosen, so that New Model adds to it at
    // once.
    chooseMaker(side, maker);
}

// UI text naming model files a maker's folder holds that the catalogue
// does not show, for which nothing is deleted.
constexpr int UiModelsNotShown = 871;

// True when the maker folder `folder` of maker `maker` holds no model file
// the catalogue does not show (one another copy of the program registered,
// or put in by hand, since the catalogue was read); otherwise they are
// named and false is given. Files a load passes over (for their names,
// their sizes, or as unreadable) are none of them: the load named them.
bool makerModelsAsShown(int side, int maker, const QString& folder)
{
    QStringList unseen;
    for (const QString& file : ListModelFiles(folder)) {
        const QString path = folder + u'/' + file;
        if (!CatalogNameAccepted(file, true) || FindModel(side, maker, ModelCodeOf(file)) >= 0)
            continue;
        const std::optional<DiskStatus> status = StatusOf(path);
        if (status && status->size <= MaxModelFileBytes && ReadFileBytes(path))
            unseen << path;
    }
    if (unseen.isEmpty())
        return true;
    MsgBox(UiTextOr(UiModelsNotShown,
                    QStringLiteral("This maker's folder holds model files the catalogue does not show (registered "
                                   "by another copy of the program, or put in by hand), so nothing has been "
                                   "deleted. Please choose the maker again to see them:")) +
               QStringLiteral("\r\n\r\n") + NameLines(unseen),
           vbOKOnly | vbExclamation);
    return false;
}

// True when the maker folder `folder` holds only what the user was shown of
// maker `maker`: no model file the catalogue does not show, and nothing
// else that came in since the maker was chosen (a picture, a document, a
// folder: ShownMakerTrees), and no file rewritten since (a model another
// copy of the program registered again); otherwise those are named and
// false is given.
bool makerAsShown(int side, int maker, const QString& folder)
{
    if (!makerModelsAsShown(side, maker, folder))
        return false;
    const NotAsShown came = CameInSince(Global::ShownMakerTrees[std::size_t(side)], folder);
    TellCameIn(came);
    return came.isEmpty();
}

void deleteMaker(int side)
{
    const int maker = CurMaker(side);
    if (maker < 0)
        return;
    const QString folder = MakerFolder(side, MakerNameAt(side, maker));
    // The maker's folder as it was when the maker was chosen, and what it
    // held then: looked at again after each question, so that nothing is
    // deleted when the folder has gone or another stands under its name,
    // or when it holds anything the user was never shown.
    CheckFoldersAsSeen({{folder, Global::ShownMakerTrees[std::size_t(side)].root}});
    if (!makerAsShown(side, maker, folder))
        return;
    const int keys[2][3] = {{523, 524, 525}, {526, 527, 528}};
    for (int key : keys[side])
        if (!askNoDefault(key) || !makerAsShown(side, maker, folder))
            return;
    // The maker leaves the catalogue whole, in one rename, or stays whole
    // where it is (reported): a kill while its files are removed leaves no
    // half of it listed, and the next listing removes the rest.
    const QString aside = SetFolderAside(folder);
    if (aside.isEmpty())
        return;
    DlFol(aside);
    CurMaker(side) = -1;
    CatalogReload(side);
}

void newModel(int side)
{
    const int maker = CurMaker(side);
    if (maker < 0)
        return;
    const auto code = askName(side == ModuleSide ? 529 : 530, true);
    if (!code)
        return;
    const QString makerName = MakerNameAt(side, maker);
    const QString file = ModelFilePath(side, makerName, *code);
    if (file.size() >= kMaxPath) {
        refuseName();
        return;
    }
    // As the file system matches names: on a system that tells letter case
    // apart, another case is another model only if no file matches anyway.
    const auto taken = [&] {
        MsgBox(ui(736), vbOKOnly | vbExclamation);
    };
    if (KindOf(file, false) != DiskKind::Missing ||
        !AppPaths::findCaseInsensitive(MakerFolder(side, makerName), *code + QStringLiteral(".dat")).isEmpty()) {
        taken();
        return;
    }
    if (!AskToRegisterModelEdits(side, false))
        return;
    // Made only where no file of that name is, even one made since the
    // look above: an existing model is never replaced by the template.
    try {
        WriteNewFileOrThrow(file, NewModelBytes(side));
    } catch (const AppError& e) {
        if (e.number != 58)
            throw;
        taken();
        return;
    }
    CatalogReload(side);
    chooseMaker(side, makerName);
    chooseModel(side, *code);
}

void deleteModel(int side)
{
    const int maker = CurMaker(side);
    const int model = CurModel(side);
    if (maker < 0 || model < 0)
        return;
    const QString makerName = MakerNameAt(side, maker);
    // The file as the model was shown, after each question too: one gone
    // or changed since is named, and nothing is deleted.
    const QString file = ChosenModelShown(side).file.path;
    if (!ChosenModelStillAsShown(side))
        return;
    const int keys[2][2] = {{531, 532}, {533, 534}};
    for (int key : keys[side])
        if (!askNoDefault(key) || !ChosenModelStillAsShown(side))
            return;
    RemoveFileOrThrow(file);
    CatalogReload(side);
    chooseMaker(side, makerName);
}

// Creates the documents folder with its marker file (one empty line) when
// it is missing, then shows it in the file browser without waiting.
void openDocuments(int side)
{
    const int maker = CurMaker(side);
    if (maker < 0)
        return;
    const QString name = ui(side == ModuleSide ? 535 : 537);
    const QString marker = ui(side == ModuleSide ? 536 : 538);
    if (!IsSafeNamePart(name) || !IsSafeNamePart(marker))
        throw AppError(52);
    // The maker's documents folder whichever language named it; a new one
    // under the name of the language in use.
    const QString makerFolder = MakerFolder(side, MakerNameAt(side, maker));
    const QString folder = NamedFolderIn(makerFolder, LanguageFolderNames(side == ModuleSide ? 535 : 537), name);
    if (FolderCheck(folder).isEmpty()) {
        MakeFolderOrThrow(folder);
        WriteFileOrThrow(folder + u'/' + marker, QByteArrayLiteral("\r\n"));
        // What this window made in the maker's folder stops no delete of it.
        TakeIntoSeenTree(Global::ShownMakerTrees[std::size_t(side)], makerFolder,
                         PathFileName(folder) + u'/' + marker);
    }
    RemoveLeftOvers(folder); // what a marker write killed half-way left
    ShellOpen(folder);
}

} // namespace

bool IsCatalogCommand(int index)
{
    Command c;
    return commandOf(index, c);
}

void CatalogCommand_Click(int index)
{
    Command c;
    if (!commandOf(index, c))
        return;
    Guarded(QStringLiteral("CmdBtn_Click"), [&] {
        switch (c.action) {
        case Action::NewMaker: newMaker(c.side); break;
        case Action::DeleteMaker: deleteMaker(c.side); break;
        case Action::NewModel: newModel(c.side); break;
        case Action::DeleteModel: deleteModel(c.side); break;
        case Action::Documents: openDocuments(c.side); break;
        }
    });
}
