// The port's names: what the user may type, the settings text, the device behind a ComN name.
#include "link/CommPort.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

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
        ASSERT_EQ(port.has_value(), c.text != nullptr);
        if (!port)
            continue;
        EXPECT_EQ(port->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(port->settingsText(), QString::fromUtf8(c.settings));
        EXPECT_EQ(port->devicePath(), QString::fromUtf8(c.device));
        EXPECT_EQ(CommPort::fromSettingsText(port->settingsText()), port);
    }
}

TEST(CommPortText, SettingsTextIsANumberOrAPath)
{
    EXPECT_EQ(CommPort::fromSettingsText(u"7"), CommPort::com(7));
    EXPECT_EQ(CommPort::fromSettingsText(u"/dev/ttyACM0"), CommPort::device(QStringLiteral("/dev/ttyACM0")));
    for (const char* bad : {"", "0", "17", "Com3", "3.0", " 3", "+3", "-1", "abc", "１"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CommPort::fromSettingsText(QString::fromUtf8(bad)).has_value());
    }
}

TEST(CommPortText, TheListStartsWithSixteenComPortsThenOtherDevices)
{
    const QStringList names = standardCommPortNames();
    ASSERT_EQ(names.size(), 16);
    EXPECT_EQ(names.front(), QStringLiteral("Com1"));
    EXPECT_EQ(names.back(), QStringLiteral("Com16"));
    EXPECT_EQ(extraCommPortDevices({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0"),
                                    QStringLiteral("/dev/ttyS15"), QStringLiteral("/dev/ttyS16"),
                                    QStringLiteral("/dev/ttyUSB0")}),
              (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS16")}));
    EXPECT_EQ(notASerialPortText(QStringLiteral("Com99")),
              QStringLiteral("Com99 is not a serial port. Choose one from the list or type its device path, for "
                             "example /dev/ttyUSB0."));
}

}  // namespace
}  // namespace vantrel
