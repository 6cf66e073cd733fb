// The whole program in this process going online against the drive simulator on a
// pseudo-terminal, with the real serial port, timers, dialogs and progress window: Online chosen
// at start-up, the Online toggle answered No, and Read Settings from Drive; and Save Drive
// Parameters to EE against a drive that saves late, too late or refuses. A timer answers the
// modal dialogs as a user would. What the drive saw and what the table holds are compared with
// the drive's image.
#include "app/Program.h"

#include "compare/ui/FormCompare.h"
#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "model/DriveModelList.h"
#include "model/ParameterFileFormat.h"
#include "model/StringTables.h"
#include "shell/MainWindow.h"
#include "support/FakeSeam.h"
#include "support/ModalAnswers.h"
#include "journal/JournalStore.h"
#include "journal/ui/FormChangeJournal.h"
#include "journal/ui/JournalTableModel.h"
#include "support/TempHome.h"
#include "support/link/NetworkServers.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>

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
    std::vector<ParamRecord> image = shippedDriveImage(kDriveModelCode);
    image[40].Value = 1234;
    image[50].Value = 259;
    image[51].Value = 512;
    image[58].Value = 37;
    image[100].Value = -11100;
    image[300].Value = 2;
    image[301].Value = 259;
    return image;
}

// How the program reaches the simulated drive: its pseudo-terminal, or ser2net bridging it on
// loopback, through raw TCP or Telnet with the COM port option.
enum class Via { Pty, RawTcp, Telnet };

// The settings name the port the drive is reached on and turn the start-up tips off.
void storePortOf(const TemporaryHome& home, const QString& port)
{
    home.writeSettings("[Options]\nCommPort=" + port.toStdString() + "\nShow Tips at Startup=False\n");
}

// The drive's port, via ser2net when asked (started here, stopped with this object).
class DrivePort {
public:
    DrivePort(const PtyDriveSimulator& sim, Via via)
    {
        port_ = sim.devicePath();
        if (via == Via::Pty)
            return;
        QString error;
        EXPECT_TRUE(ser2net_.start(sim.devicePath(), &error)) << error.toStdString();
        port_ = via == Via::RawTcp ? ser2net_.rawUrl() : ser2net_.rfc2217Url();
    }
    const QString& text() const { return port_; }

private:
    Ser2net ser2net_;
    QString port_;
};

int runThisProgram(const ProgramHooks& hooks)
{
    const std::string program = (executableDir() / "program_tests").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;
    return runProgram(argc, argv.data(), hooks);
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
    QString port;        // the port the settings named
    QString portInUse;   // the status bar's port, empty while hidden
    std::vector<QString> messages;
};

// Runs the program once: the mode dialog answered Online (start-up path) or Offline, then, for the
// other two paths, the menu entry triggered once the program is ready.
Outcome runOnline(Path path, bool paced, const std::vector<ParamRecord>& image,
                  const std::function<void(DriveModel&)>& faults, std::int64_t byteGapUs, Via via)
{
    TemporaryHome home;
    PtyDriveSimulator sim(image, paced);
    sim.setByteGapUs(byteGapUs);
    if (faults)
        sim.withModel(faults);
    QString error;
    // Without a pseudo-terminal the path is untested: a failure, not a skip.
    EXPECT_TRUE(sim.start(&error)) << error.toStdString();

    const DrivePort port(sim, via);
    storePortOf(home, port.text());

    Outcome outcome;
    outcome.port = port.text();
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
        answerModalWindows([&](QWidget& window) {
            QWidget* modal = &window;
            if (chooseCommMode(window, path == Path::StartUp)) {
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
            } else {
                // "Write current parameter settings to drive?" and "Save changes?" are answered
                // No; anything else with its default.
                answerMessageNo(window, outcome.messages);
            }
        });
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
            if (!window.portInUsePanel()->isHidden())
                outcome.portInUse = window.portInUsePanel()->text();
            window.close();
        });
    };
    EXPECT_EQ(runThisProgram(hooks), 0);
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
    Via via = Via::Pty;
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
    const Outcome outcome =
        runOnline(GetParam().path, GetParam().paced, image, GetParam().faults, GetParam().byteGapUs, GetParam().via);

    ASSERT_TRUE(outcome.progressSeen);
    ASSERT_TRUE(outcome.progressClosed);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(missingTags(outcome.tagsReadWhenClosed, last), "");
    EXPECT_EQ(outcome.modelPanel, ModelName(kDriveModelCode));
    ASSERT_EQ(outcome.paramsUB, last);
    for (int tag = 0; tag <= last; ++tag)
        EXPECT_EQ(outcome.table[static_cast<std::size_t>(tag)], image[static_cast<std::size_t>(tag)].Value) << "tag " << tag;
    EXPECT_EQ(outcome.comStatus, GetParam().path == Path::ReadSettings ? "OffLine" : "OnLine");
    // Online, the status bar names the port or network address in use.
    EXPECT_EQ(outcome.portInUse, GetParam().path == Path::ReadSettings ? QString() : outcome.port);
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
                                                      every(50, ReplySpoil::ExtraByte, 0x02), 300},
                                           // A drive on the network, through ser2net.
                                           OnlineCase{"StartUpThroughRawTcp", Path::StartUp, true, {}, 0, Via::RawTcp},
                                           OnlineCase{"StartUpThroughTelnet", Path::StartUp, true, {}, 0, Via::Telnet},
                                           OnlineCase{"ReadSettingsThroughTelnetLateSurplusEvery25", Path::ReadSettings,
                                                      true, every(25, ReplySpoil::ExtraByte), 0, Via::Telnet}),
                         [](const auto& info) { return std::string(info.param.name); });

// Save Drive Parameters to EE, from the menu, after an edit reached the drive.
struct SaveOutcome {
    std::vector<QString> messages;      // during the command
    std::vector<QString> exitMessages;  // while the program went offline and closed
    bool waitCursorSeen = false;        // the wait pointer while the command waited
    bool changedAfterOneSecond = false; // DriveChanged one second into the command
    bool changedAfter = false;          // DriveChanged when the command was over
    QString note;                       // the status bar's note then
    qint64 commandMs = 0;
    std::vector<DriveWrite> writes;     // what the drive received
    std::int32_t driveValueOfEdit = 0;
};

constexpr int kEditedTag = 100;
constexpr std::int32_t kEditedValue = -12000;

SaveOutcome runSaveToEe(const std::function<void(DriveModel&)>& drive)
{
    TemporaryHome home;
    PtyDriveSimulator sim(driveImage(), true);
    sim.withModel(drive);
    QString error;
    EXPECT_TRUE(sim.start(&error)) << error.toStdString();

    storePortOf(home, sim.devicePath());

    SaveOutcome outcome;
    std::vector<QString>* log = &outcome.messages;
    ProgramHooks hooks;
    hooks.started = [&] {
        answerModalWindows([&](QWidget& modal) { chooseCommMode(modal, true) || answerMessageNo(modal, *log); });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            ParameterModel& model = *window.parameterModel();
            model.SetParameterValue(kEditedTag, kEditedValue, true, false);
            EventLoopWaiter().waitUntil([&] { return !model.state().WritesPending; }, 5000);

            QElapsedTimer elapsed;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                const QCursor* cursor = QApplication::overrideCursor();
                outcome.waitCursorSeen |= cursor && cursor->shape() == Qt::WaitCursor;
                if (elapsed.elapsed() < 1000)
                    outcome.changedAfterOneSecond = model.state().DriveChanged;
            });
            elapsed.start();
            watch.start(50);
            window.action(QStringLiteral("mnuToolsSaveDrive"))->trigger();
            watch.stop();
            outcome.commandMs = elapsed.elapsed();
            outcome.changedAfter = model.state().DriveChanged;
            outcome.note = window.statusBar()->currentMessage();
            log = &outcome.exitMessages;
            window.close();
        });
    };
    EXPECT_EQ(runThisProgram(hooks), 0);
    sim.stop();
    sim.withModel([&](DriveModel& m) {
        outcome.writes = m.writes();
        outcome.driveValueOfEdit = m.record(kEditedTag).Value;
    });
    return outcome;
}

const QString kSaveQuestion = QStringLiteral(
    "Vantrel: Save Changes in Drive?\n\nParameter changes not saved will be lost on next power loss or processor "
    "reset.");
const QString kFileQuestion = QStringLiteral("Save changes?");

struct SaveCase {
    const char* name;
    std::int64_t saveMs;
    bool refused;
    bool saved;
    std::vector<QString> messages;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class ProgramSaveToEe : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ProgramSaveToEe, TheChangesCountAsSavedOnlyOnceTheDriveHasSavedThem)
{
    const SaveCase& c = GetParam();
    const SaveOutcome outcome = runSaveToEe([&c](DriveModel& m) {
        m.setSaveDurationMs(c.saveMs);
        if (c.refused)
            m.faults().refusedTags = {TagSaveParameters};
    });

    // The drive took the edit and then was asked to save (three times when it refuses).
    EXPECT_EQ(outcome.driveValueOfEdit, kEditedValue);
    int saveRequests = 0;
    for (const DriveWrite& w : outcome.writes) {
        if (w.tag == TagSaveParameters) {
            EXPECT_EQ(w.value, 1);
            EXPECT_EQ(w.accepted, !c.refused);
            ++saveRequests;
        }
    }
    EXPECT_EQ(saveRequests, c.refused ? 3 : 1);

    EXPECT_EQ(outcome.messages, c.messages);
    EXPECT_TRUE(outcome.waitCursorSeen);
    EXPECT_TRUE(outcome.changedAfterOneSecond) << "counted as saved before the drive had saved";
    EXPECT_EQ(outcome.changedAfter, !c.saved);
    EXPECT_EQ(outcome.note, c.saved ? QStringLiteral("Drive parameters saved to EE.") : QString());
    if (c.saved) {
        EXPECT_GE(outcome.commandMs, c.saveMs);
    } else if (!c.refused) {
        EXPECT_GE(outcome.commandMs, SaveToEeLimitMs);
    }

    // Going offline at the exit asks to save in the drive exactly when the save failed.
    ASSERT_FALSE(outcome.exitMessages.empty());
    const std::vector<QString> driveQuestions(outcome.exitMessages.begin(), outcome.exitMessages.end() - 1);
    EXPECT_EQ(driveQuestions, c.saved ? std::vector<QString>{} : std::vector<QString>{kSaveQuestion});
    EXPECT_TRUE(outcome.exitMessages.back().contains(kFileQuestion)) << outcome.exitMessages.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Drives, ProgramSaveToEe,
    ::testing::Values(SaveCase{"SavesLate", 2000, false, true, {}},
                      SaveCase{"SavesTooLate", 8000, false, false, {QStringLiteral("Vantrel: Changes in Drive not saved!")}},
                      SaveCase{"Refuses",
                               500,
                               true,
                               false,
                               {QStringLiteral("Write Error: Could not write value of 1 to (406) Save Parameters"),
                                QStringLiteral("Vantrel: Changes in Drive not saved!")}}),
    [](const auto& info) { return std::string(info.param.name); });


// Compare against a file with three differences while online, check the three rows, the drive
// starts running, Apply: the drive takes the two values it may, the third (ICR) stays listed with
// the reason; everything by the window's own controls, the file dialog answered as a user does.
struct CompareOutcome {
    std::vector<std::pair<int, std::int32_t>> writes;  // what the drive received during Apply
    std::set<int> checkable;                           // rows with a check box before Apply
    QStringList rowsAfter;                              // "tag: reason" of the rows shown after Apply
    std::vector<int> progressCaptions;                  // progress windows seen (count only)
    std::vector<QString> messages;
    std::vector<journal::JournalEntry> journal;        // the program's journal afterwards
    QString port;                                      // as the program was given it
};

constexpr int kIcrTag = 33;  // Analog Input 1 Type

CompareOutcome runCompareApply(Via via)
{
    TemporaryHome home;
    std::vector<ParamRecord> image = driveImage();
    image[TagDriveState].Value = 0;  // stopped while the rows are checked
    PtyDriveSimulator sim(image, true);
    QString error;
    EXPECT_TRUE(sim.start(&error)) << error.toStdString();
    const DrivePort port(sim, via);
    storePortOf(home, port.text());

    // The file: the drive's image with three values of its own.
    std::vector<ParamRecord> rows = image;
    rows[100].Value = -10000;
    rows[428].Value = 125;
    rows[kIcrTag].Value = image[kIcrTag].Value == 0 ? 1 : 0;
    ParameterFileContent content;
    content.Settings = rows;
    content.Channels = VirtualSettingArray{};
    const QString file = QString::fromStdString((home.config() / "site.prm").string());
    EXPECT_FALSE(writeParameterFile(file, content));

    CompareOutcome outcome;
    ProgramHooks hooks;
    hooks.started = [&] {
        answerModalWindows([&](QWidget& modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();  // Open, as the button does
                return;
            }
            chooseCommMode(modal, true) || answerMessageNo(modal, outcome.messages);
        });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            window.action(QStringLiteral("mnuToolsCompare"))->trigger();
            compare::FormCompare* form = nullptr;
            EventLoopWaiter().waitUntil(
                [&] {
                    form = window.findChild<compare::FormCompare*>();
                    return form && form->list()->topLevelItemCount() == 3 && !QApplication::activeModalWidget();
                },
                20000);
            if (!form) {
                ADD_FAILURE() << "no Compare window";
                window.close();
                return;
            }
            for (int i = 0; i < form->list()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = form->list()->topLevelItem(i);
                if (item->flags() & Qt::ItemIsUserCheckable) {
                    outcome.checkable.insert(item->text(0).toInt());
                    // Space on the row, as the keyboard checks it.
                    form->list()->setCurrentItem(item);
                    QTest::keyClick(form->list(), Qt::Key_Space);
                }
            }
            // The drive starts; the program sees it at its next poll of the drive state.
            sim.withModel([](DriveModel& m) { m.setValue(TagDriveState, 1); });
            EventLoopWaiter().waitUntil(
                [&] { return window.parameterModel()->record(TagDriveState).Value == 1; }, 5000);
            std::size_t before = 0;
            sim.withModel([&](DriveModel& m) { before = m.writes().size(); });
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CommandApply")), Qt::LeftButton);
            sim.withModel([&](DriveModel& m) {
                for (std::size_t i = before; i < m.writes().size(); ++i)
                    outcome.writes.emplace_back(m.writes()[i].tag, m.writes()[i].value);
            });
            for (int i = 0; i < form->list()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = form->list()->topLevelItem(i);
                outcome.rowsAfter << item->text(0) + QStringLiteral(": ") + item->text(4);
            }
            window.close();
        });
    };
    EXPECT_EQ(runThisProgram(hooks), 0);
    sim.stop();
    outcome.port = port.text();
    if (auto store = journal::JournalStore::open(journal::JournalStore::defaultPath(), nullptr))
        outcome.journal = store->entries({});
    return outcome;
}

class ProgramCompare : public ::testing::TestWithParam<Via> {};

TEST_P(ProgramCompare, ApplyOnTheDriveWritesOnlyTheCheckedValuesItMayAndShowsTheOneLeft)
{
    const CompareOutcome outcome = runCompareApply(GetParam());
    EXPECT_EQ(outcome.checkable, (std::set<int>{kIcrTag, 100, 428}));
    EXPECT_EQ(outcome.writes, (std::vector<std::pair<int, std::int32_t>>{{100, -10000}, {428, 125}}));
    EXPECT_EQ(outcome.rowsAfter, (QStringList{QStringLiteral("33: needs the drive stopped"),
                                              QStringLiteral("422: read only")}));
    // The program's journal holds what the drive took, as one Apply, with the values before.
    ASSERT_EQ(outcome.journal.size(), 2u);
    const std::vector<ParamRecord> image = driveImage();
    for (std::size_t i = 0; i < 2; ++i) {
        const journal::JournalEntry& e = outcome.journal[i];
        EXPECT_EQ(std::make_pair(e.tag, e.rawSent), outcome.writes[i]);
        EXPECT_EQ(e.rawBefore, image[static_cast<std::size_t>(e.tag)].Value);
        EXPECT_EQ(e.source, QStringLiteral("Compare: Apply"));
        EXPECT_EQ(e.result, journal::JournalResult::Confirmed);
        EXPECT_EQ(e.drive.port, outcome.port);
        EXPECT_EQ(e.action, outcome.journal[0].action);
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, ProgramCompare, ::testing::Values(Via::Pty, Via::RawTcp, Via::Telnet),
                         [](const auto& info) {
                             return std::string(info.param == Via::Pty ? "Pty" : info.param == Via::RawTcp ? "RawTcp" : "Telnet");
                         });


// The user's path: Compare's Apply changes two values on the paced drive; in Tools > Change
// Journal... the user selects that action's newest row and chooses Take Back Actions; the plan's
// Compare window reads the drive, the user checks its rows and applies them. The drive holds its
// values before again (the read-all after Apply says so, and so does the drive's own state), and
// the journal holds the take-back as an action that names the entries it took back.
TEST(ProgramChangeJournal, TakeBackOfAnApplyLeavesTheDriveHoldingItsValuesBefore)
{
    TemporaryHome home;
    std::vector<ParamRecord> image = driveImage();
    image[TagDriveState].Value = 0;
    PtyDriveSimulator sim(image, true);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    storePortOf(home, sim.devicePath());
    std::vector<ParamRecord> rows = image;
    rows[100].Value = -10000;
    rows[428].Value = 125;
    ParameterFileContent content;
    content.Settings = rows;
    content.Channels = VirtualSettingArray{};
    const QString file = QString::fromStdString((home.config() / "site.prm").string());
    ASSERT_FALSE(writeParameterFile(file, content));

    std::vector<QString> messages;
    std::map<int, std::int32_t> afterApply, afterTakeBack, tableAfterTakeBack;
    bool planShown = false;
    ProgramHooks hooks;
    hooks.started = [&] {
        answerModalWindows([&](QWidget& modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
            chooseCommMode(modal, true) || answerMessageNo(modal, messages);
        });
    };
    const auto driveValues = [&sim] {
        std::map<int, std::int32_t> values;
        sim.withModel([&](DriveModel& m) {
            for (int tag : {100, 428})
                values[tag] = m.value(tag, 0);
        });
        return values;
    };
    // Checks every checkable row by keyboard and clicks Apply Checked.
    const auto applyAll = [](compare::FormCompare& form) {
        for (int i = 0; i < form.list()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form.list()->topLevelItem(i);
            if (item->flags() & Qt::ItemIsUserCheckable) {
                form.list()->setCurrentItem(item);
                QTest::keyClick(form.list(), Qt::Key_Space);
            }
        }
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CommandApply")), Qt::LeftButton);
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            const auto idle = [] { return !QApplication::activeModalWidget(); };
            window.action(QStringLiteral("mnuToolsCompare"))->trigger();
            compare::FormCompare* apply = nullptr;
            EventLoopWaiter().waitUntil(
                [&] {
                    apply = window.findChild<compare::FormCompare*>();
                    return apply && apply->list()->topLevelItemCount() == 2 && idle();
                },
                60000);
            if (!apply || apply->list()->topLevelItemCount() != 2) {
                ADD_FAILURE() << "no Compare window with two rows";
                window.close();
                return;
            }
            applyAll(*apply);
            EventLoopWaiter().waitUntil([&] { return idle() && apply->list()->topLevelItemCount() == 0; }, 60000);
            afterApply = driveValues();

            window.action(QStringLiteral("mnuToolsChangeJournal"))->trigger();
            auto* journal = window.findChild<journal::FormChangeJournal*>();
            if (!journal || journal->entries()->rowCount() != 2) {
                ADD_FAILURE() << "no Change Journal window with the two entries";
                window.close();
                return;
            }
            QTableView* view = journal->view();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(journal->entries()->index(0, journal::JournalTableModel::Tag)).center());
            QTest::mouseClick(journal->findChild<QPushButton*>(QStringLiteral("CommandTakeBackActions")), Qt::LeftButton);
            compare::FormCompare* plan = nullptr;
            EventLoopWaiter().waitUntil(
                [&] {
                    for (compare::FormCompare* f : window.findChildren<compare::FormCompare*>()) {
                        if (f->session().label(1) == QStringLiteral("Take Back"))
                            plan = f;
                    }
                    return plan && plan->list()->topLevelItemCount() == 2 && idle();
                },
                60000);
            planShown = plan != nullptr;
            if (!plan || plan->list()->topLevelItemCount() != 2) {
                ADD_FAILURE() << "no Compare window with the plan's two rows";
                window.close();
                return;
            }
            applyAll(*plan);
            EventLoopWaiter().waitUntil([&] { return idle() && plan->list()->topLevelItemCount() == 0; }, 60000);
            afterTakeBack = driveValues();
            for (int tag : {100, 428})
                tableAfterTakeBack[tag] = window.parameterModel()->record(tag).Value;
            window.close();
        });
    };
    EXPECT_EQ(runThisProgram(hooks), 0);
    sim.stop();
    ASSERT_TRUE(planShown);
    EXPECT_EQ(afterApply, (std::map<int, std::int32_t>{{100, -10000}, {428, 125}}));
    const std::map<int, std::int32_t> before{{100, image[100].Value}, {428, image[428].Value}};
    EXPECT_EQ(afterTakeBack, before) << "the drive";
    EXPECT_EQ(tableAfterTakeBack, before) << "the read-all after Apply";

    auto store = journal::JournalStore::open(journal::JournalStore::defaultPath(), &error);
    ASSERT_TRUE(store) << error.toStdString();
    const std::vector<journal::JournalEntry> entries = store->entries({});
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].source, QStringLiteral("Change Journal: Take Back"));
        EXPECT_EQ(entries[i].rawSent, before.at(entries[i].tag));
        EXPECT_EQ(entries[i].rawBefore, afterApply.at(entries[i].tag));
        EXPECT_EQ(entries[i].result, journal::JournalResult::Confirmed);
    }
    const std::optional<journal::JournalAction> takeBack = store->action(entries[2].action);
    ASSERT_TRUE(takeBack);
    EXPECT_EQ(takeBack->takesBack, (std::vector<qint64>{entries[0].id, entries[1].id}));
}

}  // namespace
}  // namespace vantrel::test
