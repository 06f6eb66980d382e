#include "common/Controls.h"

#include "common/MainWindowGlobals.h"

#include <QRect>
#include <QWidget>
#include <QWindow>

#include <optional>

void RegisterMainWindow(QWidget* window)
{
    Global::MainWindow = window;
    Global::MainControls.clear();
}

void RegisterMainControl(QObject* control)
{
    if (control)
        Global::MainControls.insert(control->objectName(), control);
}

void ForgetMainWindow(const QWidget* window)
{
    if (Global::MainWindow != window)
        return;
    Global::MainWindow = nullptr;
    Global::MainControls.clear();
}

QWidget* MainWindow()
{
    return Global::MainWindow.data();
}

namespace {

// Where the main window's contents stood when it was last hidden.
std::optional<QRect> hiddenAt;

// Hands the window system the place of the hidden window `w` again, so that
// the window manager puts it there when it is shown, frame and contents.
// Qt passes a place on only when it differs from the one it already knows,
// and a window whose place the window manager chose itself (as it may at
// the first showing, or when the user drags it) goes out without one: the
// window manager would then place it anew by its own rule. So the place
// goes out twice, first one pixel aside; the window is not on the screen
// meanwhile. The widget is told the same place, or showing it would hand
// the window system the place it had while hidden (where the window manager
// left it: its frame's corner).
void GivePlace(QWidget* w, const QRect& contents)
{
    if (QWindow* handle = w->windowHandle()) {
        handle->setGeometry(contents.translated(1, 0));
        handle->setGeometry(contents);
    }
    w->setGeometry(contents);
}

} // namespace

bool HideMainWindow()
{
    QWidget* main = MainWindow();
    if (!main || !main->isVisible())
        return false;
    hiddenAt = main->geometry();
    main->hide();
    return true;
}

void ShowMainWindowAgain()
{
    QWidget* main = MainWindow();
    if (!main)
        return;
    if (hiddenAt && !main->isVisible())
        GivePlace(main, *hiddenAt);
    hiddenAt.reset();
    main->show();
}

QObject* MainControlObject(const QString& name)
{
    if (!Global::MainWindow)
        return nullptr;
    return Global::MainControls.value(name).data();
}
