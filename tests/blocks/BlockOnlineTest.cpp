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

// Offline, "Load Parameters" set in the System window stays in the table: going online with the
// table written to the drive sends every setting and never the command that would make the
// drive reload its EE over them.
TEST_F(BlockOnlineTest, AnOfflineLoadCommandFromTheSystemWindowIsNotSentWithTheSettings)
{
    auto system = std::make_unique<blocks::BlockWindowModel>(model, blocks::systemWindow());
    system->tick();
    ASSERT_EQ(system->rowTag(1), 407);
    fakes.editor.accept(1);
    system->activateRow(1);
    ASSERT_EQ(rec(407).Value, 1);
    EXPECT_EQ(rec(407).WriteFlag, WriteFlagNone);
    model.SetParameterValue(100, -120'00, true, false);  // a setting changed offline

    fakes.messages.answer(MessageResult::Yes);
    online->ToggleComStatus();
    ASSERT_TRUE(port.isOpen());
    ASSERT_EQ(messageTexts(), (std::vector<QString>{kWriteQuestion}));
    EXPECT_FALSE(driveWasWritten(407));
    EXPECT_EQ(drive->model().record(100).Value, -120'00);
    auto isSetting = [this](int tag) {
        const bool clock = tag >= 256 && tag <= 262;
        const bool command = tag == 406 || tag == 407 || tag == 408 || tag == 420;
        return !clock && !command && (rec(tag).Attributes & AttrReadOnly) == 0;
    };
    int settings = 0;
    for (int tag = 0; tag <= state.ParamsUB; ++tag)
        if (isSetting(tag)) {
            ++settings;
            EXPECT_TRUE(driveWasWritten(tag)) << tag;
            EXPECT_EQ(drive->model().record(tag).Value, rec(tag).Value) << tag;
        }
    EXPECT_GT(settings, 100);
    system.reset();
}

}  // namespace
}  // namespace vantrel::test
