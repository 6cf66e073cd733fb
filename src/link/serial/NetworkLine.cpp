/*
 * Carries the drive's bytes over a TCP connection to a serial device server, either raw or through
 * libtelnet with the COM port option. open() connects and blocks, running no event loop. For
 * Telnet it agrees the option, sets and checks the far line's settings, then purges the server's
 * buffer. After that, readSocket() feeds received bytes to arrived_, directly or through
 * onTelnetEvent() when libtelnet is in use. The inCall_ flag keeps the arrival handler from
 * running during blocking waits. Round trips are collected from Telnet answers and from
 * request/reply timings into a 16-slot ring, and roundTripMs() reports the larger of that and the
 * kernel's TCP estimate.
 */
#include "link/serial/NetworkLine.h"

#include <libtelnet.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace vantrel {

namespace {

// The COM port option and its commands (the server answers each with the command plus 100).
constexpr unsigned char TelnetComPort = 44;
constexpr std::uint8_t SetBaudRate = 1;
constexpr std::uint8_t SetDataSize = 2;
constexpr std::uint8_t SetParity = 3;
constexpr std::uint8_t SetStopSize = 4;
constexpr std::uint8_t SetControl = 5;
constexpr std::uint8_t SetLineStateMask = 10;
constexpr std::uint8_t SetModemStateMask = 11;
constexpr std::uint8_t PurgeData = 12;
// A reply's command byte minus this value selects the setting it confirms in onTelnetEvent().
constexpr std::uint8_t ServerReply = 100;

constexpr std::uint32_t LineBaud = 38400;
constexpr std::uint8_t DataBits8 = 8;
constexpr std::uint8_t ParityNone = 1;
constexpr std::uint8_t StopBits1 = 1;
constexpr std::uint8_t NoFlowControl = 1;
constexpr std::uint8_t PurgeReceiveBuffer = 1;  // what the server has received from the drive
// The five settings whose replies are checked: baud, data size, parity, stop size and control. The
// two mask commands are sent but their replies are not counted.
constexpr int LineSettingsCount = 5;

// The time a byte takes on the drive's line: 10 bits at 38400 baud.
constexpr double ByteOnLineMs = 10.0 * 1000.0 / LineBaud;

// libtelnet option table, ended by the -1 entry. This side will enable binary, SGA and the COM
// port option. The server may enable binary and SGA on its side but not the COM port option.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TelnetComPort, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// Time left of the connect limit measured from since, clamped at 0 so that a wait is never given a
// negative timeout.
int remainingMs(const QElapsedTimer& since) { return std::max(0, NetworkConnectLimitMs - static_cast<int>(since.elapsed())); }

// Most significant byte first, as the COM port baud command carries it: 38400 becomes 00 00 96 00.
QByteArray bigEndian(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
    return bytes;
}

}  // namespace

NetworkLine::NetworkLine(QObject* parent) : QObject(parent)
{
    connect(&socket_, &QTcpSocket::readyRead, this, &NetworkLine::onReadyRead);
    connect(&socket_, &QTcpSocket::disconnected, this, &NetworkLine::onDisconnected);
}

// Signals are cut before abort() so onDisconnected() does not run on a half-destroyed object.
NetworkLine::~NetworkLine()
{
    disconnect(&socket_, nullptr, this, nullptr);
    socket_.abort();
    if (telnet_)
        telnet_free(telnet_);
}

SerialOpenResult NetworkLine::open(const CommPort& port)
{
    // Every per-connection field is reset here so nothing from an earlier connection survives into
    // this one.
    close();
    port_ = port;
    broken_ = false;
    breakReason_.clear();
    arrived_.clear();
    sampleCount_ = 0;
    nextSample_ = 0;
    comPort_ = ComPortAnswer::None;
    confirmations_ = 0;
    settingRefused_.clear();
    purgeAwaited_ = false;
    requestClock_.invalidate();

    SerialOpenResult result;
    QElapsedTimer since;
    since.start();
    // inCall_ stays set through the blocking connect and negotiation so onReadyRead() never calls
    // the handler from inside open().
    inCall_ = true;
    socket_.connectToHost(port.host(), static_cast<quint16>(port.tcpPort()));
    if (!socket_.waitForConnected(remainingMs(since))) {
        // A socket that is still connecting after the wait failed has used up its time, so it is
        // reported as a timeout and not by its own error code.
        const bool timedOut = socket_.state() != QAbstractSocket::UnconnectedState ||
                              socket_.error() == QAbstractSocket::SocketTimeoutError;
        result.errorText = connectFailure(timedOut ? QAbstractSocket::SocketTimeoutError : socket_.error());
        socket_.abort();
        inCall_ = false;
        return result;
    }
    // Each request is a few bytes that must leave at once.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (port.networkKind() == CommPort::Network::Rfc2217) {
        // `this` is passed as user data and comes back as self in telnetEvent().
        telnet_ = telnet_init(kTelopts, &NetworkLine::telnetEvent, 0, this);
        if (!negotiateComPort(since)) {
            result.errorText = QStringLiteral("Could not open %1 port %2: %3.")
                                   .arg(port.host(), QString::number(port.tcpPort()), settingRefused_);
            socket_.abort();
            telnet_free(std::exchange(telnet_, nullptr));
            inCall_ = false;
            return result;
        }
    }
    // The line starts unbroken, whatever the negotiation saw.
    broken_ = false;
    open_ = true;
    inCall_ = false;
    return {true, {}, false};
}

QString NetworkLine::connectFailure(QAbstractSocket::SocketError error) const
{
    QString reason;
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        reason = QStringLiteral("the name %1 was not found").arg(port_.host());
        break;
    case QAbstractSocket::ConnectionRefusedError:
        reason = QStringLiteral("the connection was refused (nothing accepts connections on that port)");
        break;
    case QAbstractSocket::SocketTimeoutError:
        reason = QStringLiteral("no answer within %1 seconds").arg(NetworkConnectLimitMs / 1000);
        break;
    case QAbstractSocket::NetworkError:
        reason = QStringLiteral("unreachable (%1)").arg(socket_.errorString());
        break;
    default:
        reason = socket_.errorString();
        break;
    }
    return QStringLiteral("Could not connect to %1 port %2: %3.").arg(port_.host(), QString::number(port_.tcpPort()), reason);
}

bool NetworkLine::negotiateComPort(const QElapsedTimer& since)
{
    // Flushes queued output, then reads until done() holds, the line breaks, the socket leaves the
    // connected state or the time limit passes. A final read picks up bytes that came with the
    // last wait, so the result reflects everything received.
    const auto waitFor = [&](const auto& done) {
        while (!done() && !broken_ && socket_.state() == QAbstractSocket::ConnectedState) {
            const int left = remainingMs(since);
            if (left <= 0)
                break;
            socket_.flush();
            if (socket_.waitForReadyRead(left))
                readSocket();
        }
        readSocket();
        return done();
    };

    // Binary both ways, so that the drive's bytes pass as they are.
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TelnetComPort);
    // Fails on no answer in time, on a break, or on a refusal seen as an event or in readSocket().
    if (!waitFor([this] { return comPort_ != ComPortAnswer::None; }) || comPort_ == ComPortAnswer::Refused) {
        if (broken_)
            settingRefused_ = QStringLiteral("the far side closed the connection");
        else if (comPort_ == ComPortAnswer::Refused)
            settingRefused_ = QStringLiteral("the far side refused the Telnet COM port option (RFC 2217)");
        else
            settingRefused_ = QStringLiteral("no answer to the Telnet COM port option (RFC 2217) within %1 seconds")
                                  .arg(NetworkConnectLimitMs / 1000);
        return false;
    }

    // The far port's line as the drive needs it. The first answer measures the round trip.
    purgeClock_.start();
    purgeAwaited_ = true;
    sendComPort(SetBaudRate, bigEndian(LineBaud));
    sendComPort(SetDataSize, QByteArray(1, static_cast<char>(DataBits8)));
    sendComPort(SetParity, QByteArray(1, static_cast<char>(ParityNone)));
    sendComPort(SetStopSize, QByteArray(1, static_cast<char>(StopBits1)));
    sendComPort(SetControl, QByteArray(1, static_cast<char>(NoFlowControl)));
    // The link does not use line or modem state reports: they would only stand between replies.
    sendComPort(SetLineStateMask, QByteArray(1, '\0'));
    sendComPort(SetModemStateMask, QByteArray(1, '\0'));
    // Succeeds once all five settings are confirmed, unless a mismatch has been recorded. The
    // first mismatching reply ends the wait early.
    if (!waitFor([this] { return confirmations_ >= LineSettingsCount || !settingRefused_.isEmpty(); }) ||
        !settingRefused_.isEmpty()) {
        if (settingRefused_.isEmpty())
            settingRefused_ = broken_ ? QStringLiteral("the far side closed the connection")
                                      : QStringLiteral("the far side did not confirm 38400 baud, 8 data bits, no parity, "
                                                       "1 stop bit within %1 seconds")
                                            .arg(NetworkConnectLimitMs / 1000);
        return false;
    }
    // What the server held from the drive before we came is no reply to anything.
    purgeFarSide();
    socket_.flush();
    return true;
}

// libtelnet wraps command plus value as a subnegotiation and hands the bytes back through
// TELNET_EV_SEND, which writes them to socket_.
void NetworkLine::sendComPort(std::uint8_t command, const QByteArray& value)
{
    QByteArray sub(1, static_cast<char>(command));
    sub += value;
    telnet_subnegotiation(telnet_, TelnetComPort, sub.constData(), static_cast<size_t>(sub.size()));
}

void NetworkLine::close()
{
    // Open failures abort the socket themselves, so only a completed open() needs this teardown.
    if (!open_)
        return;
    open_ = false;
    // Keeps the arrival handler quiet during the blocking waits below, each limited to 100 ms.
    inCall_ = true;
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // A drive command written just before going offline must reach the drive.
        socket_.flush();
        if (socket_.bytesToWrite() > 0)
            socket_.waitForBytesWritten(100);
        socket_.disconnectFromHost();
        if (socket_.state() != QAbstractSocket::UnconnectedState)
            socket_.waitForDisconnected(100);
    }
    socket_.abort();
    inCall_ = false;
    if (telnet_)
        telnet_free(std::exchange(telnet_, nullptr));
    arrived_.clear();
}

void NetworkLine::write(const QByteArray& bytes)
{
    // Bytes written to a broken or closed line are dropped silently.
    if (!open_ || broken_)
        return;
    // Through libtelnet the bytes are escaped and reach the socket by TELNET_EV_SEND.
    if (telnet_)
        telnet_send(telnet_, bytes.constData(), static_cast<size_t>(bytes.size()));
    else
        socket_.write(bytes);
    // Pushes the bytes to the system now, not on the next event loop pass.
    socket_.flush();
}

QByteArray NetworkLine::takeArrived()
{
    if (open_ && socket_.state() == QAbstractSocket::ConnectedState) {
        // Bytes the system holds that Qt has not read yet: its read notification may still wait
        // in the event queue.
        int unread = 0;
        if (const qintptr fd = socket_.socketDescriptor(); fd >= 0 && ::ioctl(static_cast<int>(fd), FIONREAD, &unread) == 0 &&
                                                            unread > 0) {
            // waitForReadyRead(0) makes Qt read what the system holds. It may emit readyRead, so
            // inCall_ is raised to keep the handler from running, then restored to its previous
            // value for nested use.
            const bool wasInCall = std::exchange(inCall_, true);
            socket_.waitForReadyRead(0);
            inCall_ = wasInCall;
        }
    }
    readSocket();
    // Hands over and empties the buffer, so each byte is returned once.
    return std::exchange(arrived_, {});
}

void NetworkLine::purgeFarSide()
{
    // Only Telnet lines can purge. During open(), open_ is still false, so the agreed option is
    // what lets negotiateComPort() purge.
    if (!telnet_ || (!open_ && comPort_ != ComPortAnswer::Agreed))
        return;
    // A clock already running for an unanswered request is kept, so the sample measures from the
    // earliest unanswered request.
    if (!purgeAwaited_) {
        purgeClock_.start();
        purgeAwaited_ = true;
    }
    sendComPort(PurgeData, QByteArray(1, static_cast<char>(PurgeReceiveBuffer)));
    socket_.flush();
}

void NetworkLine::readSocket()
{
    if (!socket_.isOpen())
        return;
    const QByteArray bytes = socket_.readAll();
    if (bytes.isEmpty())
        return;
    // A refusal of an option we offered may end the negotiation without an event of its own;
    // no drive data flows before the option is agreed.
    if (telnet_ && !open_ && comPort_ == ComPortAnswer::None && bytes.contains(QByteArrayLiteral("\xFF\xFE\x2C")))
        comPort_ = ComPortAnswer::Refused;
    // With Telnet, the drive's bytes reach arrived_ only as TELNET_EV_DATA, with commands removed.
    if (telnet_)
        telnet_recv(telnet_, bytes.constData(), static_cast<size_t>(bytes.size()));
    else
        arrived_ += bytes;
}

void NetworkLine::onReadyRead()
{
    readSocket();
    // Handler calls come only from the event loop, never from inside open(), close() or
    // takeArrived().
    if (!inCall_ && open_ && !arrived_.isEmpty() && arrivedHandler_)
        arrivedHandler_();
}

void NetworkLine::onDisconnected()
{
    // The first reason for a break is kept.
    if (broken_)
        return;
    broken_ = true;
    breakReason_ = QStringLiteral("%1 port %2 closed the connection").arg(port_.host(), QString::number(port_.tcpPort()));
}

// libtelnet's C callback; self is the NetworkLine given to telnet_init().
void NetworkLine::telnetEvent(telnet_t*, telnet_event_t* event, void* self)
{
    static_cast<NetworkLine*>(self)->onTelnetEvent(*event);
}

void NetworkLine::onTelnetEvent(const telnet_event_t& event)
{
    switch (event.type) {
    case TELNET_EV_DATA:
        arrived_.append(event.data.buffer, static_cast<qsizetype>(event.data.size));
        break;
    case TELNET_EV_SEND:
        socket_.write(event.data.buffer, static_cast<qint64>(event.data.size));
        break;
    case TELNET_EV_DO:
        // Agreed is set whenever DO arrives; a later DONT cannot undo it because refusal needs
        // None.
        if (event.neg.telopt == TelnetComPort)
            comPort_ = ComPortAnswer::Agreed;
        break;
    case TELNET_EV_DONT:
    case TELNET_EV_WONT:
        if (event.neg.telopt == TelnetComPort && comPort_ == ComPortAnswer::None)
            comPort_ = ComPortAnswer::Refused;
        break;
    case TELNET_EV_SUBNEGOTIATION: {
        if (event.sub.telopt != TelnetComPort || event.sub.size < 1)
            break;
        const auto* b = reinterpret_cast<const unsigned char*>(event.sub.buffer);
        const std::uint8_t command = b[0];
        // Only server answers, 100 and above, are handled here.
        if (command < ServerReply)
            break;
        // Any server answer stops the clock, whether to a setting or to a purge. Purge answers
        // fall to the default case below and count no setting.
        if (purgeAwaited_ && purgeClock_.isValid()) {
            // The server answers at once: the time to its answer is the connection's round trip.
            addSample(static_cast<double>(purgeClock_.nsecsElapsed()) / 1e6);
            purgeAwaited_ = false;
        }
        // Bytes after the command read most significant first. A baud reply 101 00 00 96 00 gives
        // 38400; a one-byte reply 103 01 gives 1.
        const auto value = [&]() -> std::uint32_t {
            std::uint32_t v = 0;
            for (size_t i = 1; i < event.sub.size; ++i)
                v = (v << 8) | b[i];
            return v;
        }();
        // A match counts toward LineSettingsCount. Only the first mismatch is recorded, e.g. a
        // parity reply of 2 reads "the far side set the parity to 2, not 1".
        const auto expect = [&](std::uint32_t wanted, const QString& what) {
            if (value == wanted)
                ++confirmations_;
            else if (settingRefused_.isEmpty())
                settingRefused_ = QStringLiteral("the far side set %1 %2, not %3").arg(what, QString::number(value), QString::number(wanted));
        };
        switch (command - ServerReply) {
        case SetBaudRate: expect(LineBaud, QStringLiteral("the baud rate to")); break;
        case SetDataSize: expect(DataBits8, QStringLiteral("the data bits to")); break;
        case SetParity: expect(ParityNone, QStringLiteral("the parity to")); break;
        case SetStopSize: expect(StopBits1, QStringLiteral("the stop bits to")); break;
        case SetControl: expect(NoFlowControl, QStringLiteral("the flow control to")); break;
        default: break;
        }
        break;
    }
    case TELNET_EV_ERROR:
        if (!broken_) {
            // A protocol error marks the line broken like a closed connection, keeping the first
            // reason.
            broken_ = true;
            breakReason_ = QStringLiteral("%1 port %2 broke the Telnet protocol (%3)")
                               .arg(port_.host(), QString::number(port_.tcpPort()), QString::fromUtf8(event.error.msg));
        }
        break;
    default:
        break;
    }
}

void NetworkLine::requestSent() { requestClock_.start(); }

void NetworkLine::replyReceived(qsizetype bytesSent, qsizetype bytesReceived)
{
    // One sample per request: without a started clock, or after one reply, nothing is counted.
    if (!requestClock_.isValid())
        return;
    const double ms = static_cast<double>(requestClock_.nsecsElapsed()) / 1e6;
    requestClock_.invalidate();
    // Time on the drive's line is taken out: 8 bytes sent plus 12 received at about 0.26 ms each
    // is 5.2 ms, so a 12 ms exchange gives a 6.8 ms sample, never below 0.
    addSample(std::max(0.0, ms - static_cast<double>(bytesSent + bytesReceived) * ByteOnLineMs));
}

// Ring of samples_.size() slots: the 17th sample overwrites slot 0, and the count stays at 16.
void NetworkLine::addSample(double ms)
{
    samples_[static_cast<std::size_t>(nextSample_)] = ms;
    nextSample_ = (nextSample_ + 1) % static_cast<int>(samples_.size());
    sampleCount_ = std::min(sampleCount_ + 1, static_cast<int>(samples_.size()));
}

int NetworkLine::roundTripMs() const
{
    double ms = 0;
    if (open_) {
        tcp_info info{};
        socklen_t length = sizeof info;
        // tcpi_rtt is the kernel's smoothed estimate in microseconds, so 1500 reads as 1.5 ms.
        if (const qintptr fd = socket_.socketDescriptor();
            fd >= 0 && ::getsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_INFO, &info, &length) == 0)
            ms = info.tcpi_rtt / 1000.0;
    }
    if (sampleCount_ > 0)
        ms = std::max(ms, *std::min_element(samples_.begin(), samples_.begin() + sampleCount_));
    return static_cast<int>(std::ceil(ms));
}

}  // namespace vantrel

// The module's entry point, looked up by name when the first network port opens.
extern "C" __attribute__((visibility("default"))) vantrel::NetworkConnection* vantrel_make_network_connection()
{
    // The object has no Qt parent, so deleting it is up to the caller.
    return new vantrel::NetworkLine;
}
