// The port's names: what the user may type, the settings text, the device behind a ComN name.
#include "link/CommPort.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Typed text is trimmed and matched without regard to case as ComN, with N from 1 to 16, or else
// taken as an absolute path. ComN gives the settings text N and the device /dev/ttyS(N-1), so
// com16 becomes Com16, 16 and /dev/ttyS15. A bare name, a non-digit suffix and N outside 1..16 are
// refused.
TEST(CommPortText, AcceptsComNAndAbsolutePaths)
{
    struct Case {
        const char* typed;
        const char* text;      // nullptr: refused
        const char* settings;
        const char* device;
    };
    const Case cases[] = {
        {"Com1", "Com1", "1", "/dev/ttyS0"},
        {"com16", "Com16", "16", "/dev/ttyS15"},
        {" COM5 ", "Com5", "5", "/dev/ttyS4"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7", "/dev/pts/7", "/dev/pts/7"},
        {"Com0", nullptr, nullptr, nullptr},
        {"Com17", nullptr, nullptr, nullptr},
        {"Com", nullptr, nullptr, nullptr},
        {"Com1x", nullptr, nullptr, nullptr},
        {"Com-1", nullptr, nullptr, nullptr},
        {"ttyUSB0", nullptr, nullptr, nullptr},
        {"/", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<CommPort> port = CommPort::fromText(QString::fromUtf8(c.typed));
        // A nullptr text means fromText must refuse the input. Otherwise the checks below cover
        // the display text, the settings text and the device path.
        ASSERT_EQ(port.has_value(), c.text != nullptr);
        if (!port)
            continue;
        EXPECT_EQ(port->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(port->settingsText(), QString::fromUtf8(c.settings));
        EXPECT_EQ(port->devicePath(), QString::fromUtf8(c.device));
        // The settings text must read back to an equal port, so whatever is saved can be reopened
        // unchanged.
        EXPECT_EQ(CommPort::fromSettingsText(port->settingsText()), port);
    }
}

TEST(CommPortText, NetworkPortsAreSerialUrls)
{
    struct Case {
        const char* typed;
        CommPort::Network kind;
        const char* host;
        int port;
        const char* text;
    };
    const Case cases[] = {
        {"socket://10.0.0.7:4001", CommPort::Network::RawTcp, "10.0.0.7", 4001, "socket://10.0.0.7:4001"},
        {" SOCKET://drive-server.line4:23 ", CommPort::Network::RawTcp, "drive-server.line4", 23, "socket://drive-server.line4:23"},
        {"rfc2217://[fe80::1]:2217", CommPort::Network::Rfc2217, "fe80::1", 2217, "rfc2217://[fe80::1]:2217"},
        {"rfc2217://[::ffff:10.0.0.7]:65535", CommPort::Network::Rfc2217, "::ffff:10.0.0.7", 65535,
         "rfc2217://[::ffff:10.0.0.7]:65535"},
        {"socket://localhost:1", CommPort::Network::RawTcp, "localhost", 1, "socket://localhost:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<CommPort> port = CommPort::fromText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(port.has_value());
        EXPECT_EQ(port->networkKind(), c.kind);
        EXPECT_EQ(port->host(), QString::fromUtf8(c.host));
        EXPECT_EQ(port->tcpPort(), c.port);
        EXPECT_EQ(port->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(port->devicePath(), QString::fromUtf8(c.text));
        EXPECT_EQ(port->number(), 0);
        EXPECT_EQ(CommPort::fromSettingsText(port->settingsText()), port);
    }
}

TEST(CommPortText, ABrokenNetworkPortSaysWhatIsWrong)
{
    const std::pair<const char*, const char*> cases[] = {
        {"socket://10.0.0.7", "the port number is missing"},
        {"socket://10.0.0.7:", "the port number is missing"},
        {"socket://:4001", "the host is missing"},
        {"socket://10.0.0.7:0", "the port number 0 is not 1 to 65535"},
        {"rfc2217://10.0.0.7:65536", "the port number 65536 is not 1 to 65535"},
        {"rfc2217://10.0.0.7:1234567", "the port number 1234567 is not 1 to 65535"},
        {"socket://10.0.0.7:40x1", "the port number 40x1 is not a number"},
        {"socket://fe80::1:4001", "an IPv6 address goes in brackets, as in [fe80::1]"},
        {"socket://[fe80::1:4001", "the IPv6 address has no closing bracket"},
        {"socket://[drive]:4001", "the host [drive] is not an IPv6 address"},
        {"socket://drive_server:4001", "the host drive_server is not a host name or an address"},
        {"socket://-drive:4001", "the host -drive is not a host name or an address"},
        {"socket://10.0.0.7:4001/x", "the port number 4001/x is not a number"},
        {"socket://10.0.0.7:4001?logging=debug", "the port number 4001?logging=debug is not a number"},
        {"socket://[fe80::1]4001", "4001 follows the host where a colon and the port number belong"},
        {"ttyUSB0", ""},
        {"telnet://10.0.0.7:23", ""},
    };
    for (const auto& [typed, problem] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(CommPort::fromText(QString::fromUtf8(typed)).has_value());
        EXPECT_FALSE(CommPort::fromSettingsText(QString::fromUtf8(typed)).has_value());
        EXPECT_EQ(networkPortProblem(QString::fromUtf8(typed)), QString::fromUtf8(problem));
    }
}

// The chosen port moves to the front and its earlier copy is dropped, as is "not a port". Choosing
// a new port adds a sixth entry, and the result is capped at RecentPortCount. Choosing Com3 adds
// nothing, so the list still starts with /dev/ttyUSB0.
TEST(CommPortText, TheLastPortsUsedAreRememberedWithoutComPortsOrRepeats)
{
    const QStringList recent{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("socket://a:1"), QStringLiteral("rfc2217://b:2"),
                             QStringLiteral("not a port"), QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyUSB2")};
    EXPECT_EQ(rememberedPorts(recent, *CommPort::fromText(u"socket://a:1")),
              (QStringList{QStringLiteral("socket://a:1"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("rfc2217://b:2"),
                           QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyUSB2")}));
    EXPECT_EQ(rememberedPorts(recent, *CommPort::fromText(u"socket://c:3")).size(), RecentPortCount);
    EXPECT_EQ(rememberedPorts(recent, *CommPort::fromText(u"socket://c:3")).front(), QStringLiteral("socket://c:3"));
    EXPECT_EQ(rememberedPorts(recent, CommPort::com(3)).front(), QStringLiteral("/dev/ttyUSB0"));
}

TEST(CommPortText, SettingsTextIsANumberOrAPath)
{
    // Settings text is either a plain decimal 1..16 with nothing around it or an absolute device
    // path. Signs, spaces, decimals, full-width digits and the ComN form are all refused.
    EXPECT_EQ(CommPort::fromSettingsText(u"7"), CommPort::com(7));
    EXPECT_EQ(CommPort::fromSettingsText(u"/dev/ttyACM0"), CommPort::device(QStringLiteral("/dev/ttyACM0")));
    for (const char* bad : {"", "0", "17", "Com3", "3.0", " 3", "+3", "-1", "abc", "１"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CommPort::fromSettingsText(QString::fromUtf8(bad)).has_value());
    }
}

TEST(CommPortText, TheListStartsWithSixteenComPortsThenOtherDevices)
{
    // standardCommPortNames is exactly Com1 to Com16. extraCommPortDevices drops the devices those
    // names already cover (/dev/ttyS0 to /dev/ttyS15) and any repeats, keeping first-seen order,
    // so /dev/ttyS16 stays.
    const QStringList names = standardCommPortNames();
    ASSERT_EQ(names.size(), 16);
    EXPECT_EQ(names.front(), QStringLiteral("Com1"));
    EXPECT_EQ(names.back(), QStringLiteral("Com16"));
    EXPECT_EQ(extraCommPortDevices({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0"),
                                    QStringLiteral("/dev/ttyS15"), QStringLiteral("/dev/ttyS16"),
                                    QStringLiteral("/dev/ttyUSB0")}),
              (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS16")}));
    // The same text appears when the port dialog refuses a typed name, as LinkDialogs checks.
    EXPECT_EQ(notASerialPortText(QStringLiteral("Com99")),
              QStringLiteral("Com99 is not a serial port. Choose one from the list or type its device path, for "
                             "example /dev/ttyUSB0."));
}

}  // namespace
}  // namespace vantrel
