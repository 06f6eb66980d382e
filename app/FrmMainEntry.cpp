/*
 * Creates the main window on first need and brings it forward; FrmMainIsLoaded tells whether it
 * exists.
 */
#include "app/FrmMainEntry.h"

#include "app/FrmMain.h"
#include "common/Controls.h"

void FrmMainShow()
{
    if (!Global::MainForm) {
        auto* w = new FrmMain;
        // Closing the main window only hides it, so it can be shown again.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Form_Load();
    }
    // Back where it stood when a window hid it.
    if (MainWindow() == Global::MainForm)
        ShowMainWindowAgain();
    else
        Global::MainForm->show();
    Global::MainForm->raise();
    Global::MainForm->activateWindow();
}

bool FrmMainIsLoaded()
{
    return !Global::MainForm.isNull();
}
