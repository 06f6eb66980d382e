#pragma once
// What a data file held when this window read it. Another copy of the
// program on a shared data folder, or a user with an editor, may save the
// same file while this window shows it. A command that writes such a file
// again first checks that the file still holds what this window read, so
// that it never writes its older view of the whole file over another's
// saved edit: where the file changed, the command names it and writes
// nothing, and the user chooses the customer, model or history again.
//
// A window that writes a file itself takes what it wrote as seen, so that
// several saves in a row are never taken for another's change.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// UI text telling that files were changed outside this window since it
// showed them, and that nothing was saved.
inline constexpr int UiChangedOutside = 867;

struct SeenFile {
    QString path;
    bool present = false; // a file was there
    QByteArray digest;    // the fingerprint of its bytes

    bool operator==(const SeenFile&) const = default;
};

// The file `path` as read: `bytes`, or none when no file was there.
SeenFile SeenAs(const QString& path, const std::optional<QByteArray>& bytes);
// The file `path` as the disk holds it now. A file that cannot be read
// counts as present with bytes no read ever gives, so that it is never
// taken for the one seen.
SeenFile SeenNow(const QString& path);
// True when `path` holds now what `seen` says it held: the same bytes, or
// still no file.
bool StillAsSeen(const SeenFile& seen);
// The paths of `seen` that no longer hold what was seen, in order.
QStringList ChangedSinceSeen(const QList<SeenFile>& seen);
// Tells the user in one box (exclamation, OK) that the files `paths` were
// changed outside this window since it showed them and that nothing was
// written (UI text UiChangedOutside, then each path on a line of its own).
void TellChangedOutside(const QStringList& paths, QWidget* owner = nullptr);
