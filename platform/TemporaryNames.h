#pragma once
// The names of the write path's temporary files. Every write puts its bytes
// into a new file beside its target and renames it over the target only
// when they are all on the disk (FileIo); a process killed in the middle of
// a write leaves that file behind. Its name sets it apart from every file a
// user or the program keeps:
//
//   ".heliodex~" <process id> "~" <counter> "~" <the target's name>
//
// (the id and the counter in base 36, the target's name cut where the whole
// would be too long for the file system). No user names a file so, and no
// other name is taken for one, however much it looks like a copy of a data
// file ("MeasData.csv.bak.2", "GM-300.dat.2024.1", ...): such a file is the
// user's, listed, counted and backed up as any other. The listings
// (DiskNames, FolderReader, the plain tree copy) never show, count or copy
// a temporary file, and remove one left by a write that can no longer be
// running, but only inside the data folder (platform/DiskNames.h).
#include <QByteArray>
#include <QString>

// A name for one temporary file of this process's writes, held as running
// (never removed by a listing) for as long as the object lives.
class TemporaryName {
  public:
    // For a write of the file named `target` (its name in its folder).
    explicit TemporaryName(const QByteArray& target);
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const QByteArray& name() const { return current; }
    // Another name, when a file of the last one was there already.
    void next();

  private:
    void hold(bool held);
    QByteArray leaf;
    QByteArray current;
};

enum class TemporaryState {
    None,     // not a temporary file of the write path
    Running,  // one of a write that may still be running (in this process or another of the program)
    LeftOver, // one left by a write that ended without finishing
};
// What the entry named `name` (a file, as on disk) is.
TemporaryState TemporaryStateOf(const QByteArray& name);

// A folder the program deletes (a construction history, a customer) first
// leaves every list in one rename, to a name of the same rule:
//
//   ".heliodex~" <process id> "~" <counter> "~deleted~" <the folder's name>
//
// (the folder's name cut where the whole would be too long), and is emptied
// only then; so a kill at any step of the deletion leaves the folder whole
// under its own name, or under this one. The listings never show such a
// folder, and remove one whose deletion can no longer be running, with
// everything in it, as they do a temporary file (only inside the data
// folder). Only a real folder of exactly this form is one.
QString DeletedFolderName(const QString& name);
// What the folder named `name` (as on disk) is: None when it is no folder
// of a deletion.
TemporaryState DeletedFolderStateOf(const QByteArray& name);
