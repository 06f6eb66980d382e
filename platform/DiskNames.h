#pragma once
// The names of files and folders as the disk holds them and as the program
// shows them. The program keeps every path as text, built from names as
// the lists show them; the disk keeps bytes. A name is shown as UTF-8 when
// its bytes are UTF-8, else decoded from code page 932 (a data folder
// copied byte for byte from a Windows machine), and platform/ takes a shown
// path back to the bytes on disk whenever it reaches the disk. Nothing
// outside platform/ ever holds those bytes or calls the system with them.
//
// Two kinds of name, two types: a path to show and to hand to platform/ is
// text (QString); a name that must be kept byte for byte, as a listing
// found it, is an ExactName, which is not text and cannot be joined into a
// path or shown by mistake.
//
// A name that decodes in neither form is not shown; nor is a code page 932
// name that reads as a UTF-8 name the same folder holds (its shown path
// would reach the other). Listings give both kinds as names left out, for
// the caller to report once.
#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// A file or folder name exactly as the disk holds it.
class ExactName {
  public:
    ExactName() = default;
    // For a message: the shown text, or for a name that cannot be shown its
    // ASCII as it is and every other byte as \xNN.
    QString shown() const;
    bool isEmpty() const { return bytes.isEmpty(); }
    friend bool operator==(const ExactName& a, const ExactName& b) { return a.bytes == b.bytes; }
    friend bool operator<(const ExactName& a, const ExactName& b) { return a.bytes < b.bytes; }
    friend size_t qHash(const ExactName& n, size_t seed = 0) { return qHash(n.bytes, seed); }

  private:
    QByteArray bytes;
    friend struct DiskBytesAccess; // platform/ itself
};

enum class DiskKind { Missing, File, Folder, Other };
// What `path` is, links followed (a dangling link is Missing) or, with
// `followLinks` false, a link being Other.
DiskKind KindOf(const QString& path, bool followLinks = true);
// True when `path` is a symbolic link (dangling or not).
bool IsLink(const QString& path);

// What the disk says of `path`: what is there, that nothing is, or that it
// cannot tell. KindOf gives Missing both when nothing is there and when the
// disk cannot tell; a caller that drops something because it is gone asks
// here.
struct DiskLookUp {
    // What is there (links followed or not, as asked); Missing also while
    // the disk cannot tell.
    DiskKind kind = DiskKind::Missing;
    // 0 when `kind` is what the disk says (Missing: no such entry, or a
    // folder on the way is missing or is no folder); else the classic
    // number of why it cannot tell: 70 a folder on the way may not be
    // entered, 57 a device error, 75 anything else (a loop of links).
    int failure = 0;
    // With a failure: the first folder on the way that cannot be looked
    // into, as the lists show it; `path` itself when none is found.
    QString blocked;
};
DiskLookUp LookUp(const QString& path, bool followLinks = true);

// What the status of a plain file tells of which entry of the disk it is
// and of its content, without opening it: its device and inode (a rename
// keeps them, a copy or a file made anew under the name has others), its
// size and its last write in nanoseconds since 1970. A rewrite in place
// keeps all four only where it keeps the size and falls in the same tick of
// the file system's clock as the write before.
struct FileState {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const FileState&) const = default;
};

struct DiskEntry {
    QString name;      // as shown (for a name not shown: ExactName::shown())
    ExactName exact;   // as on disk
    bool shown = true; // false: left out of every list (see above)
    // The entry itself; a link is Other here, and `target` says what it
    // leads to (Missing for a dangling link).
    DiskKind kind = DiskKind::Other;
    bool link = false;
    DiskKind target = DiskKind::Other;
    // A plain file's status, where the listing was asked for it (one status
    // call per file, relative to the folder listed); none otherwise.
    std::optional<FileState> state{};
    bool isFile() const { return target == DiskKind::File; } // links to files count
    bool isRealFolder() const { return kind == DiskKind::Folder; }
};

// The entries of one folder that its lists leave out.
struct NamesLeftOut {
    QString folder;
    QList<ExactName> notShown; // neither UTF-8 nor code page 932 text
    QList<ExactName> twins;    // code page 932 bytes of a name the folder holds in UTF-8 as well
    // Links to what the list is of (folders in a list of folders, files in
    // a list of files): never listed, so that nothing is written through
    // them; filled by the listings that leave them out.
    QList<ExactName> links;
    bool isEmpty() const { return notShown.isEmpty() && twins.isEmpty() && links.isEmpty(); }
};

struct FolderListing {
    QString folder;
    bool opened = false;      // false: the folder could not be opened
    // Why not: 76 no such folder (nothing, or no folder, is there), 70 it
    // may not be read or entered, 57 a device error, 75 anything else; 0
    // when it was opened.
    int failure = 0;
    QList<DiskEntry> entries; // every entry ("." and ".." left out), shown or not
    NamesLeftOut leftOut;     // the entries not shown, by why
    // Temporary files of killed writes, and folders of deletions cut short,
    // removed.
    int leftOversRemoved = 0;
};
// What a listing does with the temporary files of the write path and the
// folders of deletions (platform/TemporaryNames.h), which it never gives as
// entries: remove those a killed write or deletion left, where the folder
// lies below the data folder (Global::DataFolder) and nowhere else, or keep
// them (a listing that only reads, such as that of a tree being copied).
enum class LeftOvers { Remove, Keep };
// Every entry of `folder`, in the order the system gives them (sort them
// before showing). With `withTargets`, links are followed to tell what
// they lead to; otherwise `target` is the entry's own kind. With
// `withFileStates`, each plain file (no link) carries its `state`.
FolderListing ListFolder(const QString& folder, bool withTargets = true,
                         LeftOvers leftOvers = LeftOvers::Remove, bool withFileStates = false);
// Removes from `folder` the temporary files that killed writes left there,
// as a listing of it does (only there below the data folder, and only
// files a write that can no longer be running named), for the folders the
// program writes into or looks into without listing them (a picture
// folder, a documents folder); gives how many went.
int RemoveLeftOvers(const QString& folder);

// The path a file or folder dialog gave, as the program reaches it. The
// dialogs decode names as UTF-8 and put U+FFFD for bytes that are not, so
// such a name is looked for among its folder's entries: the one entry that
// reads as it does, by its shown name. Nullopt when there is no such entry,
// more than one, or one that cannot be shown.
std::optional<QString> ReachablePath(const QString& picked);
