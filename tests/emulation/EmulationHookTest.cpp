// The emulator behind the main window's 500 ms tick, offscreen: it runs offline only, and the
// threshold states outlive going online, a file load and a model choice. Also the timer block's
// glue over the real one-second QTimer.
#include "EmulationFixture.h"
#include "emulation/TimerEmulation.h"
#include "model/DriveModelList.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "shell/MainWindow.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

struct EmulationHookTest : ::testing::Test, EmulationFixture {
    MainWindow window;

    EmulationHookTest()
    {
        window.attachModel(model);
        window.setEmulationHook([this] { emulator.runModels(); });
    }
};

TEST_F(EmulationHookTest, TheTickRunsTheModelsOfflineAndNoneOnline)
{
    set({{350, 40}, {351, 15}, {412, 350}});
    window.emulationTick();
    EXPECT_EQ(value(352), 25);
    EXPECT_EQ(value(414), 40);

    // Online the table holds what the drive reported; no model overwrites it.
    fakes.online.online = true;
    set({{350, 100}, {352, -3}, {414, 7}});
    window.emulationTick();
    window.emulationTick();
    EXPECT_EQ(value(352), -3);
    EXPECT_EQ(value(414), 7);

    fakes.online.online = false;
    window.emulationTick();
    EXPECT_EQ(value(352), 85);
    EXPECT_EQ(value(414), 100);
}

TEST_F(EmulationHookTest, ThresholdStateOutlivesOnlineAFileLoadAndAModelChoice)
{
    // Threshold A: T 100, H 10; Less Than or Equal -5, Greater Than 5.
    set({{177, 200}, {178, 100}, {179, 10}, {180, -5}, {181, 5}});
    window.emulationTick();
    ASSERT_TRUE(emulator.thresholdState()[0]);
    ASSERT_EQ(value(182), 5);

    fakes.online.online = true;
    set({{177, 0}});
    window.emulationTick();
    fakes.online.online = false;

    // A file that puts the input inside the band and the output back to 0.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ParameterFileContent content;
    content.Settings = state.Params;
    content.Settings[177].Value = 105;
    content.Settings[182].Value = 0;
    content.Notes = QStringLiteral(" ");
    const QString path = folder.filePath(QStringLiteral("band.Qel"));
    ASSERT_EQ(writeParameterFile(path, content), std::nullopt);
    FileSeam noDialogs;
    ParameterFiles files(model, noDialogs, folder.path());
    ASSERT_TRUE(files.LoadSettingsFromFile(path));
    window.emulationTick();
    ApplyDriveModel(model, 3);
    window.emulationTick();
    EXPECT_TRUE(emulator.thresholdState()[0]);
    EXPECT_EQ(value(182), 0);  // inside the band an ON comparator writes nothing

    // Only a comparator still ON turns OFF at 90.
    set({{177, 90}});
    window.emulationTick();
    EXPECT_EQ(value(182), -5);
}

TEST(TimerEmulator, TheProgramsTimerIsOneSecondAndCreatedOff)
{
    QtSecondTimer timer;
    EXPECT_FALSE(timer.isActive());
    int ticks = 0;
    timer.setTickHandler([&] { ++ticks; });
    timer.start();
    EXPECT_TRUE(timer.isActive());
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(ticks, 0);
}

TEST(TimerEmulator, TheTimerValueRisesOnTheRealTimerWhileOffline)
{
    EmulationFixture f;
    f.set({{428, 100}});
    std::unique_ptr<BlockEmulation> emulation = makeTimerEmulation(f.model);
    emulation->refresh(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.value(428) >= 110; }, 5000));
    emulation->refresh(true);
    const std::int32_t stopped = f.value(428);
    emulation.reset();  // the window closes: its timer goes with it
    QCoreApplication::processEvents();
    EXPECT_EQ(f.value(428), stopped);
}

}  // namespace
}  // namespace vantrel::test
