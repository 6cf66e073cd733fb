// A block window's poll demand reaching the scan, on the fake drive and the manual clock.
#include "BlockOnlineScenario.h"
#include "link/OnlineFixture.h"

namespace vantrel::test {
namespace {

class BlockOnlineTest : public OnlineFixture {};

TEST_F(BlockOnlineTest, AnInputWindowsTagsAreReadWhileItIsOpen)
{
    goOnline();
    const DriveAccess access{
        .setDriveValue = [this](int tag, std::int32_t value) { drive->model().setValue(tag, value); },
        .waitUntil = [this](const std::function<bool()>& condition, int limitMs) {
            return clock.advanceUntil(condition, limitMs);
        },
        .runFor = [this](int ms) { clock.advance(ms); },
    };
    expectPolledOnlyWhileOpen(model, access);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace vantrel::test
