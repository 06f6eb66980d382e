#include "platform/TemporaryNames.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>

#include <unistd.h>

namespace {

constexpr char kMark[] = ".heliodex~";
constexpr qsizetype kMarkSize = sizeof kMark - 1;
constexpr char kDeleted[] = "deleted~";
// The longest name the usual file systems hold, in bytes.
constexpr qsizetype kNameMax = 255;
// The largest process id the system gives.
constexpr qint64 kPidMax = 4194304;

// The temporary files of this process's writes that are under way.
struct Running {
    QMutex lock;
    QSet<QByteArray> names;
};

Running& running()
{
    static Running r;
    return r;
}

std::atomic<unsigned> counter{0};

bool isBase36(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// The value of the base-36 field [from, to) of at most `digits` digits; -1
// when it is none.
qint64 base36(const QByteArray& name, qsizetype from, qsizetype to, qsizetype digits)
{
    if (to <= from || to - from > digits)
        return -1;
    qint64 value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char c = name.at(i);
        if (!isBase36(c))
            return -1;
        value = value * 36 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

// Where a process's program file lies, without the mark a replaced file
// gets; empty when it cannot be told.
QByteArray programFileOf(const QByteArray& process)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/" + process + "/exe").constData(), buffer, sizeof buffer);
    if (n <= 0)
        return QByteArray();
    QByteArray file(buffer, n);
    if (file.endsWith(" (deleted)"))
        file.chop(10);
    return file;
}

// True when the process `pid` (not this one) may be this program, writing
// still. A process that cannot be looked at is taken to be one.
bool programMayRun(qint64 pid)
{
    if (pid <= 0 || pid > kPidMax || pid == qint64(::getpid()))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    static const QByteArray own = programFileOf("self");
    if (own.isEmpty())
        return true;
    const QByteArray other = programFileOf(QByteArray::number(pid));
    if (other.isEmpty())
        return errno != ENOENT; // ENOENT: ended (a process not yet waited for)
    return other == own;
}

// ".heliodex~<pid>~<counter>~<name>": the process id, or -1; `rest` gets
// where <name> begins.
qint64 markedWriter(const QByteArray& name, qsizetype* rest = nullptr)
{
    if (!name.startsWith(kMark))
        return -1;
    const qsizetype pidEnd = name.indexOf('~', kMarkSize);
    const qsizetype counterEnd = pidEnd < 0 ? -1 : name.indexOf('~', pidEnd + 1);
    if (counterEnd < 0 || base36(name, pidEnd + 1, counterEnd, 13) < 0)
        return -1;
    if (rest)
        *rest = counterEnd + 1;
    return base36(name, kMarkSize, pidEnd, 13);
}

// The head of a new name of this process: ".heliodex~<pid>~<counter>~".
QByteArray newHead()
{
    return kMark + QByteArray::number(qint64(::getpid()), 36) + '~' +
           QByteArray::number(counter.fetch_add(1), 36) + '~';
}

} // namespace

TemporaryName::TemporaryName(const QByteArray& target) : leaf(target)
{
    next();
}

TemporaryName::~TemporaryName()
{
    hold(false);
}

void TemporaryName::next()
{
    hold(false);
    const QByteArray head = newHead();
    current = head + leaf.left(kNameMax - head.size());
    hold(true);
}

void TemporaryName::hold(bool held)
{
    if (current.isEmpty())
        return;
    Running& r = running();
    const QMutexLocker locker(&r.lock);
    if (held)
        r.names.insert(current);
    else
        r.names.remove(current);
}

TemporaryState TemporaryStateOf(const QByteArray& name)
{
    if (const qint64 pid = markedWriter(name); pid >= 0) {
        if (pid == qint64(::getpid())) {
            Running& r = running();
            const QMutexLocker locker(&r.lock);
            return r.names.contains(name) ? TemporaryState::Running : TemporaryState::LeftOver;
        }
        return programMayRun(pid) ? TemporaryState::Running : TemporaryState::LeftOver;
    }
    return TemporaryState::None;
}

QString DeletedFolderName(const QString& name)
{
    const QString head = QString::fromLatin1(newHead() + kDeleted);
    // Cut by whole characters: the name stays text in either spelling, and
    // code page 932 never takes more bytes than UTF-8.
    QString kept = name;
    while (!kept.isEmpty() && (head + kept).toUtf8().size() > kNameMax)
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() && kept.at(kept.size() - 2).isHighSurrogate()
                      ? 2
                      : 1);
    return head + kept;
}

TemporaryState DeletedFolderStateOf(const QByteArray& name)
{
    qsizetype rest = 0;
    const qint64 pid = markedWriter(name, &rest);
    if (pid < 0 || name.mid(rest, sizeof kDeleted - 1) != kDeleted)
        return TemporaryState::None;
    // A deletion of this process runs to its end within the command that
    // began it, so one of its own still here is left over too.
    return programMayRun(pid) ? TemporaryState::Running : TemporaryState::LeftOver;
}
