#include "support/TreeFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ListingBytes = 32 * 1024;

class Fd {
  public:
    explicit Fd(int fd) : fd(fd) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int fd;
};

unsigned char TypeOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return DT_DIR;
    if (S_ISREG(mode))
        return DT_REG;
    if (S_ISLNK(mode))
        return DT_LNK;
    return DT_UNKNOWN; // a pipe, socket or device: neither file nor folder
}

// Calls `each` with every name of the open folder `dirFd` but "." and "..",
// and its type (DT_UNKNOWN read from the disk where the listing lacks it).
// `listings` holds one listing buffer per level, as the walk descends (a
// deque: a level added below keeps the buffers above it in place).
using Listings = std::deque<std::vector<char>>;

template <typename Each>
void ForEachName(int dirFd, Listings& listings, std::size_t depth, const Each& each)
{
    if (listings.size() <= depth)
        listings.resize(depth + 1);
    std::vector<char>& buffer = listings[depth];
    buffer.resize(ListingBytes);
    for (;;) {
        const ssize_t n = ::getdents64(dirFd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += e->d_reclen;
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st{};
                if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                    type = TypeOfMode(st.st_mode);
            }
            each(name, type);
        }
    }
}

struct Walk {
    TreeEntries which;
    const std::function<void(const QString&, const QByteArrayView*)>& f;
    Listings listings;
    std::vector<char> bytes; // only grows: its first `length` bytes are the file's
    std::size_t length = 0;

    // Reads the file `name` of `dirFd` whole into `bytes`; false when it
    // cannot (or it is no plain file after all).
    bool read(int dirFd, const char* name)
    {
        const Fd file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        struct stat st{};
        if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        if (bytes.size() <= std::size_t(st.st_size))
            bytes.resize(std::max(std::size_t(st.st_size) + 1, 2 * bytes.size()));
        length = 0;
        for (;;) {
            if (length == bytes.size())
                bytes.resize(2 * bytes.size());
            const ssize_t n = ::read(file.fd, bytes.data() + length, bytes.size() - length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            length += std::size_t(n);
        }
    }

    void folder(int dirFd, const QByteArray& prefix, std::size_t depth)
    {
        ForEachName(dirFd, listings, depth, [&](const char* name, unsigned char type) {
            const QByteArray raw = prefix + name;
            if (type == DT_DIR) {
                const Fd sub(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (sub.fd >= 0)
                    folder(sub.fd, raw + '/', depth + 1);
                return;
            }
            bool readable = type == DT_REG;
            if (type == DT_LNK) {
                struct stat target{};
                if (::fstatat(dirFd, name, &target, 0) != 0) {
                    // A link that leads nowhere.
                    if (which == TreeEntries::FilesAndOther)
                        f(QFile::decodeName(raw), nullptr);
                    return;
                }
                if (S_ISDIR(target.st_mode))
                    return; // neither listed nor entered
                readable = S_ISREG(target.st_mode);
            } else if (!readable && which == TreeEntries::Files) {
                return;
            }
            if (readable && read(dirFd, name)) {
                const QByteArrayView view(bytes.data(), qsizetype(length));
                f(QFile::decodeName(raw), &view);
            } else {
                f(QFile::decodeName(raw), nullptr);
            }
        });
    }
};

// Empties the open folder `dirFd`; true when it is empty. A removal while
// the folder is read may hide names from that reading: it is read again
// until a reading removes nothing.
bool Empty(int dirFd, Listings& listings, std::size_t depth)
{
    bool removedAny = true;
    bool left = false;
    while (removedAny) {
        removedAny = false;
        left = false;
        if (::lseek(dirFd, 0, SEEK_SET) != 0)
            return false;
        ForEachName(dirFd, listings, depth, [&](const char* name, unsigned char type) {
            if (type == DT_DIR) {
                const Fd sub(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (sub.fd >= 0)
                    Empty(sub.fd, listings, depth + 1);
            }
            if (::unlinkat(dirFd, name, type == DT_DIR ? AT_REMOVEDIR : 0) == 0)
                removedAny = true;
            else
                left = true;
        });
    }
    return !left;
}

} // namespace

void ForEachFileBelow(const QString& root, TreeEntries which,
                      const std::function<void(const QString&, const QByteArrayView*)>& f)
{
    const Fd dir(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return;
    Walk walk{which, f, {}, {}, 0};
    walk.folder(dir.fd, QByteArray(), 0);
}

bool RemoveTestTree(const QString& path)
{
    const QByteArray raw = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(raw.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(raw.constData()) == 0;
    {
        const Fd dir(::open(raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Listings listings;
        if (dir.fd < 0 || !Empty(dir.fd, listings, 0))
            return false;
    }
    return ::rmdir(raw.constData()) == 0;
}
