#pragma once
// The computer's clocks: the local date and time, replaceable where a test
// needs a fixed time; and a monotonic count of milliseconds for measuring
// waits, which never turns at midnight or jumps with a clock setting.
#include <QDateTime>

#include <functional>

namespace Global {
// When set, the current local date and time come from here.
inline std::function<QDateTime()> ClockOverride;
} // namespace Global

QDateTime CurrentDateTime();

// Milliseconds since an arbitrary start in this process, never going back.
qint64 MonotonicMs();
