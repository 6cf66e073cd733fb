// The calibration page online over the real serial path, against the drive simulator on a
// pseudo-terminal: the status shows what the drive reports for the input, the Auto buttons take
// it, and the input is polled one count more only while the page is shown.
#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "link/ProgressWindow.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "model/DriveModelList.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"
#include "support/link/PtyOnline.h"
#include "wizards/IOWizard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace vantrel::test {
namespace {

// Highest tag the simulated drive reports; SetUp sets it on the simulator's model before going
// online.
constexpr int kDriveHighestTag = 425;
// Tag whose value the calibration page shows for analog input 1; the test also counts poll demands
// through its ReadFlag.
constexpr int kAnalogInput1Status = 139;

class NoProgressWindow : public ProgressWindow {
public:
    // Closes each transfer monitor as soon as it is handed over, so going online and offline never
    // waits on a window.
    void showTransfer(TransferMonitor& monitor) override { monitor.close(); }
};

std::vector<ParamRecord> driveImage() { return shippedDriveImage(3); }

class IOWizardOnline : public ::testing::Test {
protected:
    // The members are built in declaration order, so the state and the seam exist before the model
    // that takes them; sim and online are references into link.
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    PtyOnline link{driveImage()};
    PtyDriveSimulator& sim = link.sim;
    std::unique_ptr<OnlineController>& online = link.online;
    NoProgressWindow progress;

    void SetUp() override
    {
        InMemoryPresets presets(shippedPresets());
        ASSERT_TRUE(model.InitGlobals(presets));
        OnlineHooks hooks;
        hooks.progress = &progress;
        // Answering false keeps the link from stopping on a save question.
        hooks.promptSaveChanges = [] { return false; };
        link.connect(model, fakes, std::move(hooks));
        // A fatal failure inside connect only returns from that helper, so this check is what
        // stops SetUp there.
        ASSERT_FALSE(HasFatalFailure());
        // Set before GoOnLine so the connection sees it.
        sim.withModel([](DriveModel& m) { m.setHighestTag(kDriveHighestTag); });
        ASSERT_TRUE(online->GoOnLine());
    }
    void TearDown() override
    {
        if (online && online->isOnline()) {
            // Clears the changed flag so going offline finds no pending drive change.
            state.DriveChanged = false;
            online->GoOffLine(OffLineByUser);
        }
        // Points the seam back at the fake online state before the controller it used is destroyed
        // on the next line; the simulator stops only after that.
        fakes.seam.online = &fakes.online;
        online.reset();
        sim.stop();
    }
    void driveReports(std::int32_t raw)
    {
        // Changes only the simulator's copy; the wizard sees the value after the serial poll reads
        // it back.
        sim.withModel([raw](DriveModel& m) { m.setValue(kAnalogInput1Status, raw); });
    }
};

TEST_F(IOWizardOnline, TheCalibrationPageShowsAndTakesTheDrivesRawValue)
{
    // Taken before load so the test can show that entering the calibration page adds exactly one
    // to the poll count.
    const std::uint8_t before = state.Params[kAnalogInput1Status].ReadFlag;
    wizards::IOWizard wizard(model);
    wizard.load();  // analog input 1
    // Analog input 1 runs pages 0, 1, 2, 3, 4, 5, so five Next calls reach the calibration page.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(wizard.next().passed);
    ASSERT_EQ(wizard.frame().CurrentStep(), 5);
    EXPECT_TRUE(wizard.state().calibration.autoEnabled);
    EXPECT_EQ(state.Params[kAnalogInput1Status].ReadFlag, before + 1);

    driveReports(-1500);
    // The status text changes only once a poll has carried -1500 from the drive, so the test waits
    // rather than reading it at once.
    ASSERT_TRUE(link.waiter.waitUntil([&] { return wizard.statusText() == QStringLiteral("-1500"); }, 10'000));
    wizard.recordAuto(0);
    EXPECT_EQ(wizard.state().calText[0], QStringLiteral("-1500"));
    driveReports(-3000);
    ASSERT_TRUE(link.waiter.waitUntil([&] { return wizard.statusText() == QStringLiteral("-3000"); }, 10'000));
    wizard.recordAuto(1);
    // The 100% Auto keeps the magnitude, so a reported -3000 is stored as 3000.
    EXPECT_EQ(wizard.state().calText[1], QStringLiteral("3000"));

    wizard.back();
    // Back leaves the page and gives the extra poll count back.
    EXPECT_EQ(state.Params[kAnalogInput1Status].ReadFlag, before);
}

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    // The serial path and its waiter need a Qt application object, so it exists before any test
    // runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
