// The display system the program asks Qt for: X11 where the session offers it beside Wayland,
// unless the user named a platform.
#include "shell/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct PlatformCase {
    const char* what;
    QByteArray qpaPlatform;
    QByteArray display;
    QList<QByteArray> arguments;
    QByteArray expected;
};

TEST(DisplayPlatform, X11WhereTheSessionOffersItUnlessTheUserNamedAPlatform)
{
    const PlatformCase cases[] = {
        {"X11 beside Wayland", "", ":1", {"vantrel"}, "xcb;wayland"},
        {"with a parameter file", "", ":1", {"vantrel", "/home/a/line 2.Qel"}, "xcb;wayland"},
        {"the user's QT_QPA_PLATFORM", "wayland", ":1", {"vantrel"}, ""},
        {"the user's -platform", "", ":1", {"vantrel", "-platform", "wayland"}, ""},
        {"the user's --platform", "", ":1", {"vantrel", "--platform", "wayland"}, ""},
        {"no X11 display", "", "", {"vantrel"}, ""},
        {"a file named -platform is not the program name", "", ":1", {"-platform"}, "xcb;wayland"},
    };
    for (const PlatformCase& c : cases)
        EXPECT_EQ(preferredPlatform(c.qpaPlatform, c.display, c.arguments).toStdString(), c.expected.toStdString())
            << c.what;
}

TEST(DisplayPlatform, ThePlatformGoesAfterTheProgramNameAndTheFileStaysLast)
{
    qputenv("DISPLAY", ":1");
    qunsetenv("QT_QPA_PLATFORM");
    char program[] = "vantrel";
    char file[] = "/home/a/line 2.Qel";
    char* argv[] = {program, file, nullptr};
    PlatformArguments arguments(2, argv);
    ASSERT_EQ(arguments.argc(), 4);
    EXPECT_STREQ(arguments.argv()[0], "vantrel");
    EXPECT_STREQ(arguments.argv()[1], "-platform");
    EXPECT_STREQ(arguments.argv()[2], "xcb;wayland");
    EXPECT_STREQ(arguments.argv()[3], "/home/a/line 2.Qel");
    EXPECT_EQ(arguments.argv()[4], nullptr);
    // The environment stays as it was, for the programs this one starts.
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

}  // namespace
}  // namespace vantrel
