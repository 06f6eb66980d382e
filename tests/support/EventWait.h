#pragma once
// Waiting in a test for something the event loop brings about.
#include <QDeadlineTimer>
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
