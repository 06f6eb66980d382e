#pragma once
// Runs a piece of a test in a child process (fork), where the process may
// be given what a test must not give itself: a file-size limit, so that
// every write beyond it fails as on a full disk, or an ordinary user's
// rights, so that a folder without write permission refuses a root test
// too. The child shares the test's memory as it was at the fork and sends
// back a text.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct ChildLimits {
    // Files may grow to this many bytes (RLIMIT_FSIZE); a write beyond it
    // fails with EFBIG. nullopt: no limit.
    std::optional<qint64> fileSizeLimit;
    // Run as the unprivileged user "nobody" when the test runs as root.
    bool asOrdinaryUser = false;
};

struct ChildResult {
    bool exited = false; // ended by _exit, not by a signal
    int exitCode = -1;   // the body's result
    int signal = 0;      // the signal that ended it, when not exited
    QByteArray output;   // what the body handed to `send`
};

// A child's exit code when it could not take an ordinary user's rights.
constexpr int ChildCannotBeOrdinaryUser = 252;

// In a test body: fails the test when the child `r` did not end well, and
// skips it where the child could not take an ordinary user's rights.
#define ASSERT_CHILD_RAN_AS_ORDINARY_USER(r)                                                                 \
    do {                                                                                                     \
        ASSERT_TRUE((r).exited) << (r).signal;                                                               \
        if ((r).exitCode == ChildCannotBeOrdinaryUser)                                                       \
            GTEST_SKIP() << "cannot run as an ordinary user";                                                \
        ASSERT_EQ((r).exitCode, 0);                                                                          \
    } while (false)

// A child still running after this long is ended by SIGALRM.
constexpr unsigned ChildTimeLimitSeconds = 60;

// Runs `body` in a child process under `limits`. `body` gets a function to
// send text to the parent, and its result is the child's exit code (an
// exception gives 250). Threads of Qt's pool are ended first, so that the
// child holds no lock another thread held.
ChildResult RunInChild(const ChildLimits& limits,
                       const std::function<int(const std::function<void(const QByteArray&)>& send)>& body);

// The id of a process that has ended and been waited for: no process has
// it now (the system gives it again only after many others).
qint64 EndedProcessId();

// True when the test runs as root (permissions alone refuse it nothing).
bool RunningAsRoot();
// Opens `path` and every folder above it for reading and entering by
// anyone, so that a child running as an ordinary user can reach it.
void OpenPathToEveryone(const QString& path);
// Opens the way to `folder` as OpenPathToEveryone does, and lets anyone
// read and write everything below it, so that a child running as an
// ordinary user meets only the refusals a case makes.
void OpenTreeToEveryone(const QString& folder);
