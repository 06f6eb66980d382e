/*
 * Tests the message window and the progress window through their shared loading rules: each form
 * is loaded once, found again through its static state, and unloaded or closed. The message window
 * takes its text from Global::MessWindowText and closes itself on its first timer tick. The
 * progress window is filled and refreshed by its caller. The fixture unloads both forms after
 * every test, so a form one test leaves loaded never reaches the next.
 */
#include "common/FrmMessWindow.h"

#include "app/Global.h"
#include "platform/FlexGrid.h"
#include "support/TestEnv.h"
#include "support/WindowSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the message window has closed (or `limitMs`).
qint64 msUntilClosed(qint64 limitMs = 3000)
{
    // Each pass handles events for at most 10 ms, so the close timer can fire while IsLoaded() is
    // polled; the return is the time waited, whether or not the window closed.
    QElapsedTimer t;
    t.start();
    while (FrmMessWindow::IsLoaded() && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return t.elapsed();
}

class MessWindowTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // Load hands back a form that is already loaded, so without these unloads a later test
        // would get this test's window with its old text and timer.
        FrmMessWindow::Unload();
        FrmLoading::Unload();
        QApplication::processEvents();
    }
    TestEnv env;
    QWidget owner;
};

TEST_F(MessWindowTest, ShowsItsTextForOneSecondThenClosesItself)
{
    owner.resize(600, 400);
    owner.show();
    Global::MessWindowText = QStringLiteral("Save OK");
    QElapsedTimer t;
    t.start();
    ShowMessWindow(&owner);
    ASSERT_TRUE(FrmMessWindow::IsLoaded());
    FrmMessWindow* w = Global::MessWindowForm;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->LblMess->text(), QStringLiteral("Save OK"));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 255, 0));
    // Centred over its owner.
    EXPECT_LE((w->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);

    // Its own timer closes it at its first tick, a second after the show:
    // counted on the timer, since a busy machine stretches the wall clock
    // of the wait (never shortens it).
    ASSERT_TRUE(w->TimClose->isActive());
    EXPECT_EQ(w->TimClose->interval(), 1000);
    int ticks = 0;
    // The counter is connected only after the show, so it counts ticks from the running timer; one
    // tick means the window closed on the first timeout.
    QObject::connect(w->TimClose, &QTimer::timeout, [&ticks] { ++ticks; });
    msUntilClosed(60000);
    const qint64 shown = t.elapsed();
    EXPECT_FALSE(FrmMessWindow::IsLoaded());
    EXPECT_EQ(ticks, 1);
    // 950 leaves 5% of the 1000 ms interval for a coarse timer firing early, and no upper bound is
    // set.
    EXPECT_GE(shown, 950);
}

TEST_F(MessWindowTest, IsExactly1000TwipsWiderThanItsLabel)
{
    Global::MessWindowText = QStringLiteral("A rather long message that needs a wide window to be read");
    FrmMessWindow* w = FrmMessWindow::Load(&owner);
    // The height is fixed at 900 twips while the width follows the label, so a longer text gives a
    // wider window.
    EXPECT_EQ(w->width(), w->LblMess->width() + TwipsToPixelsX(1000));
    EXPECT_EQ(w->height(), TwipsToPixelsY(900));
    // The label must be wider than the first two words, so it grew to fit its text.
    EXPECT_GT(w->LblMess->width(),
              QFontMetrics(w->LblMess->font()).horizontalAdvance(QStringLiteral("A rather")));
    EXPECT_TRUE(w->LblMess->font().bold());
}

TEST_F(MessWindowTest, ASecondShowWithinTheSecondKeepsTheFirstTextAndTimer)
{
    Global::MessWindowText = QStringLiteral("Save OK");
    ShowMessWindow(&owner);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    FrmMessWindow* first = Global::MessWindowForm;
    ASSERT_NE(first, nullptr);
    // Half a second gone: a timer started again would show it.
    const int left = first->TimClose->remainingTime();
    // Under 900 ms left shows time has passed, so a restarted timer would show as a larger
    // remaining time.
    EXPECT_LT(left, 900);
    Global::MessWindowText = QStringLiteral("PRINT START");
    ShowMessWindow(&owner);
    EXPECT_EQ(Global::MessWindowForm, first);
    EXPECT_EQ(first->LblMess->text(), QStringLiteral("Save OK"));
    // The timer runs on from the first load (a busy machine makes the wall
    // clock no measure of that): it was not started again.
    EXPECT_LE(first->TimClose->remainingTime(), left);
    msUntilClosed();
    EXPECT_FALSE(FrmMessWindow::IsLoaded());

    // After the close a new show loads it afresh, with its design colours.
    FrmMessWindow* again = FrmMessWindow::Load(&owner);
    EXPECT_EQ(again->LblMess->text(), QStringLiteral("PRINT START"));
    // Colours are given as 0xBBGGRR: 0xFF0000 gives blue (0, 0, 255) and 0x00FFFF gives yellow
    // (255, 255, 0).
    again->setBackColor(0xFF0000);
    again->setMessForeColor(0x00FFFF);
    EXPECT_EQ(again->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(again->LblMess->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    FrmMessWindow::Unload();
    EXPECT_FALSE(FrmMessWindow::IsLoaded());
    // A colour set on one load does not survive an unload.
    EXPECT_EQ(FrmMessWindow::Load(&owner)->palette().color(QPalette::Window), QColor(255, 255, 0));
}

TEST_F(MessWindowTest, TheSessionOrTheOwnerClosingItEndsTheProgram)
{
    FrmMessWindow* w = FrmMessWindow::Load(&owner);
    // cancel starts true, so the checks prove the handler writes false.
    bool cancel = true;
    w->Form_QueryUnload(cancel, vbFormCode);
    EXPECT_FALSE(cancel);
    // Code and the control menu close the window and the program goes on; the other unload modes
    // throw ProgramEnded, for either form.
    w->Form_QueryUnload(cancel, vbFormControlMenu);
    EXPECT_FALSE(cancel);
    EXPECT_THROW(w->Form_QueryUnload(cancel, vbAppWindows), ProgramEnded);
    EXPECT_THROW(w->Form_QueryUnload(cancel, vbFormOwner), ProgramEnded);
    EXPECT_THROW(w->Form_QueryUnload(cancel, vbFormMDIForm), ProgramEnded);
    EXPECT_THROW(FrmLoading::Load(&owner)->Form_QueryUnload(cancel, vbAppTaskManager), ProgramEnded);
}

TEST_F(MessWindowTest, TheCloseBoxOrTheProgramClosesEitherWindowAndTheProgramGoesOn)
{
    owner.resize(600, 400);
    owner.show();
    for (const bool byUser : {true, false}) {
        SCOPED_TRACE(byUser ? "close box" : "program");
        Global::MessWindowText = QStringLiteral("Save OK");
        ShowMessWindow(&owner);
        QPointer<FrmMessWindow> mess = Global::MessWindowForm;
        QPointer<FrmLoading> loading = FrmLoading::Load(&owner);
        loading->Show();
        ASSERT_TRUE(mess && mess->isVisible() && loading->isVisible());
        // A program that ended would throw out of the close here.
        if (byUser) {
            EXPECT_TRUE(CloseBoxClick(mess));
            EXPECT_TRUE(CloseBoxClick(loading));
        } else {
            EXPECT_TRUE(mess->close());
            EXPECT_TRUE(loading->close());
        }
        EXPECT_FALSE(FrmMessWindow::IsLoaded());
        EXPECT_FALSE(FrmLoading::IsLoaded());
        // Runs the pending deleteLater calls; the null QPointers then show that both forms were
        // deleted and not just hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(mess.isNull());
        EXPECT_TRUE(loading.isNull());
    }
}

TEST_F(MessWindowTest, TheProgressWindowIsFilledByItsCallerAndClosed)
{
    owner.resize(600, 400);
    owner.show();
    FrmLoading* w = FrmLoading::Load(&owner);
    EXPECT_EQ(w->pBar->value(), 0);
    EXPECT_EQ(w->LblMess->text(), QString());
    // A fresh progress window has no progress, an empty label and its own peach design colour.
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 224, 192));
    w->Show();
    w->pBar->setRange(0, 4);
    w->pBar->setValue(3);
    w->LblMess->setText(QStringLiteral("3 / 4"));
    w->Refresh();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pBar->geometry().left(), 0);
    EXPECT_EQ(w->pBar->width(), w->width()); // the bar spans the window
    // The label sits wholly above the bar.
    EXPECT_LT(w->LblMess->geometry().bottom(), w->pBar->geometry().top());
    EXPECT_EQ(FrmLoading::Load(&owner), w); // loaded once
    FrmLoading::Unload();
    EXPECT_FALSE(FrmLoading::IsLoaded());
    // After an unload, a new load starts its bar at zero again, so no progress carries over.
    EXPECT_EQ(FrmLoading::Load(&owner)->pBar->value(), 0);
}

} // namespace
