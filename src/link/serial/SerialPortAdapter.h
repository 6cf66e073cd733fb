// The drive's line: a serial device on QSerialPort (38400 baud, 8N1, no flow control), or a
// serial device server on the network (NetworkConnection, loaded with the first network port)
// when the port is one of the URL forms. It gathers what arrives and hands it to the link engine
// under the receive contract of SerialPort.
// Line errors are not reported: a dead or unplugged line, or a connection the far side closed,
// shows up as missing replies, which take the link offline after the third.
#pragma once

#include "link/SerialPort.h"
#include "link/serial/NetworkConnection.h"

#include <QObject>
#include <QSerialPort>

#include <memory>

namespace vantrel {

class SerialPortAdapter : public QObject, public SerialPort {
    Q_OBJECT
public:
    explicit SerialPortAdapter(QObject* parent = nullptr);
    ~SerialPortAdapter() override;

    SerialOpenResult open(const QString& devicePath) override;
    void close() override;
    bool isOpen() const override;
    void write(const QByteArray& bytes) override;
    void setExpectedLength(int length) override;
    qsizetype discardInput() override;
    qsizetype bytesWaiting() override;
    void setReplyReadyHandler(ReplyReadyHandler handler) override;
    int roundTripMs() const override;
    QString lineFault() const override;
    QString otherHolders() const override;

private:
    SerialOpenResult openSerial(const QString& devicePath);
    void gather();
    void deliver();
    void scheduleDelivery();

    QSerialPort port_;
    std::unique_ptr<NetworkConnection> net_;  // made when a network port first opens
    bool network_ = false;
    QString devicePath_;  // the serial device last opened
    QByteArray buffer_;
    int expected_ = 0;
    qsizetype requestBytes_ = 0;  // the last request's bytes, for the round trip of its reply
    bool delivering_ = false;
    bool deliveryScheduled_ = false;
    ReplyReadyHandler handler_;
};

}  // namespace vantrel
