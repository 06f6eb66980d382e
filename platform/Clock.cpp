/*
 * Gives the local time, from ClockOverride when set, and milliseconds counted from the first
 * MonotonicMs call.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>

QDateTime CurrentDateTime()
{
    if (Global::ClockOverride)
        return Global::ClockOverride();
    return QDateTime::currentDateTime();
}

qint64 MonotonicMs()
{
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}
