/*
 * Keeps the engine's receive contract on virtual time. The drive side injects bytes into a buffer,
 * and the reply handler receives the whole buffer once it holds at least the expected length.
 * Re-entry is blocked so one handler call never runs inside another.
 */
#include "support/link/FakeSerialPort.h"

#include <utility>

namespace vantrel::test {

SerialOpenResult FakeSerialPort::open(const QString& devicePath)
{
    openedPaths.push_back(devicePath);
    // A queued failure is used once, and the next open succeeds.
    if (openFailure_)
        return *std::exchange(openFailure_, std::nullopt);
    open_ = true;
    buffer_.clear();
    expected_ = 0;
    return {true, {}, false};
}

void FakeSerialPort::close()
{
    if (!open_)
        return;
    open_ = false;
    ++closeCount;
    buffer_.clear();
    expected_ = 0;
}

void FakeSerialPort::write(const QByteArray& bytes)
{
    sent_.push_back({clock_.now(), bytes, open_});
    if (open_ && onWritten)
        onWritten(bytes);
}

void FakeSerialPort::setExpectedLength(int length)
{
    expected_ = length;
    // Enough is already waiting, so delivery is scheduled for the next advance instead of running
    // inside this call of the engine.
    if (expected_ > 0 && buffer_.size() >= expected_)
        clock_.schedule(clock_.now(), [this] { deliver(); });
}

qsizetype FakeSerialPort::discardInput() { return std::exchange(buffer_, {}).size(); }

void FakeSerialPort::inject(const QByteArray& bytes)
{
    if (!open_)
        return;
    buffer_ += bytes;
    deliver();
}

void FakeSerialPort::deliver()
{
    if (delivering_)
        return;
    // The loop catches bytes injected while the handler ran, because that inner deliver returned
    // at once. With expected 4 and 6 buffered, all 6 go over in one call.
    while (handler_ && open_ && expected_ > 0 && buffer_.size() >= expected_) {
        const QByteArray bytes = std::exchange(buffer_, {});
        delivering_ = true;
        handler_(bytes);
        delivering_ = false;
    }
}

QByteArray FakeSerialPort::allSent() const { return sentSince(0); }

QByteArray FakeSerialPort::sentSince(std::size_t from) const
{
    QByteArray all;
    for (std::size_t i = from; i < sent_.size(); ++i)
        all += sent_[i].bytes;
    return all;
}

}  // namespace vantrel::test
