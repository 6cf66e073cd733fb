// One running program per user and login: a lock file in the login's runtime folder, held until
// the process ends. A lock left by a crashed process is found stale through its process id.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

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

    // Takes the lock without waiting; false while another process (or holder) has it.
    bool tryAcquire();
    bool isHeld() const;
    QString lockFilePath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace vantrel
