// The whole program in this process going online against the drive simulator on a
// pseudo-terminal, with the real serial port, timers, dialogs and progress window: Online chosen
// at start-up, the Online toggle answered No, and Read Settings from Drive. A timer answers the
// modal dialogs as a user would. What the drive saw (the read replies it sent) and what the table
// holds are compared with the drive's image.
#include "app/Program.h"

#include "link/EventLoopWaiter.h"
#include "model/DriveModelList.h"
#include "model/StringTables.h"
#include "shell/MainWindow.h"
#include "support/FakeSeam.h"
#include "support/TempHome.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

constexpr std::int32_t kDriveModelCode = 3;

std::filesystem::path executableDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// The shipped table as a drive of model 3 holds it, with values apart from the presets: among them
// 259 followed by 512, two values whose replies still pass the check when read one byte off.
std::vector<ParamRecord> driveImage()
{
    FakeSeam fakes;
    ModelState drive;
    ParameterModel model(drive, fakes.seam);
    InMemoryPresets presets(shippedPresets());
    model.InitGlobals(presets);
    ApplyDriveModel(model, kDriveModelCode);
    std::vector<ParamRecord> image = drive.Params;
    image[40].Value = 1234;
    image[50].Value = 259;
    image[51].Value = 512;
    image[58].Value = 37;
    image[100].Value = -11100;
    image[300].Value = 2;
    image[301].Value = 259;
    return image;
}

enum class Path { StartUp, ToggleNo, ReadSettings };

// How long a read-all may take before the test gives up on it (it presses Cancel).
constexpr int kReadAllDeadlineMs = 200'000;

struct Outcome {
    bool timedOut = false;
    bool progressSeen = false;
    bool progressClosed = false;
    std::set<int> tagsReadWhenClosed;  // read replies the drive had sent when the window closed
    std::vector<std::int32_t> table;   // the table's values when the path had ended
    int paramsUB = -1;
    QString modelPanel;
    QString comStatus;
    std::vector<QString> messages;
};

// Runs the program once: the mode dialog answered Online (start-up path) or Offline, then, for the
// other two paths, the menu entry triggered once the program is ready.
Outcome runOnline(Path path, bool paced, const std::vector<ParamRecord>& image,
                  const std::function<void(DriveModel&)>& faults, std::int64_t byteGapUs)
{
    TemporaryHome home;
    PtyDriveSimulator sim(image, paced);
    sim.setByteGapUs(byteGapUs);
    if (faults)
        sim.withModel(faults);
    QString error;
    // Without a pseudo-terminal the path is untested: a failure, not a skip.
    EXPECT_TRUE(sim.start(&error)) << error.toStdString();

    const std::filesystem::path store = home.config() / "Vantrel" / "Vantrel.ini";
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store) << "[Options]\nCommPort=" << sim.devicePath().toStdString() << "\nShow Tips at Startup=False\n";

    const std::string program = (executableDir() / "program_tests").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;

    Outcome outcome;
    auto tagsRead = [&sim] {
        std::set<int> tags;
        sim.withModel([&](DriveModel& m) {
            for (const DriveRead& r : m.reads())
                tags.insert(r.tag);
        });
        return tags;
    };

    ProgramHooks hooks;
    hooks.started = [&] {
        auto* answer = new QTimer(qApp);
        QObject::connect(answer, &QTimer::timeout, [&, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal->objectName() == QLatin1String("FormSelectCommMode")) {
                const char* option = path == Path::StartUp ? "OptionSerialCommMode0" : "OptionSerialCommMode1";
                modal->findChild<QRadioButton*>(QLatin1String(option))->click();
                modal->findChild<QAbstractButton*>(QStringLiteral("CommandOK"))->click();
            } else if (modal->objectName() == QLatin1String("FormProgressBar")) {
                if (!outcome.progressSeen) {
                    outcome.progressSeen = true;
                    auto* dialog = static_cast<QDialog*>(modal);
                    QObject::connect(dialog, &QDialog::finished, [&] {
                        outcome.progressClosed = true;
                        outcome.tagsReadWhenClosed = tagsRead();
                    });
                    QTimer::singleShot(kReadAllDeadlineMs, dialog, [&outcome, dialog] {
                        outcome.timedOut = true;
                        dialog->findChild<QAbstractButton*>(QStringLiteral("CommandCancel"))->click();
                    });
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                outcome.messages.push_back(box->windowTitle() + QStringLiteral(": ") + box->text());
                // "Write current parameter settings to drive?" and "Save changes?" are answered
                // No; anything else with its default.
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    no->click();
                else
                    box->defaultButton() ? box->defaultButton()->click() : box->reject();
            }
            (void)answer;
        });
        answer->start(20);
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            if (path == Path::ToggleNo)
                window.action(QStringLiteral("mnuToolsOnline"))->trigger();
            else if (path == Path::ReadSettings)
                window.action(QStringLiteral("mnuFileRead"))->trigger();
            // The status bar's 500 ms tick shows the model read from the drive.
            EventLoopWaiter().waitUntil(
                [&] { return window.panel(3)->text() == ModelName(kDriveModelCode); }, 3000);
            outcome.modelPanel = window.panel(3)->text();
            const ModelState& state = window.parameterModel()->state();
            outcome.paramsUB = state.ParamsUB;
            for (int tag = 0; tag <= state.ParamsUB; ++tag)
                outcome.table.push_back(window.parameterModel()->record(tag).Value);
            outcome.comStatus = window.panel(1)->text();
            window.close();
        });
    };
    EXPECT_EQ(runProgram(argc, argv.data(), hooks), 0);
    sim.stop();
    return outcome;
}

std::string missingTags(const std::set<int>& read, int last)
{
    std::string missing;
    int count = 0;
    for (int tag = 0; tag <= last; ++tag) {
        if (read.count(tag) == 0) {
            if (++count <= 20)
                missing += std::to_string(tag) + " ";
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " tags never read, first: " + missing;
}

struct OnlineCase {
    const char* name;
    Path path;
    bool paced;
    std::function<void(DriveModel&)> faults = {};
    std::int64_t byteGapUs = 0;
};

void PrintTo(const OnlineCase& c, std::ostream* os) { *os << c.name; }

// Every Nth reply spoilt the same way.
std::function<void(DriveModel&)> every(int n, ReplySpoil spoil, std::uint8_t surplus = 0x00)
{
    return [=](DriveModel& m) {
        m.faults().spoil = spoil;
        m.faults().spoilEvery = n;
        m.faults().surplusByte = surplus;
    };
}

class ProgramOnline : public ::testing::TestWithParam<OnlineCase> {};

TEST_P(ProgramOnline, ReadsEveryTagBeforeTheProgressWindowClosesAndShowsTheDrivesModel)
{
    const std::vector<ParamRecord> image = driveImage();
    const int last = static_cast<int>(image.size()) - 1;
    const Outcome outcome = runOnline(GetParam().path, GetParam().paced, image, GetParam().faults, GetParam().byteGapUs);

    ASSERT_TRUE(outcome.progressSeen);
    ASSERT_TRUE(outcome.progressClosed);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(missingTags(outcome.tagsReadWhenClosed, last), "");
    EXPECT_EQ(outcome.modelPanel, ModelName(kDriveModelCode));
    ASSERT_EQ(outcome.paramsUB, last);
    for (int tag = 0; tag <= last; ++tag)
        EXPECT_EQ(outcome.table[static_cast<std::size_t>(tag)], image[static_cast<std::size_t>(tag)].Value) << "tag " << tag;
    EXPECT_EQ(outcome.comStatus, GetParam().path == Path::ReadSettings ? "OffLine" : "OnLine");
    std::string shown;
    for (const QString& m : outcome.messages)
        shown += m.toStdString() + "\n";
    // No error on the way: the only questions are the toggle's and the modified file's at the exit.
    for (const QString& m : outcome.messages)
        EXPECT_TRUE(m.startsWith(QStringLiteral("Write Parameters")) || m.contains(QStringLiteral("Save changes?")))
            << shown;
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramOnline,
                         ::testing::Values(OnlineCase{"StartUpPaced", Path::StartUp, true},
                                           OnlineCase{"StartUpUnpaced", Path::StartUp, false},
                                           OnlineCase{"ToggleNoPaced", Path::ToggleNo, true},
                                           OnlineCase{"ReadSettingsPaced", Path::ReadSettings, true},
                                           // One byte too many every 25th reply: paced, it leaves
                                           // one character after the reply's last byte.
                                           OnlineCase{"StartUpPacedLateSurplusEvery25", Path::StartUp, true,
                                                      every(25, ReplySpoil::ExtraByte)},
                                           OnlineCase{"StartUpPacedBadCheckEveryOther", Path::StartUp, true,
                                                      every(2, ReplySpoil::BadCheck)},
                                           OnlineCase{"ToggleNoByteByByteSurplusEvery50", Path::ToggleNo, false,
                                                      every(50, ReplySpoil::ExtraByte, 0x02), 300}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::test
