/*
 * Lets the user pick a new data folder for the program to use. The dialog shows the current folder
 * read-only beside an input that can be typed or filled by browsing. OK checks the choice, asks
 * the main window's save questions, stores the folder and ends the program. Cancel, Esc and the
 * close box go back to the main window or end the program. A close box, session end or task
 * manager close passes through RunQueryUnload into Form_QueryUnload and LeaveOnClose.
 */
#include "app/FrmFolderList.h"

#include "app/FrmMain.h"
#include "app/FrmMainEntry.h"
#include "common/AppGlobals.h"
#include "common/ControlMakers.h"
#include "common/DataFolderChoice.h"
#include "common/QueryUnload.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/EndProgram.h"
#include "platform/FileIo.h"
#include "platform/FlexGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ControlMakers::make;

namespace {

QString ui(int key)
{
    return Global::UiText.value(key);
}

} // namespace

// When no main window exists any more, the program ends rather than opening a fresh one; otherwise
// the main window is shown and brought forward.
void ShowMainWindowOrEnd()
{
    if (!FrmMainIsLoaded())
        EndProgramNow();
    FrmMainShow();
}

FrmFolderList::FrmFolderList() : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmFolderList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(ProgramFont(QStringLiteral("MS UI Gothic"), 9));

    for (int i = 0; i < 2; ++i)
        LblFolder[i] = make<QLabel>(QStringLiteral("LblFolder_%1").arg(i), this);
    TxtDefaultFolder = make<QLineEdit>(QStringLiteral("TxtDefaultFolder"), this);
    TxtDefaultFolder->setReadOnly(true);
    TxtDefaultFolder->setFocusPolicy(Qt::NoFocus);
    TxtFolderIn = make<QLineEdit>(QStringLiteral("TxtFolderIn"), this);
    for (QLineEdit* t : {TxtDefaultFolder, TxtFolderIn})
        t->setMinimumWidth(420);
    CmdFolChange = make<QPushButton>(QStringLiteral("CmdFolChange"), this);
    cmdOK = make<QPushButton>(QStringLiteral("cmdOK"), this);
    cmdCancel = make<QPushButton>(QStringLiteral("cmdCancel"), this);
    // Only OK is the default button, so Enter in the input always commits, whichever button last
    // had the focus.
    for (QPushButton* b : {CmdFolChange, cmdCancel})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->addWidget(LblFolder[0], 0, 0, 1, 2);
    grid->addWidget(TxtDefaultFolder, 1, 0, 1, 2);
    grid->addWidget(LblFolder[1], 2, 0, 1, 2);
    grid->addWidget(TxtFolderIn, 3, 0);
    grid->addWidget(CmdFolChange, 3, 1);
    grid->setColumnStretch(0, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(grid);
    column->addLayout(buttons);

    // The read-only current folder has no focus, so the tab chain leaves it out.
    setTabOrder(TxtFolderIn, CmdFolChange);
    setTabOrder(CmdFolChange, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(CmdFolChange, &QPushButton::clicked, this, [this] { CmdFolChange_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Must run before the window is shown: it sets every caption from the UI text table.
void FrmFolderList::Form_Load()
{
    setWindowTitle(ui(590));
    cmdOK->setText(ui(591));
    cmdCancel->setText(ui(592));
    LblFolder[0]->setText(ui(669));
    CmdFolChange->setText(ui(727));
    LblFolder[1]->setText(ui(728));
    TxtDefaultFolder->setText(Global::DataFolder);
    TxtFolderIn->clear();
    // A relative folder typed here is taken from this folder.
    SetCurrentFolder(FolderChoiceBase(Global::DataFolder));
    TxtFolderIn->setFocus();
}

void FrmFolderList::CmdFolChange_Click()
{
    const QString chosen = ShowFolders(this, ui(590), Global::DataFolder, true);
    if (!chosen.isEmpty())
        TxtFolderIn->setText(chosen);
}

// The order matters: the choice is checked before anything is asked, the save questions come
// before the folder is stored, and Global::DataFolder changes only after a successful store.
void FrmFolderList::CmdOK_Click()
{
    try {
        const FolderChoice choice = ChooseDataFolder(TxtFolderIn->text(), FolderChoiceBase(Global::DataFolder));
        // A non-zero refusal is a UI text key naming why the folder was refused; the window stays
        // open for another try.
        if (choice.refusal != 0) {
            MsgBox(ui(choice.refusal), vbOKOnly | vbExclamation);
            return;
        }
        // The program ends below without its closing questions: unsaved
        // edits are asked about now, while they can still be saved into the
        // data folder they belong to.
        if (Global::MainForm && !Global::MainForm->SaveQuestions())
            return;
        if (!StoreDataFolder(choice.folder)) {
            MsgBox(ui(929), vbOKOnly | vbExclamation);
            return;
        }
        Global::DataFolder = choice.folder;
        MsgBox(ui(595), vbOKOnly | vbExclamation);
        EndProgramNow();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ShowErrorReport(QStringLiteral("CmdOK_Click"), ToAppError(std::current_exception()), true);
        cmdCancel_Click();
    }
}

// With no data folder there is nothing to go back to: a message is shown and the window stays
// open.
void FrmFolderList::cmdCancel_Click()
{
    if (Global::DataFolder.isEmpty()) {
        MsgBox(ui(589), vbOKOnly | vbExclamation);
        return;
    }
    ShowMainWindowOrEnd();
    close();
}

// A close by the program returns at once; a close box with a data folder shows the main window;
// every other close ends the program.
void LeaveOnClose(int unloadMode)
{
    // The program's own close: whoever closes the window says what comes
    // next.
    if (unloadMode == vbFormCode)
        return;
    // The session or the task manager closing it, or a close box with no
    // data folder to go back to, ends the program at once.
    if (unloadMode != vbFormControlMenu || Global::DataFolder.isEmpty())
        EndProgramNow();
    ShowMainWindowOrEnd();
}

void FrmFolderList::Form_QueryUnload(bool& cancel, int unloadMode)
{
    // The close is never cancelled here; LeaveOnClose decides what follows.
    cancel = false;
    LeaveOnClose(unloadMode);
}

void FrmFolderList::closeEvent(QCloseEvent* event)
{
    RunQueryUnload(this, event);
}

// Esc goes through Cancel, so it too is refused while no data folder is set.
void FrmFolderList::reject()
{
    cmdCancel_Click();
}

// At most one folder window exists: the previous one is closed, and deleted by WA_DeleteOnClose,
// before the new one is recorded.
void ShowFolderListWindow()
{
    if (Global::FolderListForm)
        Global::FolderListForm->close();
    auto* w = new FrmFolderList;
    Global::FolderListForm = w;
    w->Form_Load();
    w->show();
    w->raise();
    w->activateWindow();
}
