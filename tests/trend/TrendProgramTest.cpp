// The whole program in this process, online against the paced drive simulator on a
// pseudo-terminal, and through ser2net bridging it (raw TCP and Telnet): a trend of four tags while the drive's values change, exported as CSV through
// Export CSV and its file dialog. The file holds the values in the order the drive took them, at
// the line's pace, far faster than the windows' refresh.
#include "app/Program.h"

#include "link/EventLoopWaiter.h"
#include "model/ParameterModel.h"
#include "model/ValueText.h"
#include "shell/MainWindow.h"
#include "support/ModalAnswers.h"
#include "support/TempHome.h"
#include "support/link/NetworkServers.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"
#include "trend/ui/FormTrend.h"
#include "trend/ui/RegisterTrendWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vantrel::test {
namespace {

constexpr std::int32_t kDriveModelCode = 3;
const int kTags[] = {40, 58, 100, 301};
constexpr int kCounter = 40;  // the drive counts it up while the trend records

std::filesystem::path executableDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::vector<ParamRecord> driveImage()
{
    std::vector<ParamRecord> image = shippedDriveImage(kDriveModelCode);
    image[kCounter].Value = 0;
    image[58].Value = 37;
    image[100].Value = -11100;
    image[301].Value = 259;
    return image;
}

// How the program reaches the drive: its pseudo-terminal, or ser2net's raw TCP or Telnet port.
enum class Via { Pty, RawTcp, Telnet };

class TrendProgramTest : public ::testing::TestWithParam<Via> {};

TEST_P(TrendProgramTest, ATrendOfFourTagsRecordsTheDrivesValuesInOrderAtTheLinesPace)
{
    TemporaryHome home;
    PtyDriveSimulator sim(driveImage(), true);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    Ser2net ser2net;
    QString port = sim.devicePath();
    if (GetParam() != Via::Pty) {
        ASSERT_TRUE(ser2net.start(sim.devicePath(), &error)) << error.toStdString();
        port = GetParam() == Via::RawTcp ? ser2net.rawUrl() : ser2net.rfc2217Url();
    }
    home.writeSettings("[Options]\nCommPort=" + port.toStdString() + "\nShow Tips at Startup=False\n");
    const QString csvPath = QString::fromStdString((home.base() / "trend.csv").string());
    int counted = 0;
    double recordedSeconds = 0;
    std::vector<QString> messages;

    ProgramHooks hooks;
    hooks.started = [&] {
        // Answers the modal windows as a user would: Online at start-up, the file name typed in
        // Export CSV's dialog.
        answerModalWindows([&](QWidget& modal) {
            if (chooseCommMode(modal, true)) {
            } else if (!saveFileAs(modal, csvPath)) {
                answerMessageNo(modal, messages);
            }
        });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            window.action(QStringLiteral("mnuToolsTrend"))->trigger();
            FormTrend* trend = showTrendWindow(window);
            ASSERT_NE(trend, nullptr);
            for (int tag : kTags)
                ASSERT_TRUE(trend->addTag(tag));
            // The drive counts up every 100 ms for three seconds.
            QTimer counter;
            QObject::connect(&counter, &QTimer::timeout, [&] {
                ++counted;
                sim.withModel([&](DriveModel& m) { m.setValue(kCounter, counted); });
            });
            counter.start(100);
            EventLoopWaiter().waitUntil([&] { return counted >= 30; }, 10000);
            counter.stop();
            // The last value read: rounds reach the trend once the line has proven them, up to
            // about a second after they were read.
            EventLoopWaiter().waitUntil(
                [&] {
                    const trend::Round* newest = trend->trend().store().newest();
                    return newest && newest->has(0) && newest->raw[0] == counted;
                },
                10000);
            if (const trend::Round* newest = trend->trend().store().newest())
                recordedSeconds = newest->time - *trend->trend().holdsDataFrom();
            QTest::mouseClick(trend->findChild<QPushButton*>(QStringLiteral("CommandExportCsv")), Qt::LeftButton);
            window.close();
        });
    };
    const std::string program = (executableDir() / "trend_program_tests").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;
    EXPECT_EQ(runProgram(argc, argv.data(), hooks), 0);
    sim.stop();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "Export CSV wrote nothing";
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("time_s,40 ") + QByteArray(shippedPresets()[40].Name.trimmed().toUtf8()) + "," +
                            "58 " + shippedPresets()[58].Name.trimmed().toUtf8() + "," + "100 " +
                            shippedPresets()[100].Name.trimmed().toUtf8() + "," + "301 " +
                            shippedPresets()[301].Name.trimmed().toUtf8() + ",source,clock");
    double lastTime = -1;
    int lastCount = -1;
    int rows = 0;
    int distinct = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> cells = lines[i].split(',');
        ASSERT_EQ(cells.size(), 7) << lines[i].toStdString();
        EXPECT_EQ(cells[5], "drive") << lines[i].toStdString();
        const double time = cells[0].toDouble();
        EXPECT_GT(time, lastTime) << "times go forward";
        lastTime = time;
        ++rows;
        auto raw = [&cells](int column, int tag) {
            return EntryTextToRaw(QString::fromLatin1(cells[column]), shippedPresets()[static_cast<std::size_t>(tag)].Attributes)
                .value_or(-999999);
        };
        const int count = raw(1, kCounter);
        EXPECT_GE(count, lastCount) << "the counter's values in the order the drive took them";
        distinct += count != lastCount ? 1 : 0;
        lastCount = count;
        EXPECT_EQ(raw(2, 58), 37);
        EXPECT_EQ(raw(3, 100), -11100);
        EXPECT_EQ(raw(4, 301), 259);
    }
    EXPECT_GE(lastCount, 25) << "the last values reached the file";
    EXPECT_GE(distinct, 20) << "each step of the counter is seen";
    // The windows refresh twice a second; the line gives far more rounds of four tags.
    ASSERT_GT(recordedSeconds, 2.0);
    ::testing::Test::RecordProperty("rounds_per_second", std::to_string(rows / recordedSeconds));
    EXPECT_GT(rows / recordedSeconds, 20.0) << rows << " rows in " << recordedSeconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Ports, TrendProgramTest, ::testing::Values(Via::Pty, Via::RawTcp, Via::Telnet), [](const auto& info) {
    return std::string(info.param == Via::Pty ? "Pty" : info.param == Via::RawTcp ? "RawTcp" : "Telnet");
});

// A user's session: a trace added, a second added a second later, the window closed and opened
// again, then the drive falls silent, the program goes offline and runs its emulation, and goes
// online again. The export holds every sample of both traces with the drive's and the
// emulation's apart.
TEST(TrendSessionTest, TheTrendKeepsItsSamplesThroughACloseAndALostLinkAndMarksTheEmulations)
{
    TemporaryHome home;
    PtyDriveSimulator sim(driveImage(), true);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    home.writeSettings("[Options]\nCommPort=" + sim.devicePath().toStdString() + "\nShow Tips at Startup=False\n");
    const QString csvPath = QString::fromStdString((home.base() / "session.csv").string());
    std::vector<QString> messages;
    QString typeInAdd;  // what the user types in Add Trace
    std::size_t heldWhenClosed = 0;
    std::size_t heldWhileClosed = 0;
    bool sameWindow = false;
    bool wentOffline = false;
    bool cameBack = false;

    ProgramHooks hooks;
    hooks.started = [&] {
        answerModalWindows([&](QWidget& modal) {
            if (chooseCommMode(modal, true)) {
            } else if (modal.objectName() == QLatin1String("FormAddTrace") && !typeInAdd.isEmpty()) {
                auto* filter = modal.findChild<QLineEdit*>(QStringLiteral("TextFilter"));
                QTest::keyClicks(filter, typeInAdd);
                typeInAdd.clear();
                QTest::keyClick(filter, Qt::Key_Return);
            } else if (!saveFileAs(modal, csvPath)) {
                answerMessageNo(modal, messages);
            }
        });
    };
    hooks.ready = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            window.action(QStringLiteral("mnuToolsTrend"))->trigger();
            FormTrend* form = showTrendWindow(window);
            ASSERT_NE(form, nullptr);
            const trend::Trend& t = form->trend();
            auto add = [&](int tag) {
                typeInAdd = QString::number(tag);
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CommandAdd")), Qt::LeftButton);
            };
            auto newest = [&] { return t.store().newest(); };
            auto waitFor = [](const std::function<bool()>& done, int ms) { return EventLoopWaiter().waitUntil(done, ms); };
            auto recordFor = [&](double seconds) {
                const double until = newest() ? newest()->time + seconds : seconds;
                return waitFor([&] { return newest() && newest()->time >= until; }, 20000);
            };
            add(kCounter);
            ASSERT_EQ(t.traces().size(), 1u);
            ASSERT_TRUE(recordFor(1.0));
            add(58);
            ASSERT_EQ(t.traces().size(), 2u);
            ASSERT_TRUE(recordFor(1.0));

            // Closed: nothing is recorded and nothing lost; Tools > Trend shows the same trend.
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CommandClose")), Qt::LeftButton);
            heldWhenClosed = t.store().size();
            waitFor([] { return false; }, 1000);
            heldWhileClosed = t.store().size();
            window.action(QStringLiteral("mnuToolsTrend"))->trigger();
            sameWindow = showTrendWindow(window) == form && form->isVisible();
            ASSERT_TRUE(recordFor(1.0));

            // The drive falls silent: the program goes offline and the emulation's samples follow.
            sim.withModel([](DriveModel& m) { m.faults().silent = true; });
            wentOffline = waitFor([&] { return newest() && !newest()->gap && newest()->emulated; }, 20000);
            ASSERT_TRUE(wentOffline);
            ASSERT_TRUE(recordFor(1.5));
            sim.withModel([](DriveModel& m) { m.faults().silent = false; });
            window.action(QStringLiteral("mnuToolsOnline"))->trigger();
            cameBack = waitFor([&] { return newest() && !newest()->gap && !newest()->emulated; }, 20000);
            ASSERT_TRUE(cameBack);
            ASSERT_TRUE(recordFor(0.5));
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CommandExportCsv")), Qt::LeftButton);
            window.close();
        });
    };
    const std::string program = (executableDir() / "trend_program_tests").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    int argc = 1;
    EXPECT_EQ(runProgram(argc, argv.data(), hooks), 0);
    sim.stop();
    EXPECT_GT(heldWhenClosed, 40u);
    EXPECT_EQ(heldWhileClosed, heldWhenClosed) << "the closed window recorded";
    EXPECT_TRUE(sameWindow) << "Tools > Trend did not show the trend that was closed";

    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "Export CSV wrote nothing";
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("time_s,40 ") + shippedPresets()[40].Name.trimmed().toUtf8() + ",58 " +
                            shippedPresets()[58].Name.trimmed().toUtf8() + ",source,clock");
    // The file as runs: "D" the drive's rows with both values, "d" the drive's with the counter
    // alone (before 58 was added), "E" the emulation's, "|" a gap.
    std::string runs;
    double lastTime = -1;
    double longestGap = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> cells = lines[i].split(',');
        ASSERT_EQ(cells.size(), 5) << lines[i].toStdString();
        const double time = cells[0].toDouble();
        EXPECT_GE(time, lastTime) << lines[i].toStdString();
        EXPECT_EQ(cells[4].size(), 23) << "the clock time: " << lines[i].toStdString();
        char kind = '?';
        if (cells[3].isEmpty()) {
            EXPECT_TRUE(cells[1].isEmpty() && cells[2].isEmpty()) << "a gap row has no values: " << lines[i].toStdString();
            kind = '|';
        } else if (cells[3] == "emulation") {
            kind = 'E';
        } else if (cells[3] == "drive") {
            kind = cells[2].isEmpty() ? 'd' : 'D';
            EXPECT_FALSE(cells[1].isEmpty()) << lines[i].toStdString();
        }
        if (!runs.empty() && runs.back() == '|')
            longestGap = std::max(longestGap, time - lastTime);
        if (runs.empty() || runs.back() != kind || kind == '|')
            runs += kind;
        lastTime = time;
    }
    // The window closed for a second leaves a gap; the link's loss, the emulation, a gap again
    // and the drive's rows to the end.
    EXPECT_TRUE(runs.starts_with("dD")) << runs;
    EXPECT_NE(runs.find("D|D"), std::string::npos) << "no gap where the window was closed: " << runs;
    EXPECT_NE(runs.find("D|E|D"), std::string::npos) << "the emulation is not set apart from the drive: " << runs;
    EXPECT_TRUE(runs.ends_with("D")) << runs;
    EXPECT_EQ(runs.find("ED"), std::string::npos) << runs;
    EXPECT_EQ(runs.find("DE"), std::string::npos) << runs;
    EXPECT_GE(longestGap, 0.9) << "the time the window was closed";
}

}  // namespace
}  // namespace vantrel::test
