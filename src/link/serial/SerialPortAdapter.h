// The drive's serial line on QSerialPort: 38400 baud, 8N1, no flow control. It gathers what
// arrives and hands it to the link engine under the receive contract of SerialPort. Line errors
// are not reported: a dead or unplugged line shows up as missing replies, which take the link
// offline after the third.
#pragma once

#include "link/SerialPort.h"

#include <QObject>
#include <QSerialPort>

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

private:
    void gather();
    void deliver();
    void scheduleDelivery();

    QSerialPort port_;
    QByteArray buffer_;
    int expected_ = 0;
    bool delivering_ = false;
    bool deliveryScheduled_ = false;
    ReplyReadyHandler handler_;
};

}  // namespace vantrel
