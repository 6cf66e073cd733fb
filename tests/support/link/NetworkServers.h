// Servers on loopback for the tests of drives on the network: the real ser2net bridging the
// simulated drive's pseudo-terminal (a raw TCP and a Telnet COM port accepter, each on a free
// port, with a configuration of the test's own), and small stand-ins for what a user meets on a
// network: a relay that holds every byte back for a while each way, a server that accepts and
// never answers, and a Telnet peer that refuses the COM port option.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace vantrel::test {

// A TCP port on 127.0.0.1 that nothing listens on now.
int freeLoopbackPort();
// Something listens on 127.0.0.1:port.
bool loopbackListening(int port);

class Ser2net {
public:
    ~Ser2net() { stop(); }
    // Bridges the device at 38400 8N1, the accepters with Nagle off and no character delay.
    // Waits until both listen.
    bool start(const QString& devicePath, QString* error);
    // Ends it as a service stop does (SIGTERM), or kills it outright.
    void stop();
    void kill();
    // On the ports it had.
    bool restart(QString* error);

    // ser2net has the device open: a connection is on, or it has not let go of the last one yet
    // (until then it closes a new connection at once).
    bool holdsDevice() const;
    // Waits until it does not; false after the limit.
    bool waitUntilDeviceFree(int limitMs = 10000) const;

    int rawPort() const { return rawPort_; }
    int telnetPort() const { return telnetPort_; }
    QString rawUrl() const { return QStringLiteral("socket://127.0.0.1:%1").arg(rawPort_); }
    QString rfc2217Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort_); }

private:
    QTemporaryDir dir_;
    QString device_;
    QProcess process_;
    int rawPort_ = 0;
    int telnetPort_ = 0;
};

// A thread serving one kind of peer on a free loopback port.
class LoopbackPeer {
public:
    enum class Kind {
        DelayRelay,      // forwards to targetPort, each byte delayMs later each way
        Silent,          // accepts, reads, never answers
        TelnetRefuser,   // answers the COM port option with DONT and WONT, and nothing else
    };
    LoopbackPeer(Kind kind, int targetPort = 0, int delayMs = 0);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    QString url(const char* scheme = "socket") const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port_);
    }

private:
    void run();

    Kind kind_;
    int targetPort_;
    int delayMs_;
    int listenFd_ = -1;
    int port_ = 0;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vantrel::test
