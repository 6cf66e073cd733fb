// A serial port on the manual clock that logs every byte the engine writes, with its virtual
// time, and keeps the receive contract: bytes pushed in by the fake drive are delivered once at
// least the expected length waits, never from inside a call of the engine.
#pragma once

#include "link/SerialPort.h"
#include "support/link/ManualClock.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace vantrel::test {

struct SentBytes {
    std::int64_t at = 0;
    QByteArray bytes;
    bool portOpen = true;
};

class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(ManualClock& clock) : clock_(clock) {}

    SerialOpenResult open(const QString& devicePath) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void write(const QByteArray& bytes) override;
    void setExpectedLength(int length) override;
    qsizetype discardInput() override;
    qsizetype bytesWaiting() override { return buffer_.size(); }
    void setReplyReadyHandler(ReplyReadyHandler handler) override { handler_ = std::move(handler); }

    // The drive's side.
    void inject(const QByteArray& bytes);
    std::function<void(const QByteArray&)> onWritten;

    void failNextOpen(const QString& text, bool permission) { openFailure_ = SerialOpenResult{false, text, permission}; }

    int expectedLength() const { return expected_; }
    qsizetype waiting() const { return buffer_.size(); }
    const std::vector<SentBytes>& sent() const { return sent_; }
    QByteArray allSent() const;
    // Bytes written since the given position in the log.
    QByteArray sentSince(std::size_t from) const;
    std::vector<QString> openedPaths;
    int closeCount = 0;

private:
    void deliver();

    ManualClock& clock_;
    bool open_ = false;
    int expected_ = 0;
    bool delivering_ = false;
    QByteArray buffer_;
    std::vector<SentBytes> sent_;
    std::optional<SerialOpenResult> openFailure_;
    ReplyReadyHandler handler_;
};

}  // namespace vantrel::test
