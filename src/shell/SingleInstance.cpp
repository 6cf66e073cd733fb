#include "shell/SingleInstance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantrel {

SingleInstance::SingleInstance()
    : SingleInstance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
{
}

SingleInstance::SingleInstance(const QString& folder) : path_(QDir(folder).filePath(QStringLiteral("vantrel.lock"))) {}

SingleInstance::~SingleInstance()
{
    // Closing releases the lock. The file stays: removing it would let a program that has just
    // opened it lock a file no other program can find.
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::tryAcquire()
{
    if (fd_ >= 0)
        return true;
    const QByteArray file = QFile::encodeName(path_);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The owner, as a lock file of Qt's (QLockFile) names it: an earlier version of the
    // program, which judges the file by it, sees a running owner and leaves it alone.
    const QByteArray owner = QByteArray::number(::getpid()) + "\n\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, owner.constData(), static_cast<size_t>(owner.size()), 0);
    fd_ = fd;
    return true;
}

}  // namespace vantrel
