// The drive's line through a serial device server on the network: a TCP connection to the
// server's raw TCP port ("socket://"), or a Telnet connection with the COM port option
// ("rfc2217://"), through which the program sets the far port to 38400 baud, 8N1, no flow control,
// and asks the server to purge what it holds when the link clears its input. It carries the
// drive's bytes both ways as they are (Telnet doubles 0xFF on the wire) and measures the
// connection's round trip, which the link adds to its reply time limit and quiet wait.
//
// Nothing here listens: the program only connects. A connection that breaks stays "open" to the
// link, which then hears nothing, as on a pulled serial cable, until it goes offline; the next
// open connects again.
//
// Built into the module vantrel_network.so (NetworkConnection.h), which the program loads when a
// network port first opens.
#pragma once

#include "link/CommPort.h"
#include "link/SerialPort.h"
#include "link/serial/NetworkConnection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>

#include <array>
#include <cstdint>
#include <functional>

struct telnet_t;
union telnet_event_t;

namespace vantrel {

class NetworkLine : public QObject, public NetworkConnection {
    Q_OBJECT
public:
    explicit NetworkLine(QObject* parent = nullptr);
    ~NetworkLine() override;

    // Connects within NetworkConnectLimitMs. Runs no event loop: it blocks, as opening a serial
    // device does.
    SerialOpenResult open(const CommPort& port) override;
    // Lets the bytes written so far leave before the connection closes.
    void close() override;
    bool isOpen() const override { return open_; }
    // True once the far side has closed the connection or it failed.
    bool isBroken() const override { return broken_; }
    QString breakReason() const override { return breakReason_; }

    void write(const QByteArray& bytes) override;
    // The drive's bytes that have arrived (Telnet commands taken out), and the system's unread
    // bytes read in first. Never calls the arrival handler from inside.
    QByteArray takeArrived() override;
    // Asks the far side to throw away what it has received from the drive and not sent yet.
    void purgeFarSide() override;

    // The connection's round trip in milliseconds, rounded up: the system's measure of the TCP
    // connection, or a longer one seen at the protocol level (a tunnel or a relay hides its
    // delay from TCP): Telnet's answers, and the drive's replies less their time on the wire.
    int roundTripMs() const override;
    // A request of `sent` bytes went out that waits for a reply of `expected` bytes; its reply
    // came whole (the caller's clock).
    void requestSent() override;
    void replyReceived(qsizetype bytesSent, qsizetype bytesReceived) override;

    void setArrivedHandler(std::function<void()> handler) override { arrivedHandler_ = std::move(handler); }

private:
    static void telnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void onTelnetEvent(const telnet_event_t& event);
    void onReadyRead();
    void onDisconnected();
    void readSocket();
    QString connectFailure(QAbstractSocket::SocketError error) const;
    bool negotiateComPort(const QElapsedTimer& since);
    void sendComPort(std::uint8_t command, const QByteArray& value);
    void addSample(double ms);

    QTcpSocket socket_;
    telnet_t* telnet_ = nullptr;
    CommPort port_;
    bool open_ = false;
    bool broken_ = false;
    bool inCall_ = false;
    QString breakReason_;
    QByteArray arrived_;
    std::function<void()> arrivedHandler_;

    // Telnet: the peer's answer on the COM port option, and the line settings it confirmed.
    enum class ComPortAnswer { None, Agreed, Refused };
    ComPortAnswer comPort_ = ComPortAnswer::None;
    int confirmations_ = 0;
    QString settingRefused_;
    QElapsedTimer purgeClock_;
    bool purgeAwaited_ = false;

    // Round trips seen at the protocol level, the smallest of the last few counting.
    std::array<double, 16> samples_{};
    int sampleCount_ = 0;
    int nextSample_ = 0;
    QElapsedTimer requestClock_;
};

}  // namespace vantrel
