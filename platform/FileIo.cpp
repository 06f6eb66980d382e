#include "platform/FileIo.h"

#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/DiskBytes.h"
#include "platform/PathText.h"
#include "platform/TemporaryNames.h"
#include "platform/TextOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// ---- The test seam ---------------------------------------------------------

namespace {

struct FaultState {
    int failAt = 0;
    int killAt = 0;
    bool dying = false; // the write under way ends the process half-way
    int taken = 0;
    bool logging = false;
    QList<FileIoFaults::StepRecord> log;
};

FaultState& faults()
{
    static FaultState state;
    return state;
}

// The process ends at once, as a kill ends it: nothing is cleaned up.
[[noreturn]] void endAsKilled()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(128 + SIGKILL);
}

// Takes the next step of the write path; true when it is to fail. The step
// the seam is to kill at ends the process before it is taken, a write
// half-way through (diesHalfWay).
bool stepFails(FileIoFaults::Step step, const QString& path, const QString& other = QString())
{
    FaultState& s = faults();
    ++s.taken;
    if (s.killAt != 0 && s.taken == s.killAt) {
        if (step != FileIoFaults::Step::Write)
            endAsKilled();
        s.dying = true;
        return true;
    }
    const bool fail = s.failAt != 0 && s.taken == s.failAt;
    if (s.logging)
        s.log.append({step, path, other, QByteArray(), fail});
    return fail;
}

// The last step taken failed after all (the system refused it), or, for a
// rename of written bytes, went through with `bytes`.
void noteLastStep(bool failed, const QByteArray& bytes = QByteArray())
{
    FaultState& s = faults();
    if (!s.logging || s.log.isEmpty())
        return;
    s.log.last().failed = s.log.last().failed || failed;
    if (!failed)
        s.log.last().bytes = bytes;
}

// After the part of a write that a killed process gets done.
void diesHalfWay()
{
    if (faults().dying)
        endAsKilled();
}

} // namespace

void FileIoFaults::FailAt(int n)
{
    FaultState& s = faults();
    s.failAt = n;
    s.killAt = 0;
    s.dying = false;
    s.taken = 0;
    s.logging = true;
    s.log.clear();
}

void FileIoFaults::KillAt(int n)
{
    FailAt(0);
    faults().killAt = n;
}

int FileIoFaults::StepsTaken()
{
    return faults().taken;
}

const QList<FileIoFaults::StepRecord>& FileIoFaults::Steps()
{
    return faults().log;
}

void FileIoFaults::Reset()
{
    FailAt(0);
    faults().logging = false;
    faults().log.clear();
}

QString FileIoFaults::StepName(Step step)
{
    switch (step) {
    case Step::Write: return QStringLiteral("write");
    case Step::Flush: return QStringLiteral("flush");
    case Step::Rename: return QStringLiteral("rename");
    case Step::Folder: return QStringLiteral("folder");
    case Step::Move: return QStringLiteral("move");
    case Step::Remove: return QStringLiteral("remove");
    }
    return QString();
}

// ---- Reading ---------------------------------------------------------------

namespace {

QByteArray nativePath(const QString& path)
{
    return DiskPath(path);
}

// The folder part of a path on disk ("." for a bare name).
QByteArray folderOf(const QByteArray& raw)
{
    const qsizetype slash = raw.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return raw.left(slash);
}

FileStamp stampOfStatus(const struct stat& st)
{
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}

bool statRaw(const QByteArray& raw, struct stat& st, bool follow = true)
{
    return (follow ? ::stat(raw.constData(), &st) : ::lstat(raw.constData(), &st)) == 0;
}

bool isFolderRaw(const QByteArray& raw)
{
    struct stat st;
    return statRaw(raw, st) && S_ISDIR(st.st_mode);
}

// The classic number of a file that cannot be opened for reading.
int readFailure(const QByteArray& raw)
{
    struct stat st;
    if (!statRaw(raw, st)) {
        // A folder on the way that may not be entered hides the file: that
        // is no missing file.
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR)
            return FileErrorNumber(err);
        return isFolderRaw(folderOf(raw)) ? 53 : 76;
    }
    // A folder, a pipe, a device: no file to read.
    if (!S_ISREG(st.st_mode))
        return 75;
    return 70;
}

// Opens the file `path` for reading: the descriptor, or -1 with the
// classic number in `failure`.
int openForReading(const QString& path, int& failure, qint64* size = nullptr)
{
    struct stat st {};
    const int fd = TryDiskPathAt(
        AT_FDCWD, path, [&st](const QByteArray& raw) { return OpenPlainFileAt(AT_FDCWD, raw, &st); });
    if (fd >= 0) {
        if (size)
            *size = qint64(st.st_size);
        return fd;
    }
    failure = readFailure(nativePath(path));
    return -1;
}

// Every byte of an open file (`size` expected); nullopt when a read
// fails. Closes `fd`.
std::optional<QByteArray> readAllAndClose(int fd, qint64 size)
{
    QByteArray bytes;
    const PlainFileRead read = ReadWholePlainFile(fd, size, std::numeric_limits<qint64>::max(), bytes);
    ::close(fd);
    if (read != PlainFileRead::Read)
        return std::nullopt;
    return bytes;
}

} // namespace

QByteArray ReadWholeFileOrThrow(const QString& path)
{
    int failure = 0;
    qint64 size = 0;
    const int fd = openForReading(path, failure, &size);
    if (fd < 0)
        throw AppError(failure);
    std::optional<QByteArray> data = readAllAndClose(fd, size);
    if (!data)
        throw AppError(57);
    return *std::move(data);
}

std::optional<QByteArray> ReadFileBytes(const QString& path)
{
    int failure = 0;
    qint64 size = 0;
    const int fd = openForReading(path, failure, &size);
    if (fd < 0)
        return std::nullopt;
    return readAllAndClose(fd, size);
}

int ReadFailureNumber(const QString& path)
{
    return readFailure(nativePath(path));
}

AppError GoneFileError(const QString& path)
{
    return FileError(ReadFailureNumber(path), path);
}

int FolderReadFailure(const QString& path)
{
    const QByteArray raw = nativePath(path);
    struct stat st;
    if (path.isEmpty())
        return 76;
    if (!statRaw(raw, st)) {
        const int err = errno;
        return err == ENOENT || err == ENOTDIR ? 76 : FileErrorNumber(err);
    }
    if (!S_ISDIR(st.st_mode))
        return 75;
    if (::faccessat(AT_FDCWD, raw.constData(), R_OK | X_OK, AT_EACCESS) != 0)
        return FileErrorNumber(errno);
    return 0;
}

QByteArray ReadFileOrThrow(const QString& path)
{
    int failure = 0;
    qint64 size = 0;
    const int fd = openForReading(path, failure, &size);
    if (fd < 0)
        throw FileError(failure, path);
    std::optional<QByteArray> data = readAllAndClose(fd, size);
    if (!data)
        throw FileError(57, path);
    return *std::move(data);
}

// ---- Writing ---------------------------------------------------------------

namespace {

// Why a file could not be created in its folder or renamed over its old
// self, from the state of both looked at afterwards (0 when they show no
// reason).
int probeWriteFailure(const QByteArray& raw)
{
    const QByteArray folder = folderOf(raw);
    struct stat st;
    if (!statRaw(folder, st))
        return ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    const bool there = statRaw(raw, st);
    if (there && S_ISDIR(st.st_mode))
        return EISDIR;
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errno;
    if (there && !(st.st_mode & S_IWUSR))
        return EACCES;
    return 0;
}

// Hands `size` bytes to the file: the system's error code, 0 when taken.
int put(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

// Fills an open temporary file: the system's error code, 0 when done. With
// `halfWay` it stops part of the way through, as a disk filling up would.
using Body = std::function<int(int fd, bool halfWay)>;
// Runs on the filled and flushed temporary file before it is renamed.
using Finish = std::function<int(int fd)>;

// Renames without ever replacing what is at the new name: -1 with EEXIST
// when anything is there. Where the file system cannot refuse by itself,
// the new name is looked at just before.
int renameNoReplace(int fromDir, const QByteArray& from, int toDir, const QByteArray& to)
{
    if (::renameat2(fromDir, from.constData(), toDir, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    struct stat st;
    if (::fstatat(toDir, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromDir, from.constData(), toDir, to.constData());
}

// The real place of `raw`, or of the nearest folder on its way that
// exists; empty when not even the root can be resolved.
QByteArray realPlace(QByteArray raw)
{
    for (;;) {
        if (char* real = ::realpath(raw.constData(), nullptr)) {
            QByteArray bytes(real);
            ::free(real);
            return bytes;
        }
        const QByteArray up = folderOf(raw);
        if (up == raw)
            return QByteArray();
        raw = up;
    }
}

bool inside(const QByteArray& place, const QByteArray& folder)
{
    return place == folder || folder == "/" || place.startsWith(folder + '/');
}

// The real place that a change of `path` must stay inside: that of the
// working folder (a folder directly in the data folder) the path lies in,
// or of the data folder for a path directly in it. A working folder may
// itself be a link, as when the user keeps it on another disk; nothing
// below it is reached through a link that leads out of it. Nullopt for
// every path not below the data folder (and while there is none), and
// when not even the data folder's place can be told.
std::optional<QByteArray> dataFolderBoundary(const QString& path)
{
    if (Global::DataFolder.isEmpty() || path.isEmpty())
        return std::nullopt;
    const QString root = AbsolutePath(Global::DataFolder);
    const QString full = AbsolutePath(path);
    if (root == u"/" || !full.startsWith(root + u'/'))
        return std::nullopt;
    const QString below = full.mid(root.size() + 1);
    const qsizetype slash = below.indexOf(u'/');
    QByteArray boundary = realPlace(nativePath(root));
    if (slash > 0) {
        const QByteArray working = nativePath(root + u'/' + below.left(slash));
        struct stat st;
        if (::stat(working.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            boundary = realPlace(working);
    }
    if (boundary.isEmpty())
        return std::nullopt;
    return boundary;
}

// A change below the data folder stays inside it. The path names, as
// text, an entry below the data folder; `rawPlace` is where the change
// happens on disk (the folder a file is written, made, renamed or removed
// in, or a folder about to be written into). A linked customer, history,
// maker or picture folder or data file is not written through. EACCES when
// the change would land outside, 0 otherwise (also for every path not
// below the data folder, and while there is no data folder).
int outsideDataFolder(const QString& path, const QByteArray& rawPlace)
{
    const std::optional<QByteArray> boundary = dataFolderBoundary(path);
    if (!boundary)
        return 0;
    return inside(realPlace(rawPlace), *boundary) ? 0 : EACCES;
}

// The file a write replaces: a link is written through to the file it
// leads to, as an editor saves through it.
QByteArray writeTarget(const QString& path)
{
    QByteArray raw = nativePath(path);
    struct stat st;
    if (statRaw(raw, st, false) && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(raw.constData(), nullptr)) {
            raw = QByteArray(real);
            ::free(real);
        }
    }
    return raw;
}

// A new temporary file beside the target, in the open folder `dirFd`,
// named by `name`: its descriptor, or -1 with errno set.
int makeTemporary(int dirFd, TemporaryName& name, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt, name.next()) {
        const int fd = ::openat(dirFd, name.name().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The write path: a temporary file beside `path` gets its content from
// `body`, is flushed to the disk and renamed over `path`. Returns the
// system's error code of the step that failed (the temporary file is then
// removed and any old file is untouched), 0 when the file was replaced.
// `logged` and `source` only describe the write in the seam's log. With
// `newFile`, nothing is replaced: an entry of that name, there before or
// made meanwhile, fails the write with EEXIST.
int writeWhole(const QString& path, const Body& body, const Finish& beforeCommit, const QByteArray& logged,
               const QString& source, bool newFile = false)
{
    using FileIoFaults::Step;
    const QByteArray raw = newFile ? nativePath(path) : writeTarget(path);
    const QByteArray folder = folderOf(raw);
    const QByteArray leaf = raw.mid(raw.lastIndexOf('/') + 1);
    if (const int err = outsideDataFolder(path, folder))
        return err;
    struct stat old {};
    if (newFile && statRaw(raw, old, false))
        return EEXIST;
    const bool replacing = !newFile && statRaw(raw, old);
    if (replacing && S_ISDIR(old.st_mode))
        return EISDIR;
    // A file that may not be written is not replaced either.
    if (replacing && ::access(raw.constData(), W_OK) != 0)
        return errno == ENOENT ? EACCES : errno;
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        const int err = errno;
        const int probed = probeWriteFailure(raw);
        return probed != 0 ? probed : (err != 0 ? err : EIO);
    }
    // Held as running until the write ends, so that no listing meanwhile
    // takes it for the left-over of a killed write.
    TemporaryName name(leaf);
    const QByteArray& temporary = name.name();
    const int fd = makeTemporary(dirFd, name, replacing ? 0600 : 0666);
    if (fd < 0) {
        const int err = errno;
        ::close(dirFd);
        const int probed = probeWriteFailure(raw);
        return probed != 0 ? probed : (err != 0 ? err : EIO);
    }
    const auto drop = [&](int err) {
        ::close(fd);
        ::unlinkat(dirFd, temporary.constData(), 0);
        ::close(dirFd);
        return err;
    };
    if (stepFails(Step::Write, path)) {
        body(fd, true);
        diesHalfWay();
        return drop(ENOSPC);
    }
    if (const int err = body(fd, false)) {
        noteLastStep(true);
        return drop(err);
    }
    // The bytes reach the disk before the name changes: a full disk on a
    // file system that allocates late shows here.
    if (stepFails(Step::Flush, path))
        return drop(ENOSPC);
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        const int err = errno;
        noteLastStep(true);
        return drop(err);
    }
    // The new file keeps the old one's mode.
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        return drop(errno);
    if (beforeCommit) {
        if (const int err = beforeCommit(fd))
            return drop(err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlinkat(dirFd, temporary.constData(), 0);
        ::close(dirFd);
        return err;
    }
    const auto dropClosed = [&](int err) {
        ::unlinkat(dirFd, temporary.constData(), 0);
        ::close(dirFd);
        return err;
    };
    if (stepFails(Step::Rename, path, source))
        return dropClosed(EIO);
    const int renamed = newFile ? renameNoReplace(dirFd, temporary, dirFd, leaf)
                                : ::renameat(dirFd, temporary.constData(), dirFd, leaf.constData());
    if (renamed != 0) {
        const int err = errno;
        noteLastStep(true);
        dropClosed(err);
        if (err == EEXIST)
            return err;
        const int probed = probeWriteFailure(raw);
        return probed != 0 ? probed : (err != 0 ? err : EIO);
    }
    ::close(dirFd);
    noteLastStep(false, logged);
    return 0;
}

int writeBytes(const QString& path, const QByteArray& bytes, const Finish& beforeCommit = Finish())
{
    return writeWhole(
        path,
        [&](int fd, bool halfWay) {
            return put(fd, bytes.constData(), halfWay ? bytes.size() / 2 : bytes.size());
        },
        beforeCommit, bytes, QString());
}

} // namespace

bool LeftOversRemovableIn(const QString& folder, int dirFd)
{
    const std::optional<QByteArray> boundary = dataFolderBoundary(folder);
    if (!boundary || dirFd < 0)
        return false;
    // Where the open folder itself lies: the folder listed, whatever its
    // path's text says.
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(dirFd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    return n > 0 && size_t(n) < sizeof buffer && inside(QByteArray(buffer, n), *boundary);
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    return writeBytes(path, bytes) == 0;
}

namespace {

// The error of a failed write of `path`: a missing folder is named itself.
AppError writeError(int err, const QString& path)
{
    if (err == ENOENT || err == ENOTDIR)
        return FileSystemError(err, QFileInfo(path).absolutePath());
    return FileSystemError(err, path);
}

// Opens `source` for a copy: its descriptor and status, or the classic
// error naming it.
int openSource(const QString& source, struct stat& st)
{
    const QByteArray from = nativePath(source);
    const int in = OpenPlainFileAt(AT_FDCWD, from, &st);
    if (in < 0) {
        const int err = errno;
        throw err == ENOENT ? FileError(readFailure(from), source) : FileSystemError(err, source);
    }
    return in;
}

// Copies what is left of `in`, a plain file whose status gave `size`
// bytes, into `out` (halfWay: one buffer, then a full disk). `readFailed`
// tells a failure of the source from one of the copy.
int copyBytes(int in, qint64 size, int out, bool halfWay, bool& readFailed)
{
    char buf[64 * 1024];
    qint64 have = 0;
    for (bool first = true;; first = false) {
        if (halfWay && !first)
            return ENOSPC;
        const qint64 n = ReadPlainFile(in, buf, qint64(sizeof buf));
        if (n < 0) {
            readFailed = true;
            return errno;
        }
        if (n == 0)
            return 0;
        have += n;
        if (const int e = put(out, buf, n))
            return e;
        if (!halfWay && PlainFileEnded(n, qint64(sizeof buf), have, size))
            return 0;
    }
}

// As the shell's copy does: the copy keeps the time the source was last
// written, and its mode.
int keepTimeAndMode(int fd, const struct stat& st)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(fd, times) != 0 || ::fchmod(fd, st.st_mode & 07777) != 0)
        return errno;
    return 0;
}

} // namespace

void WriteFileOrThrow(const QString& path, const QByteArray& bytes)
{
    if (const int err = writeBytes(path, bytes))
        throw writeError(err, path);
}

void WriteFileOrThrow(const QString& path, const QByteArray& bytes, FileStamp& written)
{
    const int err = writeBytes(path, bytes, [&](int fd) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return errno;
        written = stampOfStatus(st);
        return 0;
    });
    if (err != 0)
        throw writeError(err, path);
}

void WriteNewFileOrThrow(const QString& path, const QByteArray& bytes)
{
    const int err = writeWhole(
        path,
        [&](int fd, bool halfWay) { return put(fd, bytes.constData(), halfWay ? bytes.size() / 2 : bytes.size()); },
        Finish(), bytes, QString(), true);
    if (err == EEXIST)
        throw FileError(58, path);
    if (err != 0)
        throw writeError(err, path);
}

void CopyFileOrThrow(const QString& source, const QString& target)
{
    struct stat st {};
    const int in = openSource(source, st);
    bool readFailed = false;
    const int err = writeWhole(
        target, [&](int out, bool halfWay) { return copyBytes(in, qint64(st.st_size), out, halfWay, readFailed); },
        [&](int fd) { return keepTimeAndMode(fd, st); }, QByteArray(), source);
    ::close(in);
    if (err != 0)
        throw readFailed ? FileSystemError(err, source) : writeError(err, target);
}

namespace {

// A descriptor closed on every way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

int openFolderAt(int dirFd, const QByteArray& name)
{
    return ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A plain copy of a tree, folder by open folder and name by name on disk,
// so that each step costs what the system's own copy costs.
struct PlainTree {
    const std::function<void(const AppError&)>& failed;
    const std::function<void()>& each;
    TreeCopy counts;

    // The entries below an open folder.
    int countBelow(int dirFd)
    {
        int n = 0;
        for (const DiskEntry& e : ListFolderAt(dirFd, QString(), false, LeftOvers::Keep).entries) {
            ++n;
            if (!e.link && e.kind == DiskKind::Folder) {
                const Fd sub(openFolderAt(dirFd, DiskBytesAccess::bytes(e.exact)));
                if (sub.fd >= 0)
                    n += countBelow(sub.fd);
            }
        }
        return n;
    }

    void file(int fromDir, int toDir, const DiskEntry& e, const QString& fromPath, const QString& toPath)
    {
        using FileIoFaults::Step;
        struct stat st {};
        const Fd in(OpenPlainFileAt(fromDir, DiskBytesAccess::bytes(e.exact), &st));
        if (in.fd < 0)
            throw FileSystemError(errno, fromPath);
        const QByteArray& raw = DiskBytesAccess::bytes(e.exact);
        Fd out(::openat(toDir, raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (out.fd < 0)
            throw writeError(errno, toPath);
        bool readFailed = false;
        int err = 0;
        if (stepFails(Step::Write, toPath, fromPath)) {
            copyBytes(in.fd, qint64(st.st_size), out.fd, true, readFailed);
            diesHalfWay();
            readFailed = false;
            err = ENOSPC;
        } else if ((err = copyBytes(in.fd, qint64(st.st_size), out.fd, false, readFailed)) != 0) {
            noteLastStep(true);
        } else {
            err = keepTimeAndMode(out.fd, st);
        }
        const int closed = ::close(out.fd);
        out.fd = -1;
        if (closed != 0 && err == 0)
            err = errno;
        if (err != 0) {
            // No part of a file is left in the set.
            ::unlinkat(toDir, raw.constData(), 0);
            throw readFailed ? FileSystemError(err, fromPath) : writeError(err, toPath);
        }
    }

    void folder(int fromDir, int toDir, const QString& fromPath, const QString& toPath, const QString& relative)
    {
        // The temporary files of writes are not part of the tree: a backup
        // never holds one. They are left where they are (the source may be
        // a folder of the user's own).
        for (const DiskEntry& e : ListFolderAt(fromDir, fromPath, false, LeftOvers::Keep).entries) {
            ++counts.entries;
            const QByteArray& raw = DiskBytesAccess::bytes(e.exact);
            const QString below = relative.isEmpty() ? e.name : relative + u'/' + e.name;
            // A link is not followed (it may lead anywhere, or loop), nor is
            // anything that is neither file nor folder copied: each is
            // counted as not copied, by its name.
            if (e.link || (e.kind != DiskKind::File && e.kind != DiskKind::Folder)) {
                counts.passedOver << below;
                continue;
            }
            const QString from = fromPath + u'/' + ExactText(raw);
            const QString to = toPath + u'/' + ExactText(raw);
            if (e.kind == DiskKind::File) {
                try {
                    file(fromDir, toDir, e, from, to);
                    ++counts.copied;
                } catch (const AppError& error) {
                    failed(error);
                }
                if (each)
                    each();
                continue;
            }
            const Fd source(openFolderAt(fromDir, raw));
            int err = source.fd < 0 ? errno : 0;
            if (err == 0 && stepFails(FileIoFaults::Step::Folder, to))
                err = EIO;
            else if (err == 0 && ::mkdirat(toDir, raw.constData(), 0777) != 0) {
                err = errno;
                noteLastStep(true);
            }
            const Fd target(err == 0 ? openFolderAt(toDir, raw) : -1);
            if (err == 0 && target.fd < 0)
                err = errno;
            if (err != 0) {
                failed(source.fd < 0 ? FileSystemError(err, from) : FileSystemError(err, to));
                if (source.fd >= 0)
                    counts.entries += countBelow(source.fd);
                continue;
            }
            ++counts.copied;
            folder(source.fd, target.fd, from, to, below);
        }
    }
};

} // namespace

TreeCopy CopyTreePlainly(const QString& source, const QString& destination,
                         const std::function<void(const AppError&)>& failed, const std::function<void()>& each)
{
    PlainTree copy{failed, each, {}};
    const Fd from(::open(nativePath(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (from.fd < 0) {
        failed(FileSystemError(errno, source));
        return copy.counts;
    }
    try {
        MakeFolderOrThrow(destination);
    } catch (const AppError& error) {
        failed(error);
        copy.counts.entries = copy.countBelow(from.fd);
        return copy.counts;
    }
    const QByteArray rawDestination = nativePath(destination);
    const int outside = outsideDataFolder(destination, rawDestination);
    const Fd to(outside ? -1 : ::open(rawDestination.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (outside)
        errno = outside;
    if (to.fd < 0) {
        failed(FileSystemError(errno, destination));
        copy.counts.entries = copy.countBelow(from.fd);
        return copy.counts;
    }
    copy.folder(from.fd, to.fd, source, destination, QString());
    return copy.counts;
}

void SyncFileSystemOrThrow(const QString& folder)
{
    const QByteArray raw = nativePath(folder);
    if (stepFails(FileIoFaults::Step::Flush, folder))
        throw FileSystemError(EIO, folder);
    const int fd = ::open(raw.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError(errno, folder);
    if (::syncfs(fd) != 0) {
        const int err = errno;
        ::close(fd);
        noteLastStep(true);
        throw FileSystemError(err, folder);
    }
    ::close(fd);
}

// ---- Folders and renames ---------------------------------------------------

void MakeFolderOrThrow(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        throw FileError(52, path);
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The folders to make, the outermost last.
    QStringList missing;
    QString at = full;
    for (;;) {
        const DiskKind kind = KindOf(at);
        if (kind != DiskKind::Missing) {
            if (kind != DiskKind::Folder)
                throw FileSystemError(at == full ? EEXIST : ENOTDIR, at);
            break;
        }
        missing.append(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    if (!missing.isEmpty() && outsideDataFolder(full, folderOf(nativePath(missing.last()))))
        throw FileError(70, full);
    for (qsizetype i = missing.size() - 1; i >= 0; --i) {
        const QString& folder = missing.at(i);
        if (stepFails(FileIoFaults::Step::Folder, folder))
            throw FileSystemError(EIO, folder);
        if (::mkdir(nativePath(folder).constData(), 0777) != 0) {
            const int err = errno;
            if (err == EEXIST && KindOf(folder) == DiskKind::Folder)
                continue;
            noteLastStep(true);
            throw FileSystemError(err, folder);
        }
    }
}

bool MakeFolderPath(const QString& path)
{
    try {
        MakeFolderOrThrow(path);
    } catch (const AppError&) {
        return false;
    }
    return true;
}

namespace {

// The leaf of a path on disk.
QByteArray leafOf(const QByteArray& raw)
{
    return raw.mid(raw.lastIndexOf('/') + 1);
}

// The bytes of the new name of a renamed entry: in code page 932 when the
// entry's own name is in it and that code page holds the new name.
QByteArray keptSpelling(const QByteArray& source, const QByteArray& target, const QString& to)
{
    if (!IsAnsiName(leafOf(source)))
        return target;
    const QString name = to.mid(to.lastIndexOf(u'/') + 1);
    const QByteArray ansi = AnsiCodec::encode(name);
    if (name.isEmpty() || AnsiCodec::decode(ansi) != name || ShownName(ansi) != name)
        return target;
    return folderOf(target) + '/' + ansi;
}

} // namespace

void RenameOrThrow(const QString& from, const QString& to)
{
    const QByteArray source = nativePath(from);
    QByteArray target = nativePath(to);
    struct stat st;
    // Whatever stands at the new name, in either spelling, stays.
    if (statRaw(target, st, false))
        throw FileError(58, to);
    target = keptSpelling(source, target, to);
    if (statRaw(target, st, false))
        throw FileError(58, to);
    if (outsideDataFolder(from, folderOf(source)))
        throw FileError(70, from);
    if (outsideDataFolder(to, folderOf(target)))
        throw FileError(70, to);
    if (stepFails(FileIoFaults::Step::Move, from, to))
        throw FileSystemError(EIO, from);
    if (renameNoReplace(AT_FDCWD, source, AT_FDCWD, target) != 0) {
        const int err = errno;
        noteLastStep(true);
        if (err == EEXIST)
            throw FileError(58, to);
        if (err == ENOENT) {
            if (!statRaw(source, st, false) && isFolderRaw(folderOf(source)))
                throw FileError(53, from);
            if (!isFolderRaw(folderOf(target)))
                throw FileError(76, QFileInfo(to).absolutePath());
        }
        throw FileSystemError(err, from);
    }
}

void RemoveFileOrThrow(const QString& path)
{
    const QByteArray raw = nativePath(path);
    struct stat st;
    if (!statRaw(raw, st, false))
        throw FileError(isFolderRaw(folderOf(raw)) ? 53 : 76, path);
    if (S_ISDIR(st.st_mode))
        throw FileError(75, path);
    if (outsideDataFolder(path, folderOf(raw)))
        throw FileError(70, path);
    if (stepFails(FileIoFaults::Step::Remove, path))
        throw FileSystemError(EIO, path);
    if (::unlink(raw.constData()) != 0) {
        const int err = errno;
        noteLastStep(true);
        throw FileSystemError(err, path);
    }
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(nativePath(a).constData(), &sa) != 0 || ::stat(nativePath(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool RemoveEmptyFolder(const QString& path)
{
    const QByteArray raw = nativePath(path);
    return outsideDataFolder(path, folderOf(raw)) == 0 && ::rmdir(raw.constData()) == 0;
}

namespace {

bool shownLess(const DiskEntry& a, const DiskEntry& b)
{
    return ListedBefore(a.name, b.name);
}

// The entries of an open folder in the order a user sees them.
QList<DiskEntry> sortedAt(int dirFd, const QString& shown)
{
    QList<DiskEntry> entries = ListFolderAt(dirFd, shown, false).entries;
    std::sort(entries.begin(), entries.end(), shownLess);
    return entries;
}

// How removeBelow goes: it only looks whether anything would stop it, or
// removes with each entry a step of the test seam, or removes quietly (the
// clean-up of a listing).
enum class Removal { Check, Counted, Quiet };

// Removes everything in the open folder `dirFd` (named `shown`), or with
// Removal::Check finds the first entry that would stop that: a file the
// owner may not write, which is never forced, or a folder whose entries may
// not be removed (70 naming it).
void removeBelow(int dirFd, const QString& shown, Removal how)
{
    const QList<DiskEntry> entries = sortedAt(dirFd, shown);
    if (how == Removal::Check && !entries.isEmpty() && ::faccessat(dirFd, ".", W_OK | X_OK, 0) != 0)
        throw FileError(70, shown);
    const auto remove = [&](const QByteArray& raw, const QString& p, int flags) {
        if (how == Removal::Check)
            return;
        if (how == Removal::Counted && stepFails(FileIoFaults::Step::Remove, p))
            throw FileSystemError(EIO, p);
        if (::unlinkat(dirFd, raw.constData(), flags) != 0)
            throw FileSystemError(errno, p);
    };
    for (const DiskEntry& e : entries) {
        const QByteArray& raw = DiskBytesAccess::bytes(e.exact);
        const QString p = shown + u'/' + e.name;
        if (!e.link && e.kind == DiskKind::Folder) {
            const Fd sub(::openat(dirFd, raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.fd < 0)
                throw FileSystemError(errno, p);
            removeBelow(sub.fd, p, how);
            remove(raw, p, AT_REMOVEDIR);
            continue;
        }
        // A link goes as a link; a file the owner may not write is not
        // forced (the read-only flag).
        struct stat st;
        if (!e.link && ::fstatat(dirFd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !(st.st_mode & S_IWUSR))
            throw FileError(70, p);
        remove(raw, p, 0);
    }
}

} // namespace

bool RemoveLeftOverFolderAt(int dirFd, const QByteArray& name, const QString& shown)
{
    try {
        const Fd folder(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.fd < 0)
            return false;
        removeBelow(folder.fd, shown, Removal::Quiet);
        return ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0;
    } catch (const AppError&) {
        // What cannot be removed now stays out of every list; the next
        // listing tries again.
        return false;
    }
}

namespace {

// The real folder `path` (`raw` its bytes) opened for its removal: 76 when
// no real folder is there, 70 when it lies outside the data folder.
int openFolderToRemoveOrThrow(const QString& path, const QByteArray& raw)
{
    const int fd = ::open(raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw FileError(errno == ENOTDIR || errno == ELOOP || errno == ENOENT ? 76 : FileErrorNumber(errno), path);
    if (outsideDataFolder(path, folderOf(raw))) {
        ::close(fd);
        throw FileError(70, path);
    }
    return fd;
}

} // namespace

void RemoveTreeOrThrow(const QString& path)
{
    const QByteArray raw = nativePath(path);
    const Fd folder(openFolderToRemoveOrThrow(path, raw));
    removeBelow(folder.fd, path, Removal::Counted);
    if (stepFails(FileIoFaults::Step::Remove, path))
        throw FileSystemError(EIO, path);
    if (::rmdir(raw.constData()) != 0)
        throw FileSystemError(errno, path);
}

QString SetAsideForDeletionOrThrow(const QString& path)
{
    {
        const Fd folder(openFolderToRemoveOrThrow(path, nativePath(path)));
        removeBelow(folder.fd, path, Removal::Check);
    }
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString aside = path.left(cut + 1) + DeletedFolderName(path.mid(cut + 1));
    RenameOrThrow(path, aside);
    return aside;
}

std::optional<DiskStatus> StatusOf(const QString& path, bool followLinks)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray raw = nativePath(path);
    struct stat st;
    if (!statRaw(raw, st, followLinks))
        return std::nullopt;
    DiskStatus status;
    status.kind = S_ISREG(st.st_mode) ? DiskKind::File : S_ISDIR(st.st_mode) ? DiskKind::Folder : DiskKind::Other;
    status.size = qint64(st.st_size);
    status.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                     Qt::UTC);
    status.readOnly = !(st.st_mode & S_IWUSR);
    status.device = quint64(st.st_dev);
    status.inode = quint64(st.st_ino);
    // The birth time, where the system and the file system give one; the
    // entry looked at is the one stat saw while its device and inode agree.
    struct statx sx {};
    if (::statx(AT_FDCWD, raw.constData(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME,
                &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) && sx.stx_ino == st.st_ino &&
        makedev(sx.stx_dev_major, sx.stx_dev_minor) == st.st_dev)
        status.birth = qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    return status;
}

namespace {

// The status of the plain file `path` (a link followed, or with `follow`
// false none), by one status call; false when no plain file is there.
bool plainFileStatus(const QString& path, bool follow, struct stat& st)
{
    return !path.isEmpty() &&
           TryDiskPathAt(AT_FDCWD, path,
                         [&st, follow](const QByteArray& raw) {
                             return follow ? ::stat(raw.constData(), &st) : ::lstat(raw.constData(), &st);
                         }) == 0 &&
           S_ISREG(st.st_mode);
}

} // namespace

std::optional<FileStamp> StampOf(const QString& path)
{
    struct stat st;
    if (!plainFileStatus(path, true, st))
        return std::nullopt;
    return stampOfStatus(st);
}

std::optional<FileState> FileStateOf(const QString& path)
{
    struct stat st;
    if (!plainFileStatus(path, false, st))
        return std::nullopt;
    return FileStateOfStatus(st);
}

bool CanWriteIn(const QString& folder)
{
    return !folder.isEmpty() && ::access(nativePath(folder).constData(), W_OK | X_OK) == 0;
}

QString RealPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    char* real = ::realpath(nativePath(path).constData(), nullptr);
    if (!real)
        return QString();
    const QByteArray bytes(real);
    ::free(real);
    QStringList names;
    for (const QByteArray& name : bytes.split('/'))
        if (!name.isEmpty())
            names << ShownName(name).value_or(ExactText(name));
    return u'/' + names.join(u'/');
}

bool SetCurrentFolder(const QString& folder)
{
    return !folder.isEmpty() && ::chdir(nativePath(folder).constData()) == 0;
}

namespace {

// A copy of a tree through the write path, entry by entry, each name
// taken to the destination by its bytes or, where the destination holds
// it in the other spelling, to that entry.
struct TreeWalk {
    ExistingFiles mode = ExistingFiles::Refuse;
    const CopyPassOver* passOver = nullptr;
    const std::function<void()>* each = nullptr;
    QStringList* clashes = nullptr; // set: only the clashes are looked for, nothing is written
    QStringList* twins = nullptr;   // the source's names held twice, left out

    // The name in `destination` that the source entry `e` goes to.
    static QString targetName(const FolderListing& destination, const DiskEntry& e)
    {
        const QByteArray& raw = DiskBytesAccess::bytes(e.exact);
        const DiskEntry* sameText = nullptr;
        for (const DiskEntry& d : destination.entries) {
            if (d.exact == e.exact)
                return ExactText(raw);
            if (e.shown && d.shown && d.name == e.name)
                sameText = &d;
        }
        return sameText ? ExactText(DiskBytesAccess::bytes(sameText->exact)) : ExactText(raw);
    }

    void file(const QString& from, const QString& to)
    {
        const DiskKind there = KindOf(to, false);
        if (there != DiskKind::Missing) {
            if (mode == ExistingFiles::Keep)
                return;
            if (mode == ExistingFiles::Refuse || KindOf(to) == DiskKind::Folder)
                throw FileError(58, to);
            struct stat st;
            if (statRaw(nativePath(to), st) && !(st.st_mode & S_IWUSR))
                throw FileError(70, to);
        }
        // Through the one write path: an interrupted copy never leaves a
        // truncated file behind, and the copy keeps the source's time and
        // mode.
        CopyFileOrThrow(from, to);
    }

    void folder(const QString& src, const QString& dst, const QString& relative)
    {
        const DiskKind d = KindOf(dst);
        if (!clashes) {
            if (d != DiskKind::Missing && d != DiskKind::Folder)
                throw FileError(58, dst);
            if (d == DiskKind::Missing)
                MakeFolderOrThrow(dst);
        }
        const FolderListing destination = d == DiskKind::Folder ? ListFolder(dst, false) : FolderListing();
        // The source may be the user's own (a folder to import from): the
        // temporary files of writes in it are neither copied nor removed.
        const FolderListing source = ListFolder(src, false, LeftOvers::Keep);
        QList<DiskEntry> entries = source.entries;
        std::sort(entries.begin(), entries.end(), shownLess);
        for (const DiskEntry& e : entries) {
            // A link is never followed, to a folder (it may loop) or to a
            // file (it may lie anywhere): only what the tree itself holds
            // is copied.
            if (e.link)
                continue;
            const QString below = relative.isEmpty() ? e.name : relative + u'/' + e.name;
            // A code page 932 name the source holds in UTF-8 as well would
            // go into the same entry as its namesake (and replace what that
            // copied), or beside it as a second entry of one shown name:
            // it is left out, with everything in it, for the caller to name.
            if (source.leftOut.twins.contains(e.exact)) {
                if (twins)
                    *twins << below;
                continue;
            }
            if (passOver && *passOver && (*passOver)(below, e.kind == DiskKind::Folder))
                continue;
            const QString from = src + u'/' + ExactText(DiskBytesAccess::bytes(e.exact));
            const QString to = dst + u'/' + targetName(destination, e);
            if (e.kind == DiskKind::Folder) {
                // Nor is a linked folder inside the destination written through.
                if (!clashes && IsLink(to))
                    throw FileError(58, to);
                folder(from, to, below);
            } else if (e.kind == DiskKind::File) {
                if (clashes) {
                    if (KindOf(to, false) != DiskKind::Missing)
                        *clashes << below;
                    continue;
                }
                file(from, to);
                if (each && *each)
                    (*each)();
            }
        }
    }
};

} // namespace

void CopyTreeOrThrow(const QString& source, const QString& destination, ExistingFiles mode,
                     const CopyPassOver& passOver, const std::function<void()>& each, QStringList* twins)
{
    TreeWalk walk{mode, &passOver, &each, nullptr, twins};
    walk.folder(source, destination, QString());
}

QStringList TreeClashes(const QString& source, const QString& destination)
{
    QStringList clashes;
    TreeWalk walk;
    walk.clashes = &clashes;
    walk.folder(source, destination, QString());
    clashes.sort(Qt::CaseInsensitive);
    return clashes;
}

// ---- Lines -----------------------------------------------------------------

bool WriteLinesAtomic(const QString& path, const QStringList& lines)
{
    return WriteFileAtomic(path, AnsiCodec::joinLines(lines));
}

std::optional<QStringList> ReadLines(const QString& path)
{
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return AnsiCodec::splitLines(*bytes);
}
