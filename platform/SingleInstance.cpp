#include "platform/SingleInstance.h"

#include "platform/FileIo.h"

#include <QLockFile>

InstanceLockFile::InstanceLockFile(std::unique_ptr<QLockFile> l) : lock(std::move(l)) {}

InstanceLockFile::~InstanceLockFile() = default;

InstanceLockOutcome LockSingleInstance(const QString& folder, const QString& name,
                                       std::unique_ptr<InstanceLockFile>& held)
{
    MakeFolderPath(folder);
    // The runtime folder is the system's own, named in UTF-8: Qt's lock
    // file reaches it.
    auto lock = std::make_unique<QLockFile>(folder + u'/' + name);
    // A lock left by a process that died is taken over; a living one is not.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held = std::make_unique<InstanceLockFile>(std::move(lock));
        return InstanceLockOutcome::Held;
    }
    return lock->error() == QLockFile::LockFailedError ? InstanceLockOutcome::HeldByOther
                                                        : InstanceLockOutcome::Unavailable;
}
