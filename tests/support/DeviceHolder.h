// A program that holds a device open without locking it, as a terminal or a forgotten `cat` on
// a serial port does: `cat DEVICE` in a process of its own, its output thrown away, until the
// object goes.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <chrono>

namespace vantrel::test {

class DeviceHolder {
public:
    explicit DeviceHolder(const QString& device) : device_(QFileInfo(device).canonicalFilePath())
    {
        cat_.setStandardOutputFile(QProcess::nullDevice());
        cat_.start(QStringLiteral("cat"), {device});
    }
    ~DeviceHolder()
    {
        cat_.kill();
        cat_.waitForFinished(10'000);
    }
    DeviceHolder(const DeviceHolder&) = delete;
    DeviceHolder& operator=(const DeviceHolder&) = delete;

    qint64 pid() const { return cat_.processId(); }

    // Waits until the process has the device open, as its /proc/PID/fd shows; false when it did
    // not within the limit (or did not start).
    bool waitUntilHolding(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        if (!cat_.waitForStarted(static_cast<int>(limit.count())))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
        while (std::chrono::steady_clock::now() < deadline && cat_.state() == QProcess::Running) {
            for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
                if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device_)
                    return true;
            }
            QThread::msleep(5);
        }
        return false;
    }

private:
    QString device_;
    QProcess cat_;
};

}  // namespace vantrel::test
