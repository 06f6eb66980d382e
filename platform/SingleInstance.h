#pragma once
// The single-instance lock: a lock file in the runtime folder, held for the
// life of the process (a lock left by a process that died is taken over).
#include <QString>

#include <memory>

class QLockFile;

// A lock held; released when destroyed.
class InstanceLockFile {
  public:
    explicit InstanceLockFile(std::unique_ptr<QLockFile> lock);
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

  private:
    std::unique_ptr<QLockFile> lock;
};

enum class InstanceLockOutcome {
    Held,        // this process holds the lock now
    HeldByOther, // another living process holds it
    Unavailable, // the lock cannot be written at all (no runtime folder)
};
// Takes the lock file `name` in `folder` (made when missing) without
// waiting; with Held, `held` keeps it.
InstanceLockOutcome LockSingleInstance(const QString& folder, const QString& name,
                                       std::unique_ptr<InstanceLockFile>& held);
