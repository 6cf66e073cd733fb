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
            } else if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
                // The name typed and Return pressed, as a user saves.
                QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name->setText(csvPath);
                QTest::keyClick(name, Qt::Key_Return);
            } else {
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
            EventLoopWaiter().waitUntil([] { return false; }, 300);  // the last value read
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
                            shippedPresets()[301].Name.trimmed().toUtf8());
    double lastTime = -1;
    int lastCount = -1;
    int rows = 0;
    int distinct = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> cells = lines[i].split(',');
        ASSERT_EQ(cells.size(), 5) << lines[i].toStdString();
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

}  // namespace
}  // namespace vantrel::test
