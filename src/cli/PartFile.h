// A file a user keeps that grows while the work goes on (a recording): written to a visible
// "NAME.part" beside the target, each write going straight to the system (a crash, a kill or a
// closed session leaves every row written), synced to the disk every few seconds on a thread of
// its own (a slow disk never stalls the line), and renamed over the target in one step at the end.
// The target is untouched until then. An existing .part is never replaced: it is what an earlier
// run that did not finish left, and the user's.
#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vantrel::cli {

class PartFile {
public:
    // target: the file to replace at the end, any symbolic link already followed.
    explicit PartFile(QString target);
    // Leaves the .part as it is unless discard() or commit() dealt with it.
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    static QString partPathOf(const QString& target) { return target + QStringLiteral(".part"); }

    // Creates the .part, never over an existing one; false with a message naming the file.
    bool create(QString* error);
    QIODevice& device() { return file_; }
    const QString& target() const { return target_; }
    const QString& partPath() const { return part_; }

    // Cuts the .part back to size bytes: a write the disk refused half way leaves no torn row.
    void truncate(qint64 size);
    // Removes the .part: nothing of the user's is in it.
    void discard();
    // Syncs the .part, renames it over the target and syncs the folder; false with the reason
    // (the .part then stays, with all it holds, and the target is as it was).
    bool commit(QString* error);

    // How often the .part is synced to the disk while it grows.
    static constexpr std::chrono::seconds kSyncInterval{5};

private:
    void syncLoop(int fd);
    void stopSync();

    QString target_;
    QString part_;
    QFile file_;
    std::thread syncer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

// The steps of commit, for tests that make one of them fail.
enum class PartFileStep { Sync, Rename };

namespace testing {
// While set, the step for which it returns true fails as if the system had refused it.
void setPartFileFailure(std::function<bool(PartFileStep)> failAt);
}  // namespace testing

}  // namespace vantrel::cli
