/*
 * Lists and reads entries of one folder through a descriptor opened once in the constructor and
 * closed in the destructor. The listing methods share entries(), which takes each entry's kind
 * from ListFolderAt and keeps those of the wanted kind. Links of another kind are looked through
 * only when the caller wants the left-out names. Reads open each file relative to the descriptor,
 * and the open's status sizes one whole read.
 */
#include "platform/FolderReader.h"

#include "platform/DiskBytes.h"

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderReader::FolderReader(const QString& path) : folder(path)
{
    // O_DIRECTORY makes the open fail on anything but a folder; fd then stays negative, so every
    // listing comes back empty and every read fails.
    fd = ::open(DiskPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderReader::~FolderReader()
{
    if (fd >= 0)
        ::close(fd);
}

QStringList FolderReader::subfolders(NamesLeftOut* leftOut) const
{
    return entries(true, leftOut);
}

QStringList FolderReader::files(NamesLeftOut* leftOut) const
{
    return entries(false, leftOut);
}

QStringList FolderReader::entries(bool folders, NamesLeftOut* leftOut) const
{
    QStringList names;
    if (fd < 0)
        return names;
    // Entries of the wanted kind are kept, links are checked below, and all others are dropped.
    const FolderListing listing = ListFolderAt(fd, folder, false);
    const DiskKind wanted = folders ? DiskKind::Folder : DiskKind::File;
    QList<ExactName> links;
    for (const DiskEntry& e : listing.entries) {
        if (!e.shown)
            continue;
        if (e.kind == wanted) {
            names << e.name;
        } else if (e.link && leftOut) {
            struct stat st;
            const QByteArray& raw = DiskBytesAccess::bytes(e.exact);
            // Flag 0 follows the link, so the mode is that of its target; a broken link fails the
            // call and is not collected.
            if (::fstatat(fd, raw.constData(), &st, 0) == 0 && (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
                links << e.exact;
        }
    }
    // Each of the three fields is overwritten, not appended to, so a reused NamesLeftOut holds
    // only this listing.
    if (leftOut) {
        leftOut->notShown = listing.leftOut.notShown;
        leftOut->twins = listing.leftOut.twins;
        leftOut->links = links;
    }
    return names;
}

bool FolderReader::isFile(const QString& relative) const
{
    struct stat st;
    return fd >= 0 &&
           TryDiskPathAt(fd, relative, [&](const QByteArray& raw) { return ::fstatat(fd, raw.constData(), &st, 0); }) ==
               0 &&
           S_ISREG(st.st_mode);
}

std::optional<QByteArray> FolderReader::read(const QString& relative) const
{
    QByteArray bytes;
    // Any outcome other than Read, TooLarge included, becomes nullopt.
    if (readAtMost(relative, std::numeric_limits<qint64>::max(), bytes) != ReadOutcome::Read)
        return std::nullopt;
    return bytes;
}

FolderReader::ReadOutcome FolderReader::readAtMost(const QString& relative, qint64 limit, QByteArray& bytes) const
{
    // Emptied, keeping its room: a caller reading many files in turn into
    // one array allocates once.
    bytes.resize(0);
    if (fd < 0)
        return ReadOutcome::Failed;
    struct stat st {};
    const int file =
        TryDiskPathAt(fd, relative, [&](const QByteArray& raw) { return OpenPlainFileAt(fd, raw, &st); });
    if (file < 0)
        return ReadOutcome::Failed;
    // The status the open takes of the file (a plain file only) sizes the
    // read: a file comes whole in one read, straight into `bytes`.
    const PlainFileRead read = ReadWholePlainFile(file, qint64(st.st_size), limit, bytes);
    ::close(file);
    switch (read) {
    case PlainFileRead::Read: return ReadOutcome::Read;
    case PlainFileRead::TooLarge: return ReadOutcome::TooLarge;
    case PlainFileRead::Failed: break;
    }
    return ReadOutcome::Failed;
}
