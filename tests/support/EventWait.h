#pragma once
// Waiting in a test for something the event loop brings about.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>

// Lets window events run until `done` holds or `seconds` have passed;
// whether it holds. The bound is generous: CI machines are busy.
inline bool PollUntil(const std::function<bool()>& done, int seconds = 60)
{
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Runs `look` on the first modal window shown while `poll` runs (a box's
// exec() waits in an event loop of its own); `look` closes it.
inline void WhenModalShown(QTimer& poll, const std::function<void(QWidget*)>& look)
{
    QObject::connect(&poll, &QTimer::timeout, [&poll, look] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        poll.stop();
        QCoreApplication::processEvents();
        look(w);
    });
    poll.start(20);
}
