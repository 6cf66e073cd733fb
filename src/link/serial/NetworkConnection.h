// The drive's line through a serial device server, as the serial adapter sees it. Its one
// implementation (NetworkLine, on QtNetwork and libtelnet) lives in a module of its own,
// vantrel_network.so, loaded the first time a network port opens: a program on a serial port
// never loads the network libraries (QtNetwork pulls in Kerberos and the proxy library), whose
// loading and relocation would otherwise lengthen every start.
#pragma once

#include "link/CommPort.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace vantrel {

class NetworkConnection {
public:
    virtual ~NetworkConnection() = default;

    // Connects within NetworkConnectLimitMs, blocking as opening a serial device does.
    virtual SerialOpenResult open(const CommPort& port) = 0;
    // Lets the bytes written so far leave before the connection closes.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True once the far side has closed the connection or it failed.
    virtual bool isBroken() const = 0;
    virtual QString breakReason() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // The drive's bytes that have arrived; never calls the arrival handler from inside.
    virtual QByteArray takeArrived() = 0;
    // Asks the far side to throw away what it has received from the drive and not sent yet.
    virtual void purgeFarSide() = 0;
    virtual int roundTripMs() const = 0;
    virtual void requestSent() = 0;
    virtual void replyReceived(qsizetype bytesSent, qsizetype bytesReceived) = 0;
    // Called from the event loop when bytes have arrived.
    virtual void setArrivedHandler(std::function<void()> handler) = 0;
};

// How long connecting (and, for Telnet, agreeing the COM port option and the line settings) may take.
inline constexpr int NetworkConnectLimitMs = 5000;

// The module's entry point: a new connection, owned by the caller.
using MakeNetworkConnection = NetworkConnection* (*)();
inline constexpr char MakeNetworkConnectionSymbol[] = "vantrel_make_network_connection";

// Loads the module once (beside the program, or in ../lib/vantrel once installed) and makes a
// connection; null, with the reason in *error, when the module cannot be loaded.
std::unique_ptr<NetworkConnection> makeNetworkConnection(QString* error);

}  // namespace vantrel
