#include "shell/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace vantrel {

SingleInstance::SingleInstance()
    : SingleInstance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
{
}

SingleInstance::SingleInstance(const QString& folder)
    : path_(QDir(folder).filePath(QStringLiteral("vantrel.lock"))), lock_(std::make_unique<QLockFile>(path_))
{
    // Never stale by age: the program may run for weeks. Staleness is judged by the process id.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    return lock_->isLocked() || lock_->tryLock(0);
}

bool SingleInstance::isHeld() const
{
    return lock_->isLocked();
}

}  // namespace vantrel
