/*
 * Records rows into NAME.part beside the target and swaps it in only at the end. create() makes
 * the .part exclusively and starts a thread that calls fdatasync on it every kSyncInterval until
 * stopSync() wakes it through the shared mutex, flag and condition variable. commit() stops that
 * thread, syncs and closes the file, renames it over the target and syncs the folder; discard()
 * stops it and removes the file. Every path that closes the file stops the thread first, the
 * destructor included, so no sync runs on a closed descriptor. A test hook can make the Sync or
 * Rename step of commit fail.
 */
#include "cli/PartFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::cli {
namespace {

// A function-local static, so the hook exists before its first use; it starts empty, and then
// injected() returns false.
std::function<bool(PartFileStep)>& failure()
{
    static std::function<bool(PartFileStep)> failAt;
    return failAt;
}

bool injected(PartFileStep step)
{
    if (failure() && failure()(step)) {
        // Sets errno as a failing system call would, so systemReason() reports an I/O error for
        // the injected step.
        errno = EIO;
        return true;
    }
    return false;
}

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

namespace testing {
void setPartFileFailure(std::function<bool(PartFileStep)> failAt) { failure() = std::move(failAt); }
}  // namespace testing

PartFile::PartFile(QString target) : target_(std::move(target)), part_(partPathOf(target_)) {}

PartFile::~PartFile()
{
    stopSync();
    file_.close();
}

bool PartFile::create(QString* error)
{
    const QByteArray name = QFile::encodeName(part_);
    // O_EXCL makes the open fail with EEXIST when a .part is already there, so a leftover one is
    // never opened or truncated; 0666 is further reduced by the umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) {
            *error = QStringLiteral("Could not write '%1': '%2' is there, left by a recording that did not finish; it may "
                                    "hold its rows. Move it away or choose another name.")
                         .arg(target_, part_);
        } else {
            *error = QStringLiteral("Could not write '%1': %2.").arg(part_, systemReason());
        }
        return false;
    }
    // Unbuffered: each row leaves for the system as it is written, whole.
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(name.constData());
        *error = QStringLiteral("Could not write '%1': %2.").arg(part_, file_.errorString());
        return false;
    }
    // The thread gets the descriptor, but file_ keeps owning it (AutoCloseHandle), so the thread
    // must be joined before file_ is closed.
    syncer_ = std::thread([this, fd] { syncLoop(fd); });
    return true;
}

void PartFile::syncLoop(int fd)
{
    std::unique_lock lock(mutex_);
    // The predicate ends the loop only once stopping_ is set; each timeout with stopping_ false
    // syncs once more. The sync runs under the mutex, so stopSync() may wait for one sync to
    // finish.
    while (!wake_.wait_for(lock, kSyncInterval, [this] { return stopping_; })) {
        // A failure here shows again in the sync at the end, which reports it.
        ::fdatasync(fd);
    }
}

void PartFile::stopSync()
{
    // Not joinable when create() failed or the thread was already joined, so discard(), commit()
    // and the destructor may all call this.
    if (!syncer_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    syncer_.join();
}

void PartFile::truncate(qint64 size)
{
    // If ftruncate fails, the write position is left where it was.
    if (file_.isOpen() && ::ftruncate(file_.handle(), size) == 0)
        file_.seek(size);
}

void PartFile::discard()
{
    stopSync();
    file_.close();
    QFile::remove(part_);
}

bool PartFile::commit(QString* error)
{
    stopSync();
    const QString kept =
        QStringLiteral("; the recording is kept in '%1' and '%2' was not changed.").arg(part_, target_);
    if (injected(PartFileStep::Sync) || ::fdatasync(file_.handle()) != 0) {
        *error = QStringLiteral("Could not write '%1': %2").arg(part_, systemReason()) + kept;
        return false;
    }
    file_.close();
    if (injected(PartFileStep::Rename) ||
        ::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) != 0) {
        *error = QStringLiteral("Could not replace '%1': %2").arg(target_, systemReason()) + kept;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const QString folder = QFileInfo(target_).path();
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    // The reason is taken before close(), which may change errno.
    const QString reason = synced ? QString() : systemReason();
    if (dir >= 0)
        ::close(dir);
    if (!synced) {
        *error = QStringLiteral("'%1' is written but its folder '%2' could not be synced to the disk: %3.")
                     .arg(target_, folder, reason);
        return false;
    }
    return true;
}

}  // namespace vantrel::cli
