#pragma once
// The bytes on disk of paths and names: for platform/'s own files only
// (the door check of the test run refuses this header anywhere else).
// Everything outside platform/ holds paths as text and exact names as
// ExactName; here they become the bytes the system calls take.
//
// An exact name also has a text form for paths inside platform/: the
// name's UTF-8 text, or its ASCII bytes as they are and every other byte b
// as the lone surrogate U+DC00 + b, which no shown name can hold. DiskPath
// takes such a path back to exactly its bytes, whether it exists or is to
// be made. That text is never shown: messages name entries by their shown
// text (ExactName::shown()).
#include "platform/DiskNames.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct stat;

struct DiskBytesAccess {
    static const QByteArray& bytes(const ExactName& name) { return name.bytes; }
    static ExactName make(const QByteArray& raw)
    {
        ExactName n;
        n.bytes = raw;
        return n;
    }
};

// The bytes on disk of the path `path`: its UTF-8 form when that exists or
// when the path is ASCII; otherwise each name along it in the form that
// exists there (UTF-8 first, then code page 932), names that exist in
// neither form (to be created) in UTF-8; an exact name's text, its bytes.
QByteArray DiskPath(const QString& path);
// The same for a path relative to the open folder `dirFd`.
QByteArray DiskPathAt(int dirFd, const QString& relative);

// Runs `attempt` (a system call giving -1 and errno on failure) with the
// bytes of `path` on disk: first its UTF-8 form, and only when that names
// nothing and the path is not ASCII, once more with DiskPathAt's. For calls
// made by the thousand, so that the common case costs no status call more.
int TryDiskPathAt(int dirFd, const QString& path, const std::function<int(const QByteArray& raw)>& attempt);

// Opens the file `raw` (relative to the open folder `dirFd`, or AT_FDCWD)
// for reading, as every read of a file does: its descriptor, or -1 with
// errno. Only a plain file is opened so (a link to one counts): a folder
// gives EISDIR, anything else (a pipe, a device, a socket) ENODEV, both
// found on the descriptor itself, opened without waiting, so that no read
// can ever wait on a pipe that nothing writes, nor a path be swapped for
// one between a look and the open. One status call is all the check
// costs: the descriptor stays non-blocking, which a plain file's reads do
// not heed. `status` gets the file's status.
int OpenPlainFileAt(int dirFd, const QByteArray& raw, struct stat* status = nullptr);

// One read of a plain file opened by OpenPlainFileAt into `room` bytes at
// `into`: the count read, 0 at its end, -1 with errno. A read a signal cut
// is made again, and one that would wait (a file system that heeds the
// descriptor's non-blocking flag) is made again as an ordinary one.
qint64 ReadPlainFile(int fd, char* into, qint64 room);
// True when a read that gave `got` bytes of the `room` asked for, `have`
// in all, ended a file whose status gave `size` bytes: a plain file reads
// short only at its end. A file that read less than its status told (it
// shrank meanwhile), or whose status tells no size, is read on until a
// read gives nothing.
bool PlainFileEnded(qint64 got, qint64 room, qint64 have, qint64 size);

enum class PlainFileRead { Read, Failed, TooLarge };
// Reads all of a plain file opened by OpenPlainFileAt, whose status gave
// `size` bytes, into `bytes` (emptied first, keeping its room) when it
// holds at most `limit` bytes: a file as large as its status says comes in
// one read; one that grew or shrank since is read as it is now. A larger
// file is read no further than just past the limit, and leaves `bytes`
// empty, as does a failed read. Leaves `fd` open.
PlainFileRead ReadWholePlainFile(int fd, qint64 size, qint64 limit, QByteArray& bytes);

// The shown text of a name's bytes, or nullopt when it decodes in neither
// form (or would not be taken back to the same bytes).
std::optional<QString> ShownName(const QByteArray& raw);
// A name not shown, for a message: its ASCII as is, other bytes as \xNN.
QString EscapedName(const QByteArray& raw);
// The exact text of a name's bytes (see above).
QString ExactText(const QByteArray& raw);
// A path for a message: every exact name in it as ExactName::shown() gives it.
QString ShownPath(const QString& path);
// True when the name's bytes are code page 932 text that is not UTF-8.
bool IsAnsiName(const QByteArray& raw);

// True when the temporary files that killed writes left in the open folder
// `dirFd`, named `folder`, may be removed: when the folder lies below the
// data folder both by its path and where it really is (inside the working
// folder of its path, as every write below the data folder stays). Nowhere
// else: a folder outside is the user's (one picked through a dialog, such
// as an import source), and nothing in it is removed.
bool LeftOversRemovableIn(const QString& folder, int dirFd);

// Removes the folder `name` of the open folder `dirFd` with everything in
// it, as a listing removes what a deletion cut short left (no step of the
// test seam); false when anything stays.
bool RemoveLeftOverFolderAt(int dirFd, const QByteArray& name, const QString& shown);

// The state of a file as its status `st` tells it.
FileState FileStateOfStatus(const struct stat& st);

// Every entry of the open folder `dirFd` (the descriptor stays open),
// `shownFolder` naming it in the listing; with LeftOvers::Remove, the
// temporary files of killed writes, and the folders of deletions cut short
// (platform/TemporaryNames.h), go where LeftOversRemovableIn allows.
FolderListing ListFolderAt(int dirFd, const QString& shownFolder, bool withTargets = true,
                           LeftOvers leftOvers = LeftOvers::Remove, bool withFileStates = false);
