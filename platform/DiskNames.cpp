#include "platform/DiskNames.h"

#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/DiskBytes.h"
#include "platform/TemporaryNames.h"

#include <QFile>

#include <QDebug>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

bool exists(int dirFd, const QByteArray& raw)
{
    struct stat st;
    return ::fstatat(dirFd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The code page 932 bytes of a name, when they stand for exactly that name.
std::optional<QByteArray> ansiForm(const QString& name)
{
    const QByteArray bytes = AnsiCodec::encode(name);
    if (AnsiCodec::decode(bytes) != name)
        return std::nullopt;
    return bytes;
}

constexpr char16_t kExactBase = 0xDC00;

bool isExactByte(QChar c)
{
    return c.unicode() >= kExactBase + 0x80 && c.unicode() <= kExactBase + 0xFF;
}

// The bytes of a name given as its exact text.
QByteArray exactBytes(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += isExactByte(c) ? char(c.unicode() - kExactBase) : char(c.unicode());
    return out;
}

QByteArray resolve(int dirFd, const QString& path)
{
    // The common case costs nothing: ASCII names are the same bytes in both
    // forms, and a UTF-8 name that exists is taken as it is.
    const bool exact = std::any_of(path.begin(), path.end(), isExactByte);
    const QByteArray utf8 = path.toUtf8();
    if (!exact && (isAscii(utf8) || exists(dirFd, utf8)))
        return utf8;
    QByteArray out;
    bool found = true; // every name so far exists
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        const QString& part = parts.at(i);
        const QByteArray plain = part.toUtf8();
        if (exact && std::any_of(part.begin(), part.end(), isExactByte)) {
            out += exactBytes(part);
        } else if (!found || isAscii(plain)) {
            out += plain;
        } else {
            const qsizetype before = out.size();
            out += plain;
            if (!exists(dirFd, out)) {
                const auto ansi = ansiForm(part);
                out.truncate(before);
                out += ansi && exists(dirFd, out + *ansi) ? *ansi : plain;
            }
        }
        if (found && !part.isEmpty() && part != u"." && part != u"..")
            found = exists(dirFd, out);
    }
    return out;
}

// The system's answer that nothing is there: no such entry, a folder on the
// way missing or no folder, or a name no folder can hold.
bool saysNothingThere(int err)
{
    return err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG;
}

// The classic number of a folder that could not be opened for listing.
int listingFailure(int err)
{
    return saysNothingThere(err) ? 76 : FileErrorNumber(err);
}

DiskKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return DiskKind::File;
    if (S_ISDIR(mode))
        return DiskKind::Folder;
    return DiskKind::Other;
}

// The shown text of a name; `ansi` tells whether it came from code page 932.
std::optional<QString> shownName(const QByteArray& raw, bool* ansi)
{
    if (ansi)
        *ansi = false;
    if (isAscii(raw))
        return QString::fromLatin1(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    text = AnsiCodec::decode(raw);
    if (text.contains(QChar::ReplacementCharacter) || AnsiCodec::encode(text) != raw)
        return std::nullopt;
    if (ansi)
        *ansi = true;
    return text;
}

// An entry of the program's own that no listing gives: a temporary file of
// the write path (only a plain file is one) or the folder of a deletion
// (only a real folder is one, never a link).
struct OwnEntry {
    TemporaryState state = TemporaryState::None;
    bool folder = false;
};
OwnEntry ownEntry(int dirFd, const dirent* e, const QByteArray& raw)
{
    const bool folder = e->d_type == DT_DIR;
    if (!folder && e->d_type != DT_REG && e->d_type != DT_UNKNOWN)
        return {};
    if (e->d_type != DT_UNKNOWN)
        return {folder ? DeletedFolderStateOf(raw) : TemporaryStateOf(raw), folder};
    const TemporaryState asFile = TemporaryStateOf(raw);
    const TemporaryState asFolder = DeletedFolderStateOf(raw);
    struct stat st;
    if ((asFile == TemporaryState::None && asFolder == TemporaryState::None) ||
        ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (S_ISREG(st.st_mode))
        return {asFile, false};
    return S_ISDIR(st.st_mode) ? OwnEntry{asFolder, true} : OwnEntry{};
}

} // namespace

QByteArray DiskPath(const QString& path)
{
    return resolve(AT_FDCWD, path);
}

QByteArray DiskPathAt(int dirFd, const QString& relative)
{
    return resolve(dirFd, relative);
}

int TryDiskPathAt(int dirFd, const QString& path, const std::function<int(const QByteArray& raw)>& attempt)
{
    if (!std::any_of(path.begin(), path.end(), isExactByte)) {
        const QByteArray utf8 = path.toUtf8();
        const int result = attempt(utf8);
        if (result >= 0 || errno != ENOENT || isAscii(utf8))
            return result;
    }
    return attempt(resolve(dirFd, path));
}

int OpenPlainFileAt(int dirFd, const QByteArray& raw, struct stat* status)
{
    int fd = -1;
    do
        fd = ::openat(dirFd, raw.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    if (status)
        *status = st;
    return fd;
}

qint64 ReadPlainFile(int fd, char* into, qint64 room)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, size_t(room));
        if (n >= 0)
            return qint64(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return -1;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || !(flags & O_NONBLOCK) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return -1;
    }
}

bool PlainFileEnded(qint64 got, qint64 room, qint64 have, qint64 size)
{
    return got == 0 || (got < room && size > 0 && have >= size);
}

PlainFileRead ReadWholePlainFile(int fd, qint64 size, qint64 limit, QByteArray& bytes)
{
    bytes.resize(0);
    if (size > limit)
        return PlainFileRead::TooLarge;
    // Room for one byte more than the status tells: a read that fills it
    // finds a file that grew, and the next ones read on into more room.
    const qint64 most = std::min<qint64>(limit, std::numeric_limits<qsizetype>::max() - 1) + 1;
    qint64 have = 0;
    bytes.resize(qsizetype(std::min(std::max<qint64>(size, 0) + 1, most)));
    for (;;) {
        if (have == bytes.size()) {
            if (have >= most)
                break;
            bytes.resize(qsizetype(std::min(have + std::max<qint64>(have, 4096), most)));
        }
        const qint64 room = bytes.size() - have;
        const qint64 got = ReadPlainFile(fd, bytes.data() + have, room);
        if (got < 0) {
            bytes.resize(0);
            return PlainFileRead::Failed;
        }
        have += got;
        if (PlainFileEnded(got, room, have, size))
            break;
    }
    if (have > limit) {
        bytes.resize(0);
        return PlainFileRead::TooLarge;
    }
    bytes.resize(qsizetype(have));
    return PlainFileRead::Read;
}

std::optional<QString> ShownName(const QByteArray& raw)
{
    return shownName(raw, nullptr);
}

bool IsAnsiName(const QByteArray& raw)
{
    bool ansi = false;
    return shownName(raw, &ansi) && ansi;
}

QString ShownPath(const QString& path)
{
    if (!std::any_of(path.begin(), path.end(), isExactByte))
        return path;
    QStringList parts = path.split(u'/');
    for (QString& part : parts)
        if (std::any_of(part.begin(), part.end(), isExactByte))
            part = DiskBytesAccess::make(exactBytes(part)).shown();
    return parts.join(u'/');
}

QString ExactName::shown() const
{
    return ShownName(bytes).value_or(EscapedName(bytes));
}

QString ExactText(const QByteArray& raw)
{
    if (isAscii(raw))
        return QString::fromLatin1(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    QString out;
    out.reserve(raw.size());
    for (const char c : raw) {
        const auto b = (unsigned char)c;
        out += b < 0x80 ? QChar(b) : QChar(char16_t(kExactBase + b));
    }
    return out;
}

QString EscapedName(const QByteArray& raw)
{
    QString out;
    for (const char c : raw) {
        const auto b = (unsigned char)c;
        if (b >= 0x20 && b < 0x7F)
            out += QChar(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QChar(u'0')).toUpper().replace(u'X', u'x');
    }
    return out;
}

DiskKind KindOf(const QString& path, bool followLinks)
{
    struct stat st;
    const QByteArray raw = DiskPath(path);
    const int r = followLinks ? ::stat(raw.constData(), &st) : ::lstat(raw.constData(), &st);
    return r == 0 ? kindOfMode(st.st_mode) : DiskKind::Missing;
}

DiskLookUp LookUp(const QString& path, bool followLinks)
{
    DiskLookUp out;
    struct stat st;
    const QByteArray raw = DiskPath(path);
    if ((followLinks ? ::stat(raw.constData(), &st) : ::lstat(raw.constData(), &st)) == 0) {
        out.kind = kindOfMode(st.st_mode);
        return out;
    }
    const int err = errno;
    if (saysNothingThere(err))
        return out;
    out.failure = FileErrorNumber(err);
    // The first folder on the way that may not be looked into (entered):
    // the one to name, since what lies below it cannot be told.
    out.blocked = path;
    const QStringList parts = path.split(u'/');
    QString folder;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += parts.at(i);
        if (!parts.at(i).isEmpty()) {
            const QByteArray f = DiskPath(folder);
            const bool told = ::stat(f.constData(), &st) == 0;
            const bool shut =
                told ? S_ISDIR(st.st_mode) && ::faccessat(AT_FDCWD, f.constData(), X_OK, AT_EACCESS) != 0
                     : !saysNothingThere(errno);
            if (shut) {
                out.blocked = folder;
                break;
            }
        }
        folder += u'/';
    }
    return out;
}

bool IsLink(const QString& path)
{
    struct stat st;
    return ::lstat(DiskPath(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileState FileStateOfStatus(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}

FolderListing ListFolderAt(int dirFd, const QString& shownFolder, bool withTargets, LeftOvers leftOvers,
                           bool withFileStates)
{
    FolderListing listing;
    listing.folder = shownFolder;
    const int listingFd = dirFd >= 0 ? ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (listingFd < 0) {
        listing.failure = dirFd >= 0 ? listingFailure(errno) : 75;
        return listing;
    }
    DIR* dir = ::fdopendir(listingFd);
    if (!dir) {
        listing.failure = listingFailure(errno);
        ::close(listingFd);
        return listing;
    }
    listing.opened = true;
    listing.leftOut.folder = shownFolder;
    QList<qsizetype> ansiNamed; // entries shown from code page 932
    std::optional<bool> removable; // whether left-overs may be removed here
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        const QByteArray raw(name);
        if (const OwnEntry own = ownEntry(dirFd, e, raw); own.state != TemporaryState::None) {
            // Where the folder lies is looked at once, and only when there
            // is something to remove.
            if (own.state == TemporaryState::LeftOver && leftOvers == LeftOvers::Remove && !removable)
                removable = LeftOversRemovableIn(shownFolder, dirFd);
            if (own.state == TemporaryState::LeftOver && removable.value_or(false)) {
                const QString path = shownFolder + u'/' + ShownName(raw).value_or(EscapedName(raw));
                if (own.folder ? RemoveLeftOverFolderAt(dirFd, raw, path) : ::unlinkat(dirFd, name, 0) == 0) {
                    ++listing.leftOversRemoved;
                    qInfo().noquote() << (own.folder ? "removed the folder of a deletion cut short"
                                                     : "removed the temporary file of a killed write")
                                      << path;
                }
            }
            continue;
        }
        bool ansi = false;
        const std::optional<QString> shown = shownName(raw, &ansi);
        // The escaped form only for a name that cannot be shown: made for
        // every entry, it cost more than the rest of the listing.
        DiskEntry entry{shown ? *shown : EscapedName(raw), DiskBytesAccess::make(raw), shown.has_value()};
        if (!shown)
            listing.leftOut.notShown.append(entry.exact);
        switch (e->d_type) {
        case DT_REG: entry.kind = DiskKind::File; break;
        case DT_DIR: entry.kind = DiskKind::Folder; break;
        case DT_LNK: entry.link = true; break;
        case DT_UNKNOWN: {
            // File systems that do not give the type in the listing.
            struct stat st;
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.kind = kindOfMode(st.st_mode);
                entry.link = S_ISLNK(st.st_mode);
                if (withFileStates && S_ISREG(st.st_mode))
                    entry.state = FileStateOfStatus(st);
            }
            break;
        }
        default: break;
        }
        // Relative to the folder open here: no path is walked again.
        if (withFileStates && entry.kind == DiskKind::File && !entry.state) {
            struct stat st;
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                entry.state = FileStateOfStatus(st);
        }
        entry.target = entry.kind;
        if (entry.link && withTargets) {
            struct stat st;
            entry.target = ::fstatat(dirFd, name, &st, 0) == 0 ? kindOfMode(st.st_mode) : DiskKind::Missing;
        }
        if (ansi)
            ansiNamed.append(listing.entries.size());
        listing.entries.append(entry);
    }
    ::closedir(dir);
    // A code page 932 name that reads as a UTF-8 name beside it cannot be
    // reached by its shown name (the UTF-8 one is): it is left out, as a
    // twin, for the caller to say so.
    if (!ansiNamed.isEmpty()) {
        QSet<QString> utf8Names;
        for (qsizetype i = 0; i < listing.entries.size(); ++i)
            if (!ansiNamed.contains(i) && listing.entries.at(i).shown)
                utf8Names.insert(listing.entries.at(i).name);
        for (const qsizetype i : std::as_const(ansiNamed)) {
            DiskEntry& e = listing.entries[i];
            if (utf8Names.contains(e.name)) {
                listing.leftOut.twins.append(e.exact);
                e.shown = false;
            }
        }
    }
    return listing;
}

FolderListing ListFolder(const QString& folder, bool withTargets, LeftOvers leftOvers, bool withFileStates)
{
    const int fd = ::open(DiskPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int openFailure = fd < 0 ? listingFailure(errno) : 0;
    FolderListing listing = ListFolderAt(fd, folder, withTargets, leftOvers, withFileStates);
    if (fd >= 0)
        ::close(fd);
    else
        listing.failure = openFailure;
    return listing;
}

int RemoveLeftOvers(const QString& folder)
{
    return folder.isEmpty() ? 0 : ListFolder(folder, false, LeftOvers::Remove).leftOversRemoved;
}

std::optional<QString> ReachablePath(const QString& picked)
{
    if (!picked.contains(QChar::ReplacementCharacter))
        return picked;
    const QStringList parts = picked.split(u'/');
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString name = part;
        if (part.contains(QChar::ReplacementCharacter)) {
            // The entry the dialog saw: the one whose bytes it would have
            // decoded to this text.
            const FolderListing listing = ListFolder(path.isEmpty() ? QStringLiteral("/") : path, false);
            std::optional<QString> found;
            int matches = 0;
            for (const DiskEntry& e : listing.entries) {
                if (QFile::decodeName(DiskBytesAccess::bytes(e.exact)) != part)
                    continue;
                ++matches;
                if (e.shown)
                    found = e.name;
            }
            if (matches != 1 || !found)
                return std::nullopt;
            name = *found;
        }
        if (i > 0)
            path += u'/';
        path += name;
    }
    return path;
}
