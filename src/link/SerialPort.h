// The serial line as the link engine sees it. The program uses the QSerialPort adapter; tests
// use a fake port on a manual clock.
//
// Receive contract: as soon as at least expectedLength() bytes wait and that length is above 0,
// the reply-ready handler gets every waiting byte, once. With a length of 0 nothing is delivered
// and bytes keep waiting. Delivery never happens inside a call into the port (write,
// setExpectedLength, ...): only from the event loop, so the engine is never re-entered.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vantrel {

struct SerialOpenResult {
    bool ok = false;
    QString errorText;          // the system's reason when the open failed
    bool permissionError = false;
};

class SerialPort {
public:
    using ReplyReadyHandler = std::function<void(const QByteArray&)>;

    virtual ~SerialPort() = default;

    virtual SerialOpenResult open(const QString& devicePath) = 0;
    // Lets everything written so far leave the PC before the line closes.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void setExpectedLength(int length) = 0;
    // Throws away every waiting byte and returns how many there were.
    virtual qsizetype discardInput() = 0;
    // How many bytes wait now, without taking them.
    virtual qsizetype bytesWaiting() = 0;
    virtual void setReplyReadyHandler(ReplyReadyHandler handler) = 0;
    // The time a byte takes to the drive's line and back beyond the line itself, in milliseconds:
    // 0 on a serial device, the connection's round trip through a device server on the network.
    virtual int roundTripMs() const { return 0; }
    // Why the line is known to be dead while it is still open (a connection the far side closed),
    // or empty.
    virtual QString lineFault() const { return {}; }
    // The other programs that have the serial device open, named with their processes ("cat
    // (process 4711)"), or empty: one that reads the line takes replies meant for this program,
    // which then sees a drive that does not answer. Empty for a port on the network.
    virtual QString otherHolders() const { return {}; }
};

}  // namespace vantrel
