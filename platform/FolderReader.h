#pragma once
// Reads many small files of one folder tree quickly: the folder is opened
// once and every file is looked up relative to it, without the per-file
// bookkeeping of QFile. For scans over thousands of files (the customer
// list, the catalogue); single files go through FileIo. Names are taken to
// and from the disk as platform/DiskNames.h says; the temporary files of
// writes are never listed, and those of killed writes are removed as the
// folder is listed, where it lies below the data folder.
#include "platform/DiskNames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FolderReader {
  public:
    // Opens `folder`; a folder that cannot be opened reads as empty.
    explicit FolderReader(const QString& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    bool isOpen() const { return fd >= 0; }
    // The real folders directly in the folder (no links, not "." or ".."),
    // in the order the system lists them; the entries left out of the list
    // (platform/DiskNames.h), links to folders among them, go to `leftOut`
    // when given.
    QStringList subfolders(NamesLeftOut* leftOut = nullptr) const;
    // The plain files directly in the folder (no links), in the order the
    // system lists them, names left out as above (links to files among
    // them). Like subfolders(), it takes each entry's kind from the listing
    // itself, with no status call per entry where the file system gives it
    // (a link is looked through to tell what it leads to).
    QStringList files(NamesLeftOut* leftOut = nullptr) const;
    // True when `relative` names a file (a link to a file counts).
    bool isFile(const QString& relative) const;
    // The bytes of the file `relative`; nullopt when it cannot be opened or
    // read, or is no plain file (a pipe, a device: never waited on).
    std::optional<QByteArray> read(const QString& relative) const;

    enum class ReadOutcome { Read, Failed, TooLarge };
    // Reads the file `relative` into `bytes` when it holds at most `limit`
    // bytes; a larger file is read no further than just past the limit (not
    // at all when its status tells it is larger).
    ReadOutcome readAtMost(const QString& relative, qint64 limit, QByteArray& bytes) const;

  private:
    QStringList entries(bool folders, NamesLeftOut* leftOut) const;
    QString folder;
    int fd = -1;
};
