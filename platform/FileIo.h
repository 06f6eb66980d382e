#pragma once
// Whole-file reads and the one write path of the program. Paths are taken
// to the names on disk by DiskPath (platform/DiskNames.h), so that names
// written on Windows in code page 932 are read and written as they are. Every data file
// is written through WriteFileAtomic (or its throwing and copying forms): a
// temporary file beside the target gets every byte, the bytes are flushed
// into it (a full disk or a file-size limit shows only then), and only then
// is it renamed over the target. So a failure leaves the old file exactly
// as it was and is always reported to the caller. The temporary file is
// named as platform/TemporaryNames.h says, so that one left by a killed
// write is never listed and is removed where its folder is next listed.
//
// The folder creation and the renames of the savers live here too, so that
// the test seam below can fail them like any write; and so does every other
// call that reaches the disk (status, removal, copies of trees, the real
// place of a path): nothing outside platform/ calls the system's or Qt's
// file functions.
//
// What is written below the data folder (Global::DataFolder) stays inside
// it: a write, copy, folder made, rename or removal there whose place is
// reached through a link that leads out of the working folder it lies in
// (USER_DATA, MODULE_DATA, ...; such a folder may itself be a link, to
// another disk) is refused with 70 naming the path, before anything
// changes. So a linked customer, history, maker or picture folder, or a
// linked data file, is never written through.
#include "platform/DiskNames.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct AppError;

// What a status call tells of an existing entry.
struct DiskStatus {
    DiskKind kind = DiskKind::Missing;
    qint64 size = 0;       // bytes, for a file
    QDateTime modified;    // the last write, in UTC
    bool readOnly = false; // the owner may not write it (the Windows read-only flag)
    // Which entry of which disk this is: a rename keeps them, a copy or an
    // entry made anew under the same name has others. A command on a folder
    // read earlier tells by them that the folder under that name is still
    // the one it read.
    quint64 device = 0;
    quint64 inode = 0;
    // When it was made, in nanoseconds, where the file system keeps it (0
    // where not): a folder removed and made again at once may take the
    // freed inode number, never the same birth.
    qint64 birth = 0;
};
// The status of `path` (links followed, or with `followLinks` false the
// link itself); nullopt when nothing is there.
std::optional<DiskStatus> StatusOf(const QString& path, bool followLinks = true);
// What the status of a file tells of its content without opening it: its
// size and its last write, in nanoseconds since 1970 (to the nanosecond
// where the file system keeps the time so finely). A rewrite keeps the same
// stamp only where it keeps the size and falls in the same tick of the file
// system's clock as the write before.
struct FileStamp {
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the plain file `path` (a link followed), by one status call;
// none when no plain file is there or its status cannot be had.
std::optional<FileStamp> StampOf(const QString& path);
// The state of the plain file `path` itself (a link is none), by one
// status call; none when no plain file is there or its status cannot be had.
std::optional<FileState> FileStateOf(const QString& path);
// True when files may be made in the folder `folder`.
bool CanWriteIn(const QString& folder);
// Where `path` really lies: absolute, every link on the way resolved; empty
// when it does not exist. Names are given as the lists show them.
QString RealPath(const QString& path);
// Makes `folder` the current folder of the process, from which relative
// paths are taken; false when it cannot be.
bool SetCurrentFolder(const QString& folder);

// The bytes of the file `path`, or the classic error without the path: 76
// for a missing folder, 53 for a missing file, 75 for a folder or anything
// else that is no plain file (a pipe, a device, a socket: refused before a
// read could wait on it, here and in every read below), 70 for a file that
// cannot be opened, 57 for a read that fails.
QByteArray ReadWholeFileOrThrow(const QString& path);

// The bytes of a file; nullopt when it cannot be opened or read.
std::optional<QByteArray> ReadFileBytes(const QString& path);
// Why the file `path` cannot be read, as the disk shows it now: the classic
// number of ReadWholeFileOrThrow (53 the file is gone, 76 a folder on its way
// is, 75 it is a folder or no plain file, 70 it, or a folder on its way, may
// not be read).
// For a reader that only learnt that a read failed.
int ReadFailureNumber(const QString& path);
// The error naming the file `path` with ReadFailureNumber: the file that
// has gone (53), or whose folder has (76), since a list named it.
AppError GoneFileError(const QString& path);
// Why the folder `path` cannot be listed and entered: 76 it is not there,
// 75 it is no folder, 70 it may not be read or entered; 0 when it can be.
int FolderReadFailure(const QString& path);
// The bytes of a file, or the classic error of ReadWholeFileOrThrow naming the
// file (a file that is there but cannot be read is an error, never an
// empty file).
QByteArray ReadFileOrThrow(const QString& path);

// Writes `bytes` as the whole content of `path`. Returns false (and leaves
// any old file untouched) when anything fails.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes);
// The same; a failure throws the classic error naming the file: 61 for a
// full disk, 70 for a folder or file that may not be written, 76 for a
// missing folder, 75 for a folder in the file's place.
void WriteFileOrThrow(const QString& path, const QByteArray& bytes);
// The same; `written` gets the stamp of the file written, taken of the new
// file itself before it takes its name: never that of a file another writer
// put there after.
void WriteFileOrThrow(const QString& path, const QByteArray& bytes, FileStamp& written);
// Writes `bytes` as a new file `path`, through the same write path, where
// nothing of that name is yet: an exclusive create, done at the rename of
// the written file, so that no other file is ever replaced, even one made
// meanwhile. An entry of that name in either spelling (platform/DiskNames.h)
// throws 58 naming `path`; other failures as WriteFileOrThrow.
void WriteNewFileOrThrow(const QString& path, const QByteArray& bytes);
// Copies the file `source` whole to `target` through the same write path;
// the copy keeps the source's last-write time and mode. Throws the classic
// error naming the source (when it cannot be read) or the target.
void CopyFileOrThrow(const QString& source, const QString& target);

// What a plain copy of a tree did.
struct TreeCopy {
    int entries = 0; // entries of the source (the temporary files of writes not counted)
    int copied = 0;  // of them, those copied whole
    // Links and entries that are neither file nor folder, which the copy
    // passes over, by their paths below the source as the lists show them
    // (counted in notCopied()).
    QStringList passedOver;
    int notCopied() const { return entries - copied; }
};
// Copies the tree `source` into `destination` (made, with its missing
// parents) plainly, for a backup set, which replaces nothing and is made
// durable as a whole (SyncFileSystemOrThrow): each file and folder by its
// bytes on disk, names included, without the temporary file and flush of
// the write path. A file keeps its source's time and mode; a copy that
// fails leaves no part of its file behind. Each failure goes to `failed`
// (the classic error naming the entry) and the copy goes on; a folder that
// cannot be made counts with everything below it. `each` runs after every
// file. Links, and entries that are neither file nor folder, are not
// copied: they count as not copied and are named in `passedOver`. The
// temporary files of writes are neither copied nor counted (the source is
// left as it is).
TreeCopy CopyTreePlainly(const QString& source, const QString& destination,
                         const std::function<void(const AppError&)>& failed, const std::function<void()>& each);
// Brings everything written on the file system of `folder` to the disk;
// the classic error naming the folder when the disk refuses.
void SyncFileSystemOrThrow(const QString& folder);

// Creates the folder `path` with every missing parent (an existing folder
// is no error). Throws the classic error naming the folder that could not
// be made: 70 when its parent may not be written, 76 when a file stands on
// its way, 58 when a file has its name.
void MakeFolderOrThrow(const QString& path);
// The same without the error: true when the folder exists afterwards.
bool MakeFolderPath(const QString& path);
// Gives the file or folder `from` the full path `to`, in the same folder or
// another of the same disk. An existing entry at `to`, in either spelling,
// is never replaced (58 naming it), not even one made meanwhile; a missing
// `from` is 53, a missing folder of `to` 76 naming it; any other failure
// throws the classic error naming `from`. A renamed entry keeps its
// spelling: a name of code page 932 bytes gets the new name in code page
// 932 bytes too, where that code page holds it.
void RenameOrThrow(const QString& from, const QString& to);
// Removes the file `path` (a link is removed, not what it leads to); a
// missing file is 53, a folder 75, anything else the classic error naming
// it.
void RemoveFileOrThrow(const QString& path);
// Removes the folder `path` when it is empty; false when it is not (or
// cannot be removed).
bool RemoveEmptyFolder(const QString& path);
// Removes the folder `path` with everything in it, whatever bytes the
// names hold; links are removed as links, what they lead to stays. A file
// the owner may not write is not forced: it stops the removal with 70
// naming it (what was removed before stays removed); any other failure
// throws the classic error naming the entry. `path` itself must be a real
// folder (76 otherwise).
void RemoveTreeOrThrow(const QString& path);
// The first step of a deletion that is whole or not done as the next start
// sees it: once nothing in the folder `path` would stop its removal (a file
// the owner may not write, a folder whose entries may not be removed: 70
// naming it, and nothing changed), the folder leaves every list in one
// rename, to a name of the program's own (platform/TemporaryNames.h).
// Gives its path then, for RemoveTreeOrThrow; a kill before that removal
// ends leaves the rest to the next listing of its folder. A rename that
// fails throws as RenameOrThrow, with the folder where it was.
QString SetAsideForDeletionOrThrow(const QString& path);

// What a copy of a tree does with a file that the destination has already.
enum class ExistingFiles {
    Refuse,  // the copy stops there with 58 naming it
    Replace, // the file is replaced whole
    Keep,    // the destination's file stays, the source's is passed over
};
// An entry of a copied tree by its path below the source ("/" between
// names, as shown) and whether it is a folder; true when the copy passes it
// over (with a folder, everything in it).
using CopyPassOver = std::function<bool(const QString& relative, bool folder)>;
// Copies the tree `source` into the folder `destination` (made, or merged
// into), each file through the write path; names are kept byte for byte.
// A source entry whose shown name is an entry of the destination's in the
// other spelling (platform/DiskNames.h) goes into that entry: one folder
// of a name, never a second beside it. A code page 932 name the source
// holds in UTF-8 as well (a twin, platform/DiskNames.h) is not copied, nor
// anything in it: it would land on its namesake's entry, or beside it as a
// second entry of one shown name; such names are added to `twins` (paths
// below the source, as shown). Links in the source are never followed,
// nor is a linked folder of the destination written through (58). `each`
// runs after every file. Throws the classic error of the first failure,
// naming the entry as the lists show it; what was copied before stays.
void CopyTreeOrThrow(const QString& source, const QString& destination, ExistingFiles mode,
                     const CopyPassOver& passOver = {}, const std::function<void()>& each = {},
                     QStringList* twins = nullptr);
// The files of `source` (below it, links and twins passed over) that a
// copy into `destination` would find there already, as paths below the
// source.
QStringList TreeClashes(const QString& source, const QString& destination);
// True when both paths name one file on disk (also when they differ only
// in letter case on a file system that ignores it); false when either is
// missing.
bool SameFile(const QString& a, const QString& b);

// Test seam of the write path: makes one step of it fail, so that a test
// can fail every write of a saver in turn. Steps are counted from 1 over
// every call from the last Reset on: each write (or copy) takes three
// steps, the write of the bytes, their flush into the file and the rename
// over the target; each folder made takes one step, and so does each rename of a
// file or folder and each file or folder removed (a removed tree one step
// per entry). A plain copy takes one step, its
// write (logged with its source as `other`), and a sync of the file system
// one flush step. A failing step fails as the system would (the write
// stops half-way; a full disk for the write and the flush, an I/O error for
// the others).
namespace FileIoFaults {
enum class Step { Write, Flush, Rename, Folder, Move, Remove };
struct StepRecord {
    Step step;
    QString path;     // the file written, the folder made, the entry renamed
    QString other;    // Move: the new path; a copy's Rename and a plain copy's Write: its source
    QByteArray bytes; // Rename of a WriteFileAtomic: the bytes committed
    bool failed = false;
};
// The step numbered `n` fails (0: none fails). Starts the log of steps.
void FailAt(int n);
// The step numbered `n` ends the process as a kill would, with nothing
// cleaned up: before the step is taken, or for a write, once half its
// bytes are in the file. For tests that run a saver in a child process.
void KillAt(int n);
// Steps taken since the last Reset (or FailAt).
int StepsTaken();
// The steps taken since the last FailAt, in order (empty after Reset).
const QList<StepRecord>& Steps();
// No step fails, the count starts again and the log is dropped.
void Reset();
// "write", "flush", "rename", "folder", "move" or "remove".
QString StepName(Step step);
} // namespace FileIoFaults

// Lines in code page 932, each followed by CR LF, written atomically.
bool WriteLinesAtomic(const QString& path, const QStringList& lines);

// The lines of a code page 932 text file (CR LF or lone CR; LF when the file
// has no CR); nullopt when it cannot be read.
std::optional<QStringList> ReadLines(const QString& path);
