// The instance lock: one holder at a time, released when the holder ends, and stale once the
// process that left it has died without releasing it; it and an earlier version's lock (Qt's
// QLockFile on the same file) keep each other out.
#include "shell/SingleInstance.h"

#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    ASSERT_TRUE(first->tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("vantrel.lock")));

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_FALSE(second.isHeld());
    first.reset();
    EXPECT_TRUE(second.tryAcquire());
}

// A child process takes the lock and reports it through a pipe; it keeps it until killed.
TEST(SingleInstance, LockOfAnotherProcessHoldsWhileItRunsAndIsStaleWhenItDied)
{
    QTemporaryDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        SingleInstance lock(dir.path());
        const char ok = lock.tryAcquire() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');

    SingleInstance mine(dir.path());
    EXPECT_FALSE(mine.tryAcquire());

    ::kill(child, SIGKILL);  // dies holding the lock, like a crash
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(QFileInfo::exists(mine.lockFilePath()));
    EXPECT_TRUE(mine.tryAcquire());
}

TEST(SingleInstance, AnEarlierVersionsLockFileAndThisLockKeepEachOtherOut)
{
    QTemporaryDir dir;
    {
        QLockFile earlier(dir.filePath("vantrel.lock"));
        earlier.setStaleLockTime(0);
        ASSERT_TRUE(earlier.tryLock(0));
        SingleInstance mine(dir.path());
        EXPECT_FALSE(mine.tryAcquire()) << "an earlier version is running";
    }
    SingleInstance mine(dir.path());
    ASSERT_TRUE(mine.tryAcquire()) << "the earlier version has ended";
    QLockFile earlier(dir.filePath("vantrel.lock"));
    earlier.setStaleLockTime(0);
    EXPECT_FALSE(earlier.tryLock(0)) << "this version is running";
    EXPECT_EQ(earlier.error(), QLockFile::LockFailedError);
}

}  // namespace
}  // namespace vantrel
