/*
 * Parses and prints serial port text. There are three kinds: Com numbers 1 to CommPortCount on
 * /dev/ttyS(n-1), absolute device paths, and network ports written as a raw TCP or RFC 2217 scheme
 * followed by host:port. fromText reads text as the user types it, such as "Com3", while
 * fromSettingsText reads the bare number that settingsText writes. parseNetwork's problem string
 * decides both whether a network port is accepted and what notASerialPortText tells the user.
 * rememberedPorts keeps the recent list of ports other than Com ports.
 */
#include "link/CommPort.h"

#include "link/UrlLogin.h"

namespace vantrel {

namespace {

// Takes one or two digits from 1 to CommPortCount: "05" gives 5, while "0", "" and "123" give
// nothing.
std::optional<int> portNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    int n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n < 1 || n > CommPortCount)
        return std::nullopt;
    return n;
}

// A lone "/" is not taken as a device path.
bool isAbsolutePath(QStringView text) { return text.size() > 1 && text.startsWith(u'/'); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A host name or an IPv4 address: letters, digits, hyphens and dots, each label 1..63
// characters, not starting or ending with a hyphen.
bool isHostName(QStringView host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    qsizetype label = 0;
    for (qsizetype i = 0; i < host.size(); ++i) {
        const QChar c = host[i];
        if (c == u'.') {
            // Rejects an empty label, as in ".." or a leading dot, and a label that ends with a
            // hyphen.
            if (label == 0 || host[i - 1] == u'-')
                return false;
            label = 0;
            continue;
        }
        if (!isLetter(c) && !isDigit(c) && c != u'-')
            return false;
        if (c == u'-' && label == 0)
            return false;
        if (++label > 63)
            return false;
    }
    // A trailing dot leaves label at 0 and is rejected.
    return label > 0 && host.back() != u'-';
}

// An IPv6 address as written between brackets: hex groups, colons, an IPv4 tail. The resolver
// has the last word; this only keeps out what cannot be one.
bool isIpv6Text(QStringView host)
{
    // Needs at least one colon. Whether the address is real is left to name resolution.
    if (host.size() < 2 || !host.contains(u':'))
        return false;
    for (QChar c : host) {
        if (!isHexDigit(c) && c != u':' && c != u'.')
            return false;
    }
    return true;
}

struct NetworkParse {
    CommPort::Network kind = CommPort::Network::None;
    QString host;
    int port = 0;
    QString problem;  // empty when the text is a network port
};

NetworkParse parseNetwork(QStringView text)
{
    NetworkParse p;
    QStringView rest;
    // The schemes match case-insensitively. Text with neither scheme returns kind None with an
    // empty problem, which callers take to mean it is not a network port at all, rather than a
    // broken one.
    if (text.startsWith(QStringView(RawTcpScheme), Qt::CaseInsensitive)) {
        p.kind = CommPort::Network::RawTcp;
        rest = text.sliced(QStringView(RawTcpScheme).size());
    } else if (text.startsWith(QStringView(Rfc2217Scheme), Qt::CaseInsensitive)) {
        p.kind = CommPort::Network::Rfc2217;
        rest = text.sliced(QStringView(Rfc2217Scheme).size());
    } else {
        return p;
    }
    // A serial device server asks for no login; one typed here is refused, and its password is
    // never shown.
    if (rest.contains(u'@')) {
        p.problem = QStringLiteral("a network port takes no user name or password");
        return p;
    }
    QStringView host;
    QStringView afterHost;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) {
            p.problem = QStringLiteral("the IPv6 address has no closing bracket");
            return p;
        }
        // The host is the text inside the brackets, and afterHost starts just past the closing
        // bracket.
        host = rest.sliced(1, close - 1);
        afterHost = rest.sliced(close + 1);
        if (!isIpv6Text(host)) {
            p.problem = QStringLiteral("the host [%1] is not an IPv6 address").arg(host.toString());
            return p;
        }
    } else {
        const qsizetype colon = rest.indexOf(u':');
        host = colon < 0 ? rest : rest.first(colon);
        afterHost = colon < 0 ? QStringView() : rest.sliced(colon);
        if (host.isEmpty()) {
            p.problem = QStringLiteral("the host is missing");
            return p;
        }
        // A second colon means an IPv6 address without brackets. For "fe80::1:4001" the message
        // suggests [fe80::1], which is everything before the last colon.
        if (afterHost.size() > 1 && afterHost.sliced(1).contains(u':')) {
            p.problem = QStringLiteral("an IPv6 address goes in brackets, as in [%1]").arg(rest.first(rest.lastIndexOf(u':')).toString());
            return p;
        }
        if (!isHostName(host)) {
            p.problem = QStringLiteral("the host %1 is not a host name or an address").arg(host.toString());
            return p;
        }
    }
    if (afterHost.isEmpty() || afterHost == u":") {
        p.problem = QStringLiteral("the port number is missing");
        return p;
    }
    if (!afterHost.startsWith(u':')) {
        p.problem = QStringLiteral("%1 follows the host where a colon and the port number belong").arg(afterHost.toString());
        return p;
    }
    const QStringView digits = afterHost.sliced(1);
    for (QChar c : digits) {
        if (!isDigit(c)) {
            p.problem = QStringLiteral("the port number %1 is not a number").arg(digits.toString());
            return p;
        }
    }
    // More than five digits become 0 so that toInt cannot overflow, and the range check then
    // rejects them. "65536" fails on the range.
    const int number = digits.size() <= 5 ? digits.toInt() : 0;
    if (number < 1 || number > 65535) {
        p.problem = QStringLiteral("the port number %1 is not 1 to 65535").arg(digits.toString());
        return p;
    }
    p.host = host.toString();
    p.port = number;
    return p;
}

}  // namespace

CommPort CommPort::com(int number)
{
    CommPort port;
    port.number_ = number;
    return port;
}

CommPort CommPort::device(const QString& absolutePath)
{
    CommPort port;
    // number_ 0 marks every port that is not a Com port; text(), settingsText() and devicePath()
    // branch on it.
    port.number_ = 0;
    port.path_ = absolutePath;
    return port;
}

CommPort CommPort::network(Network kind, const QString& host, int tcpPort)
{
    CommPort port;
    port.number_ = 0;
    port.network_ = kind;
    port.host_ = host;
    port.tcpPort_ = tcpPort;
    return port;
}

std::optional<CommPort> CommPort::fromText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (isAbsolutePath(t))
        return device(t.toString());
    // The "com" prefix matches in any case and needs digits after it: "com3" gives Com3. A failed
    // match falls through to network parsing and is refused there.
    if (t.size() > 3 && t.first(3).compare(u"com", Qt::CaseInsensitive) == 0) {
        if (const std::optional<int> n = portNumber(t.sliced(3)))
            return com(*n);
    }
    const NetworkParse p = parseNetwork(t);
    if (p.kind != Network::None && p.problem.isEmpty())
        return network(p.kind, p.host, p.port);
    return std::nullopt;
}

// The text is not trimmed here. A bare number is a Com port, as settingsText writes it.
std::optional<CommPort> CommPort::fromSettingsText(QStringView text)
{
    if (isAbsolutePath(text))
        return device(text.toString());
    if (const std::optional<int> n = portNumber(text))
        return com(*n);
    const NetworkParse p = parseNetwork(text);
    if (p.kind != Network::None && p.problem.isEmpty())
        return network(p.kind, p.host, p.port);
    return std::nullopt;
}

QString CommPort::text() const
{
    if (network_ != Network::None) {
        // An IPv6 host is bracketed again, so the text parses back through fromText.
        const QString host = host_.contains(u':') ? u'[' + host_ + u']' : host_;
        return QString::fromUtf16(network_ == Network::RawTcp ? RawTcpScheme : Rfc2217Scheme) + host + u':' +
               QString::number(tcpPort_);
    }
    return number_ > 0 ? QStringLiteral("Com%1").arg(number_) : path_;
}

QString CommPort::shownText() const
{
    // Com ports show their device too: Com3 appears as "Com3 (/dev/ttyS2)".
    return number_ > 0 ? QStringLiteral("%1 (%2)").arg(text(), devicePath()) : text();
}

QString CommPort::settingsText() const { return number_ > 0 ? QString::number(number_) : text(); }

QString CommPort::devicePath() const
{
    return number_ > 0 ? QStringLiteral("/dev/ttyS%1").arg(number_ - 1) : text();
}

// Trims the text as fromText does, so both judge the same text. An empty result means a
// well-formed network port, or text without either scheme.
QString networkPortProblem(QStringView text) { return parseNetwork(text.trimmed()).problem; }

QStringList standardCommPortNames()
{
    QStringList names;
    for (int n = 1; n <= CommPortCount; ++n)
        names << CommPort::com(n).text();
    return names;
}

QStringList extraCommPortDevices(const QStringList& foundDevices)
{
    QStringList standard;
    for (int n = 1; n <= CommPortCount; ++n)
        standard << CommPort::com(n).devicePath();
    QStringList extra;
    for (const QString& device : foundDevices) {
        // Keeps found devices in their order, dropping empty names, the standard Com devices and
        // repeats.
        if (!device.isEmpty() && !standard.contains(device) && !extra.contains(device))
            extra << device;
    }
    return extra;
}

QStringList rememberedPorts(const QStringList& recent, const CommPort& chosen)
{
    QStringList kept;
    // A chosen port that is not a Com port goes first and counts toward RecentPortCount. Recent
    // entries that do not parse, are Com ports or repeat are skipped.
    if (chosen.number() == 0)
        kept << chosen.text();
    for (const QString& text : recent) {
        const std::optional<CommPort> port = CommPort::fromText(text);
        if (kept.size() >= RecentPortCount)
            break;
        if (port && port->number() == 0 && !kept.contains(port->text()))
            kept << port->text();
    }
    return kept;
}

QString notASerialPortText(const QString& text)
{
    // Text with a network scheme gets its problem, with any password masked. Any other text gets
    // the general message.
    if (const QString problem = networkPortProblem(text); !problem.isEmpty())
        return withPasswordMasked(text) + QStringLiteral(" is not a network port: ") + problem +
               QStringLiteral(". Type socket://HOST:PORT or rfc2217://HOST:PORT, for example socket://192.168.1.20:4001.");
    return text + QStringLiteral(
                      " is not a serial port. Choose one from the list or type its device path, for example "
                      "/dev/ttyUSB0.");
}

}  // namespace vantrel
