#include "platform/Shell.h"

#include "platform/Dialogs.h"
#include "platform/DiskBytes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// How often a box that must wait looks again, and how often an opener is
// looked at where the system cannot tell its end by itself.
constexpr int RetryMs = 200;

// The English texts of the failure messages, for a language file that
// lacks them.
QString EnglishText(int key)
{
    switch (key) {
    case UiOpenFailed: return QStringLiteral("This could not be opened:");
    case UiOpenNoOpener:
        return QStringLiteral("No desktop opener is installed. It comes with the package xdg-utils; opening "
                              "folders also needs a file manager, and web pages a web browser. Program looked for:");
    case UiOpenNotStarted: return QStringLiteral("The desktop opener could not be started:");
    case UiOpenExitStatus: return QStringLiteral("The desktop opener reported a failure. Exit status:");
    case UiOpenMissingTarget: return QStringLiteral("The file or folder does not exist.");
    case UiOpenNoProgram:
        return QStringLiteral("No program to open it with was found: install a file manager for folders and a "
                              "web browser for web pages.");
    case UiOpenActionFailed: return QStringLiteral("The program that was to open it failed.");
    case UiOpenStopped: return QStringLiteral("The desktop opener was stopped by signal:");
    default: return QString();
    }
}

QString Text(int key)
{
    const QString t = Global::ShellUiText ? Global::ShellUiText(key) : QString();
    return t.isEmpty() ? EnglishText(key) : t;
}

// Watches one opener, a child of this program, until it exits; then hands
// its outcome on and goes. Never stops the opener.
class OpenerWatch : public QObject {
  public:
    OpenerWatch(pid_t pid, QString opener, std::function<void(const DesktopOpenResult&)> done)
        : QObject(QCoreApplication::instance()), pid_(pid), opener_(std::move(opener)), done_(std::move(done))
    {
        ++running;
        // The system tells the end of the process through a descriptor where
        // it can; elsewhere the process is looked at now and then.
        pidfd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd_ >= 0) {
            auto* n = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
            connect(n, &QSocketNotifier::activated, this, [this] { look(); });
        } else {
            auto* t = new QTimer(this);
            connect(t, &QTimer::timeout, this, [this] { look(); });
            t->start(RetryMs);
        }
    }
    ~OpenerWatch() override
    {
        if (pidfd_ >= 0)
            ::close(pidfd_);
        if (!finished_)
            --running;
    }

    static inline int running = 0;

  private:
    void look()
    {
        if (finished_)
            return;
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(pid_, &status, WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == 0)
            return;
        finished_ = true;
        --running;
        DesktopOpenResult result{DesktopOpenResult::Opened, 0, opener_};
        if (r < 0) {
            result.outcome = DesktopOpenResult::Failed; // not ours to wait for: nothing known of it
        } else if (WIFEXITED(status)) {
            result.code = WEXITSTATUS(status);
            if (result.code != 0)
                result.outcome = DesktopOpenResult::Failed;
        } else {
            result.outcome = DesktopOpenResult::Killed;
            result.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        const auto done = std::move(done_);
        deleteLater();
        if (done)
            done(result);
    }

    pid_t pid_;
    QString opener_;
    int pidfd_ = -1;
    bool finished_ = false;
    std::function<void(const DesktopOpenResult&)> done_;
};

// The failure boxes not shown yet, in the order they came.
QStringList& waitingBoxes()
{
    static QStringList boxes;
    return boxes;
}

bool mustWait()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    return Global::ShellBoxMustWait && Global::ShellBoxMustWait();
}

void showWaitingBoxes()
{
    static bool retryPending = false;
    if (waitingBoxes().isEmpty())
        return;
    if (mustWait()) {
        if (!retryPending && QCoreApplication::instance()) {
            retryPending = true;
            QTimer::singleShot(RetryMs, QCoreApplication::instance(), [] {
                retryPending = false;
                showWaitingBoxes();
            });
        }
        return;
    }
    // One at a time: a box that comes while this one is up waits for it.
    const QString text = waitingBoxes().takeFirst();
    MsgBox(text, vbOKOnly | vbExclamation);
    showWaitingBoxes();
}

void report(const QString& target, const DesktopOpenResult& result)
{
    if (result.outcome == DesktopOpenResult::Opened)
        return;
    waitingBoxes() << DesktopOpenFailureText(target, result);
    showWaitingBoxes();
}

} // namespace

QString DesktopOpenerName()
{
    return Global::ShellOpenerOverride.isEmpty() ? QStringLiteral("xdg-open") : Global::ShellOpenerOverride;
}

int DesktopOpenersRunning()
{
    return OpenerWatch::running;
}

void StartDesktopOpener(const QString& target, std::function<void(const DesktopOpenResult&)> done)
{
    const QString name = DesktopOpenerName();
    const auto fail = [&done, &name](DesktopOpenResult::Outcome outcome, int code) {
        if (done)
            done({outcome, code, name});
    };
    const QString program = name.contains(u'/') ? name : QStandardPaths::findExecutable(name);
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return fail(DesktopOpenResult::NoOpener, ENOENT);

    // An existing file or folder goes by its absolute path, as the bytes of
    // its name on disk (a name copied from Windows may not be UTF-8).
    QByteArray argument;
    if (!target.isEmpty() && KindOf(target) != DiskKind::Missing)
        argument = DiskPath(QDir::cleanPath(QDir::current().absoluteFilePath(target)));
    else
        argument = QFile::encodeName(target);
    // Everything the child needs is made before the fork.
    const QByteArray programBytes = QFile::encodeName(program);
    QByteArray nameBytes = QFile::encodeName(QFileInfo(program).fileName());
    char* const argv[] = {nameBytes.data(), argument.data(), nullptr};

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return fail(DesktopOpenResult::NotStarted, errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe after a fork of a threaded process. A
        // session of its own: the opener and what it starts outlive this
        // program, whatever ends it.
        ::setsid();
        // The program the opener starts gets none of this program's files
        // (the instrument link, data files), only the report pipe until the
        // opener runs.
        const int reportFd = fds[1];
        if (reportFd > 3)
            ::close_range(3, unsigned(reportFd) - 1, 0);
        ::close_range(unsigned(reportFd) + 1, ~0U, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null > 0) {
            ::dup2(null, 0);
            ::close(null);
        }
        ::execv(programBytes.constData(), argv);
        const int error = errno;
        (void)!::write(reportFd, &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return fail(DesktopOpenResult::NotStarted, forkError);
    }
    // The pipe ends as soon as the opener runs, or brings why it could not.
    int execError = 0;
    ssize_t n;
    do
        n = ::read(fds[0], &execError, sizeof execError);
    while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    if (n == ssize_t(sizeof execError)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return fail(execError == ENOENT ? DesktopOpenResult::NoOpener : DesktopOpenResult::NotStarted, execError);
    }
    new OpenerWatch(pid, name, std::move(done));
}

QString DesktopOpenFailureText(const QString& target, const DesktopOpenResult& result)
{
    const QString opener = result.opener.isEmpty() ? DesktopOpenerName() : result.opener;
    QString why;
    switch (result.outcome) {
    case DesktopOpenResult::Opened:
        return QString();
    case DesktopOpenResult::NoOpener:
        why = Text(UiOpenNoOpener) + u' ' + opener;
        break;
    case DesktopOpenResult::NotStarted:
        why = Text(UiOpenNotStarted) + u' ' + opener;
        if (result.code)
            why += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(result.code)) + u')';
        break;
    case DesktopOpenResult::Failed:
        why = Text(UiOpenExitStatus) + u' ' + QString::number(result.code) + QStringLiteral(" (") + opener + u')';
        // The meanings the opener gives its statuses.
        if (result.code == 2)
            why += u'\n' + Text(UiOpenMissingTarget);
        else if (result.code == 3)
            why += u'\n' + Text(UiOpenNoProgram);
        else if (result.code == 4)
            why += u'\n' + Text(UiOpenActionFailed);
        break;
    case DesktopOpenResult::Killed:
        why = Text(UiOpenStopped) + u' ' + QString::number(result.code) + QStringLiteral(" (") + opener + u')';
        break;
    }
    return Text(UiOpenFailed) + QStringLiteral("\n\n") + target + QStringLiteral("\n\n") + why;
}

bool ShellOpen(const QString& target)
{
    if (Global::ShellOpenOverride) {
        Global::ShellOpenOverride(target);
        return true;
    }
    // The opener that cannot be started answers before StartDesktopOpener
    // returns; one that runs answers later.
    auto starting = std::make_shared<bool>(true);
    auto notStarted = std::make_shared<bool>(false);
    StartDesktopOpener(target, [target, starting, notStarted](const DesktopOpenResult& r) {
        if (*starting && r.outcome != DesktopOpenResult::Opened)
            *notStarted = true;
        report(target, r);
    });
    *starting = false;
    return !*notStarted;
}
