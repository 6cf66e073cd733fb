#include "link/serial/SerialPortAdapter.h"

#include <QMetaObject>

#include <utility>

#include <sys/ioctl.h>
#include <termios.h>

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
    if (port_.isOpen())
        close();
    port_.setPortName(devicePath);
    port_.setBaudRate(QSerialPort::Baud38400);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(0);  // unlimited: nothing the drive sends is lost before we look
    buffer_.clear();
    expected_ = 0;
    if (!port_.open(QIODevice::ReadWrite)) {
        SerialOpenResult result;
        result.errorText = port_.errorString();
        result.permissionError = port_.error() == QSerialPort::PermissionError;
        port_.clearError();
        return result;
    }
    return {true, {}, false};
}

void SerialPortAdapter::close()
{
    if (!port_.isOpen())
        return;
    // A drive command is written just before the line closes: it must reach the drive.
    port_.flush();
    if (port_.bytesToWrite() > 0)
        port_.waitForBytesWritten(DrainLimitMs);
    if (const int fd = static_cast<int>(port_.handle()); fd >= 0)
        ::tcdrain(fd);
    port_.close();
    buffer_.clear();
    expected_ = 0;
}

bool SerialPortAdapter::isOpen() const { return port_.isOpen(); }

void SerialPortAdapter::write(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return;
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
    if (!port_.isOpen())
        return buffer_.size();
    buffer_ += port_.readAll();
    return buffer_.size() + unreadInSystem(port_);
}

void SerialPortAdapter::setReplyReadyHandler(ReplyReadyHandler handler) { handler_ = std::move(handler); }

void SerialPortAdapter::gather()
{
    buffer_ += port_.readAll();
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
    while (handler_ && port_.isOpen() && expected_ > 0 && buffer_.size() >= expected_) {
        const QByteArray bytes = std::exchange(buffer_, {});
        delivering_ = true;
        handler_(bytes);
        delivering_ = false;
    }
}

}  // namespace vantrel
