// The port the program talks to the drive on, as the user names it: "Com1".."Com16" for the
// first sixteen standard ports (ComN is /dev/ttyS(N-1)), the absolute path of any other device
// (a USB adapter, a pseudo-terminal), or a serial device server on the network in the words of
// serial URLs: "socket://HOST:PORT" (raw TCP) or "rfc2217://HOST:PORT" (Telnet with the COM port
// option). HOST is a name, an IPv4 address or an IPv6 address in brackets. The settings store
// keeps the number of a ComN port and the path or URL of any other.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vantrel {

inline constexpr int CommPortCount = 16;

class CommPort {
public:
    enum class Network { None, RawTcp, Rfc2217 };

    // Com1, the port the program starts with.
    CommPort() = default;
    static CommPort com(int number);  // 1..CommPortCount
    static CommPort device(const QString& absolutePath);
    // host without brackets; tcpPort 1..65535.
    static CommPort network(Network kind, const QString& host, int tcpPort);

    // What the user types or picks: "ComN" (any letter case, N 1..16), an absolute path or one of
    // the URL forms. Blanks around the text do not count. Anything else is no port.
    static std::optional<CommPort> fromText(QStringView text);
    // "Options"/"CommPort": the number of a ComN port, a path or a URL. Anything else is no port.
    static std::optional<CommPort> fromSettingsText(QStringView text);

    QString text() const;          // "Com5", "/dev/ttyUSB0" or "socket://10.0.0.7:4001"
    QString settingsText() const;  // "5", "/dev/ttyUSB0" or "socket://10.0.0.7:4001"
    // The port as messages and the status bar name it: a ComN port with the device it stands
    // for, "Com3 (/dev/ttyS2)"; any other as text() gives it.
    QString shownText() const;
    // What the port adapter opens: "/dev/ttyS4", "/dev/ttyUSB0", or the URL.
    QString devicePath() const;
    int number() const { return number_; }  // 0 for a device path or a network port

    Network networkKind() const { return network_; }
    bool isNetwork() const { return network_ != Network::None; }
    const QString& host() const { return host_; }  // a network port's host, without brackets
    int tcpPort() const { return tcpPort_; }

    friend bool operator==(const CommPort&, const CommPort&) = default;

private:
    int number_ = 1;
    QString path_;
    Network network_ = Network::None;
    QString host_;
    int tcpPort_ = 0;
};

// The URL forms' schemes, as the user types them.
inline constexpr char16_t RawTcpScheme[] = u"socket://";
inline constexpr char16_t Rfc2217Scheme[] = u"rfc2217://";

// Why a text that starts like one of the URL forms names no port ("the port number is missing",
// "the port number 70000 is not 1 to 65535", ...); empty for any other text.
QString networkPortProblem(QStringView text);

// "Com1".."Com16", the names every port list starts with.
QStringList standardCommPortNames();

// The paths of the devices found (QSerialPortInfo's system locations) that are not one of the
// standard ports, in the order found and without repeats.
QStringList extraCommPortDevices(const QStringList& foundDevices);

// The ports offered again in the port dialog: the one just chosen first, then the others used
// before, without repeats, at most RecentPortCount. Com1..Com16 are always in the list and
// are not kept.
inline constexpr int RecentPortCount = 5;
QStringList rememberedPorts(const QStringList& recent, const CommPort& chosen);

// The refusal of a text that names no port, for a window.
QString notASerialPortText(const QString& text);

}  // namespace vantrel
