#pragma once
// File and folder helpers every subsystem uses. They take full paths, keep
// nothing open between calls and report their own failures, so that callers
// only look at the result.
#include "platform/DiskNames.h"
#include "platform/FileIo.h"
#include "platform/PathText.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The file's own name as the folder lists it, or empty: for an empty path,
// a path of 256 or more characters, a folder, a hidden file or nothing.
QString FileCheck(const QString& path);
// The folder's own name, or empty (same rules; a trailing "/" is accepted).
QString FolderCheck(const QString& path);
// Creates the folder with every missing parent; true when it exists after.
bool MakeFolder(const QString& path);
// Deletes a folder tree; 0 when deleted, else the error number (70, 76, ...)
// after the standard error report titled "DlFol".
int DlFol(const QString& path);
// The first step of a deletion that is whole or not done as the next start
// sees it: the folder leaves every list in one rename, to a name of the
// program's own (SetAsideForDeletionOrThrow, platform/FileIo.h), and its
// new path is given, for DlFol to remove; a kill before that ends leaves
// the rest to the next listing. When anything in it would stop its
// removal, or the rename fails, the standard error report titled "DlFol"
// is shown, nothing has changed, and the path given is empty.
QString SetFolderAside(const QString& path);
// Copies a folder tree into `destination` (created or merged into); an
// existing file is replaced only with `overwrite`, else the copy stops with
// the report titled "FolCopy". Links inside the tree are never followed.
// Names are copied byte for byte, whatever they hold; a name the
// destination holds in the other spelling is copied into that entry
// (CopyTreeOrThrow); a code page 932 name the source holds in UTF-8 as
// well is not copied. True when the whole tree was copied.
bool FolCopy(const QString& source, const QString& destination, bool overwrite);
// The same with the choice of what happens to existing files
// (ExistingFiles), and of entries not to copy (CopyPassOver). The source's
// names held twice that were left out go to `twins` (paths below the
// source, as shown), for the caller to name them; the tree is not whole
// then.
bool CopyFolderTree(const QString& source, const QString& destination, ExistingFiles mode,
                    const CopyPassOver& passOver = {}, QStringList* twins = nullptr);
// The plain copy of a tree of platform/FileIo (for the backup): its first
// failure is reported titled "FolCopy", the copy goes on with the next
// entry, and the windows repaint meanwhile.
TreeCopy CopyTreePlainly(const QString& source, const QString& destination);
// True when `path` (existing or not) is `folder` or lies below it, each
// taken at its real place (links on the way resolved).
bool PathIsInside(const QString& path, const QString& folder);
// One more than the number of line feeds in the file (1 for an empty file);
// 0 after the report for a missing file.
std::int32_t GetFileLine(const QString& path);
// "yyyy/MM/dd HH:mm:ss" of the file's last write, the hour being the UTC
// hour plus nine without carry into the date (09 to 32); empty when missing.
QString GetFileStamp(const QString& path);
// The number of files of any name in `folder` (hidden ones too); 0 when
// the folder is missing.
int FileCount(const QString& folder);
// True when `folder` has a direct subfolder named `name` (any letter case).
// A missing folder throws AppError to the caller.
bool SubFolderExists(const QString& folder, const QString& name);

// What a folder listing keeps.
enum class ListedKind {
    Folders,      // real folders (links to folders left out)
    Files,        // regular files (links left out)
    FilesOrLinks, // regular files and links to regular files
};
// The order of a folder's list.
enum class ListedOrder {
    IgnoringCase,   // by name without regard to case (as Windows lists them)
    CharacterCodes, // by the names' UTF-16 code units
};
// The names of `folder`'s entries of that kind, hidden ones (dot-names)
// left out, sorted in `order`; with `pattern`, only
// names matching that wildcard ("?" one character, "*" any; letter case
// ignored). Whatever bytes a name holds it is listed (see
// platform/DiskNames.h); names left out of it, and links the list would
// otherwise hold, are reported, naming the folder (ReportNamesNotShown),
// unless `report` is false (a look-up of one name, not a list).
QStringList ListFolderNames(const QString& folder, ListedKind kind, const QString& pattern = QString(),
                            bool report = true, ListedOrder order = ListedOrder::IgnoringCase);
// True when `name` matches the wildcard `pattern` ("?" exactly one
// character, "*" any run; letter case ignored).
bool WildcardMatch(const QString& name, const QString& pattern);
// UI text of the links a list leaves out.
inline constexpr int UiTextLinksLeftOut = 996;
// Tells the user that names of `leftOut.folder` are left out of its list,
// naming them: those that cannot be shown (947), those held twice, in
// UTF-8 and as code page 932 bytes (949), and links (996). Each name is
// told of once a run; nothing when every name was told of already. Safe
// from any thread (the box is shown on the main thread).
void ReportNamesNotShown(const NamesLeftOut& leftOut);
// Names for a message, one a line: the first ten of a long list, then UI
// text UiTextMoreNames and how many more (NamesForABox, platform/Dialogs.h),
// so that the box fits the screen.
inline constexpr int UiTextMoreNames = 880;
QString NameLines(const QStringList& names);
// Forgets which names were told of (tests).
void ForgetNamesReported();
