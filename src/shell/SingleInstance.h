// One running program per user and login: a lock file in the login's runtime folder, locked
// (flock) while the process holds it. The system releases the lock when the process ends,
// however it ends, so a crashed program never leaves a lock behind; the file itself stays.
// Taking it writes nothing that must reach the disk, so it costs the start no wait for it.
#pragma once

#include <QString>

namespace vantrel {

class SingleInstance {
public:
    // The lock "vantrel.lock" in the runtime folder (XDG_RUNTIME_DIR).
    SingleInstance();
    // The same lock in another folder, for tests.
    explicit SingleInstance(const QString& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock without waiting; false while another process (or holder) has it, or when
    // the file cannot be opened.
    bool tryAcquire();
    bool isHeld() const { return fd_ >= 0; }
    QString lockFilePath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace vantrel
