// Recordings that the test ends, not a clock: started without --seconds (or with an end far
// beyond the test's needs) and stopped with Ctrl+C's SIGINT once the test has seen what it
// waits for. On a busy machine such a recording lasts longer; it never holds less than the
// test needs.
#pragma once

#include "cli/CliFixture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace vantrel::test {

// The rows of a recording's CSV so far: its whole lines after the header. A recording writes
// them to FILE.part while it runs.
inline qsizetype recordedRows(const QString& csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qsizetype lines = file.readAll().count('\n');
    return lines > 0 ? lines - 1 : 0;
}

// Waits until the recording's FILE.part holds ROWS rows, up to a deadline far beyond what a
// loaded machine needs; false when the deadline passed or the recording ended first.
inline bool waitForRecordedRows(QProcess& recording, const QString& csvPath, qsizetype rows, int timeoutMs = 120'000)
{
    const QString part = csvPath + QStringLiteral(".part");
    const QDeadlineTimer deadline(timeoutMs);
    while (recordedRows(part) < rows) {
        if (deadline.hasExpired() || recording.state() == QProcess::NotRunning)
            return false;
        // The test's own peers (a relay, a broker reader) and the process's state run on this
        // thread's event loop.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Ends a running vantrel-cli as Ctrl+C does and waits for it.
inline CliRun interruptCliProcess(QProcess& process)
{
    process.waitForStarted();
    EXPECT_EQ(process.state(), QProcess::Running) << "it ended before the test stopped it";
    if (process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    return finishCliProcess(process);
}

}  // namespace vantrel::test
