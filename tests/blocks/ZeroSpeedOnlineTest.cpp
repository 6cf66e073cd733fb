// The zero-speed window keeps the drive mode (tags 109 and 110) polled while it is open, on the
// fake drive and the manual clock.
#include "blocks/BlockWindowModel.h"
#include "blocks/windows/BlockWindows.h"
#include "link/OnlineFixture.h"

namespace vantrel::test {
namespace {

class ZeroSpeedOnlineTest : public OnlineFixture {};

TEST_F(ZeroSpeedOnlineTest, TheDriveModeIsReadWhileTheWindowIsOpenAndNoLongerAfterClose)
{
    goOnline();
    for (int tag : {109, 110})
        ASSERT_EQ(model.record(tag).ReadFlag, 0) << tag;
    auto window = std::make_unique<blocks::BlockWindowModel>(model, blocks::zeroSpeedLogicWindow());
    drive->model().setValue(109, 1);
    drive->model().setValue(110, 1);
    EXPECT_TRUE(clock.advanceUntil([&] { return model.record(109).Value == 1 && model.record(110).Value == 1; }, 10'000));
    // The switch follows the drive's mode: not velocity mode, the lower contact.
    window->tick();
    for (const blocks::MovedLine& l : window->lines())
        if (l.id == "LineSwitch") {
            EXPECT_EQ(l.line.y2, 675);
        }

    window->unload();
    EXPECT_EQ(model.record(109).ReadFlag, 0);
    EXPECT_EQ(model.record(110).ReadFlag, 0);
    drive->model().setValue(109, 0);
    drive->model().setValue(110, 0);
    clock.advance(3'000);  // several scan passes
    EXPECT_EQ(model.record(109).Value, 1);
    EXPECT_EQ(model.record(110).Value, 1);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace vantrel::test
