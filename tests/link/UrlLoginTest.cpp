// The password of a login typed into a URL or a port, masked for messages; every other text as
// it is.
#include "link/UrlLogin.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(UrlLoginTest, APasswordIsMaskedWholeAndEveryOtherTextStaysAsItIs)
{
    const std::pair<const char*, const char*> cases[] = {
        {"mqtt://plant:s3cret@broker/plant", "mqtt://plant:***@broker/plant"},
        {"mqtts://plant:s3c:r/e@t@broker:8883/plant", "mqtts://plant:***@broker:8883/plant"},
        {"socket://plant:s3cret@[::1]:4001", "socket://plant:***@[::1]:4001"},
        {"--mqtt=mqtt://plant:s3cret@broker/x", "--mqtt=mqtt://plant:***@broker/x"},
        {"mqtt://plant@broker/plant", "mqtt://plant@broker/plant"},      // a user name alone
        {"mqtt://broker:1883/line@4", "mqtt://broker:1883/line@4"},      // "@" in a topic level
        {"mqtt://broker:1883/plant", "mqtt://broker:1883/plant"},
        {"/dev/serial/by-path/pci-0:1@2", "/dev/serial/by-path/pci-0:1@2"},  // no "://"
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(withPasswordMasked(QString::fromUtf8(text)), QString::fromUtf8(shown));
    }
}

}  // namespace
}  // namespace vantrel
