#include "link/serial/SerialPortAdapter.h"

#include "link/CommPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vantrel {

namespace {
constexpr int DrainLimitMs = 100;
// A line that never stops sending cannot hold a discard up for long.
constexpr int DiscardReadsMax = 64;

// Bytes the system has received that Qt has not read yet: its read notification may still be
// waiting in the event queue behind the timer that asks.
qsizetype unreadInSystem(const QSerialPort& port)
{
    int count = 0;
    if (const int fd = static_cast<int>(port.handle()); fd >= 0 && ::ioctl(fd, FIONREAD, &count) == 0 && count > 0)
        return count;
    return 0;
}

// Why a path that QSerialPort could not open is no serial device at all: a regular file, a folder,
// or a device that is not a terminal (/dev/null). Empty when it may be one.
QString notASerialDevice(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    if (S_ISREG(st.st_mode))
        return QStringLiteral("not a serial device (a regular file)");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("not a serial device (a folder)");
    if (!S_ISCHR(st.st_mode))
        return QStringLiteral("not a serial device");
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal ? QString() : QStringLiteral("not a serial device (not a terminal)");
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool processAlive(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// The other processes that hold the device: the one its UUCP lock file names, then every one with
// the device open (what fuser finds; only the user's own processes are seen without root). The
// process except is left out (0 for none).
QList<qint64> portHolders(const QString& path, qint64 except)
{
    QList<qint64> holders;
    const QString base = QFileInfo(path).fileName();
    for (const char* folder : {"/var/lock", "/run/lock"}) {
        QFile lock(QStringLiteral("%1/LCK..%2").arg(QLatin1String(folder), base));
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = QString::fromLatin1(lock.readLine()).trimmed().toLongLong();
        if (pid != except && processAlive(pid) && !holders.contains(pid))
            holders.append(pid);
    }
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : processes) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == except || holders.contains(pid))
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(entry));
        const QStringList links = fds.entryList(QDir::System | QDir::NoDotAndDotDot);
        if (std::any_of(links.begin(), links.end(),
                        [&](const QString& fd) { return QFileInfo(fds.filePath(fd)).symLinkTarget() == target; }))
            holders.append(pid);
    }
    return holders;
}

// "cat (process 4711), minicom (process 4712)".
QString holdersText(const QList<qint64>& pids)
{
    QStringList named;
    for (const qint64 pid : pids) {
        const QString name = processName(pid);
        named.append(QStringLiteral("%1 (process %2)").arg(name.isEmpty() ? QStringLiteral("unknown") : name,
                                                            QString::number(pid)));
    }
    return named.join(QStringLiteral(", "));
}

}  // namespace

SerialPortAdapter::SerialPortAdapter(QObject* parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &SerialPortAdapter::gather);
}

SerialPortAdapter::~SerialPortAdapter()
{
    handler_ = {};
    close();
}

SerialOpenResult SerialPortAdapter::open(const QString& devicePath)
{
    if (isOpen())
        close();
    buffer_.clear();
    expected_ = 0;
    requestBytes_ = 0;
    const std::optional<CommPort> port = CommPort::fromText(devicePath);
    network_ = false;
    if (port && port->isNetwork()) {
        if (!net_) {
            SerialOpenResult result;
            net_ = makeNetworkConnection(&result.errorText);
            if (!net_)
                return result;
            net_->setArrivedHandler([this] { gather(); });
        }
        network_ = true;
        return net_->open(*port);
    }
    devicePath_ = devicePath;
    return openSerial(devicePath);
}

SerialOpenResult SerialPortAdapter::openSerial(const QString& devicePath)
{
    port_.setPortName(devicePath);
    port_.setBaudRate(QSerialPort::Baud38400);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(0);  // unlimited: nothing the drive sends is lost before we look
    if (port_.open(QIODevice::ReadWrite))
        return {true, {}, false};
    SerialOpenResult result;
    result.errorText = port_.errorString();
    result.permissionError = port_.error() == QSerialPort::PermissionError;
    port_.clearError();
    if (const QString notSerial = notASerialDevice(devicePath); !notSerial.isEmpty()) {
        result.errorText = notSerial;
        result.permissionError = false;
    } else if (result.permissionError) {
        // Busy, not forbidden: the dialout group would not help, not even root.
        if (const QList<qint64> holders = portHolders(devicePath, 0); !holders.isEmpty()) {
            result.errorText = QStringLiteral("in use by another program: %1").arg(holdersText(holders));
            result.permissionError = false;
        }
    }
    return result;
}

void SerialPortAdapter::close()
{
    if (network_) {
        net_->close();
    } else if (port_.isOpen()) {
        // A drive command is written just before the line closes: it must reach the drive.
        port_.flush();
        if (port_.bytesToWrite() > 0)
            port_.waitForBytesWritten(DrainLimitMs);
        if (const int fd = static_cast<int>(port_.handle()); fd >= 0)
            ::tcdrain(fd);
        port_.close();
    }
    buffer_.clear();
    expected_ = 0;
}

bool SerialPortAdapter::isOpen() const { return network_ ? net_->isOpen() : port_.isOpen(); }

void SerialPortAdapter::write(const QByteArray& bytes)
{
    if (!isOpen())
        return;
    if (network_) {
        if (expected_ > 0) {
            requestBytes_ = bytes.size();
            net_->requestSent();
        }
        net_->write(bytes);
        return;
    }
    port_.write(bytes);
    port_.flush();
}

void SerialPortAdapter::setExpectedLength(int length)
{
    expected_ = length;
    // Bytes may already be waiting: they are handed over from the event loop, never from here.
    if (expected_ > 0 && buffer_.size() >= expected_)
        scheduleDelivery();
}

qsizetype SerialPortAdapter::discardInput()
{
    if (network_) {
        buffer_ += net_->takeArrived();
        const qsizetype count = buffer_.size();
        buffer_.clear();
        net_->purgeFarSide();
        return count;
    }
    // What the system holds is read and counted before it is thrown away, never flushed unseen: a
    // byte that arrives between a count and a flush could be the one that shows the replies were
    // read one byte off. A byte that arrives after this stays for the next look.
    if (port_.isOpen()) {
        buffer_ += port_.readAll();
        for (int i = 0; i < DiscardReadsMax && unreadInSystem(port_) > 0 && port_.waitForReadyRead(0); ++i)
            buffer_ += port_.readAll();
    }
    return std::exchange(buffer_, {}).size();
}

qsizetype SerialPortAdapter::bytesWaiting()
{
    if (network_) {
        buffer_ += net_->takeArrived();
        return buffer_.size();
    }
    if (!port_.isOpen())
        return buffer_.size();
    buffer_ += port_.readAll();
    return buffer_.size() + unreadInSystem(port_);
}

void SerialPortAdapter::setReplyReadyHandler(ReplyReadyHandler handler) { handler_ = std::move(handler); }

int SerialPortAdapter::roundTripMs() const { return network_ ? net_->roundTripMs() : 0; }

QString SerialPortAdapter::otherHolders() const
{
    if (network_ || devicePath_.isEmpty())
        return {};
    return holdersText(portHolders(devicePath_, QCoreApplication::applicationPid()));
}

QString SerialPortAdapter::lineFault() const
{
    return network_ && net_->isOpen() && net_->isBroken() ? net_->breakReason() : QString();
}

void SerialPortAdapter::gather()
{
    buffer_ += network_ ? net_->takeArrived() : port_.readAll();
    deliver();
}

void SerialPortAdapter::scheduleDelivery()
{
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            deliveryScheduled_ = false;
            deliver();
        },
        Qt::QueuedConnection);
}

void SerialPortAdapter::deliver()
{
    // A handler that opens a message box runs an event loop; what arrives meanwhile waits here
    // until it returns.
    if (delivering_)
        return;
    while (handler_ && isOpen() && expected_ > 0 && buffer_.size() >= expected_) {
        const QByteArray bytes = std::exchange(buffer_, {});
        if (network_)
            net_->replyReceived(requestBytes_, bytes.size());
        delivering_ = true;
        handler_(bytes);
        delivering_ = false;
    }
}

}  // namespace vantrel
