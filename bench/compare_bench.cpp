// The Compare window offline, on two 434-tag sources that differ in every writable tag: the fill
// (the file read, the comparison with its reasons, the list filled with every row shown) and the
// refilter on each character typed into the filter. Target for each: under 20 ms (median).
// Beside each, the same run's reference: a bare list filled with as many rows of five texts.
// Online, the read before a compare against anchor-link (../shared/anchors), the bare QSerialPort
// loop, taking turns on one pseudo-terminal drive paced at 38400 baud, each read-all timed as the
// drive sees it: target at most 1.05x the anchor's median. The anchor is looked for beside this
// program (the build makes it from VANTREL_ANCHORS_DIR) or named with --anchor-link PATH.
// Prints the figures; exits with 1 when one misses its target.
#include "AnchorRead.h"

#include "compare/ui/FormCompare.h"
#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "link/ui/FormProgressBar.h"
#include "model/ParameterFileFormat.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace vantrel;

double medianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double msSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// A list filled with rows of five short texts, nothing else.
double bareFill(int rows, int rounds)
{
    std::vector<double> times;
    QTreeWidget list;
    list.setColumnCount(5);
    list.setUniformRowHeights(true);
    list.show();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        list.clear();
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < rows; ++i)
            items.append(new QTreeWidgetItem(QStringList{QString::number(i), QStringLiteral("Parameter %1").arg(i),
                                                         QStringLiteral("1.00 %"), QStringLiteral("2.00 %"), QString()}));
        list.addTopLevelItems(items);
        QApplication::processEvents();
        times.push_back(msSince(timer));
    }
    return medianMs(times);
}

// The read before an online compare, in this process with the program's link, serial port and
// progress window, against the anchor on the same drive.
bool benchOnlineRead()
{
    constexpr double kRatioTarget = 1.05;
    constexpr int kRounds = 7;
    std::printf("online: the read before a compare against anchor-link on one pty drive paced at 38400 baud, %d turns each\n",
                kRounds);
    const QString anchor = bench::anchorProgram(QStringLiteral("anchor-link"));
    if (anchor.isEmpty())
        return false;
    const std::vector<ParamRecord>& table = test::shippedPresets();
    const int lastTag = static_cast<int>(table.size()) - 1;
    test::PtyDriveSimulator sim(table, true);
    QString error;
    if (!sim.start(&error)) {
        std::printf("  no simulator: %s\n", qPrintable(error));
        return false;
    }

    test::FakeSeam fakes;
    ModelState state;
    ParameterModel model(state, fakes.seam);
    InMemoryPresets presets(table);
    model.InitGlobals(presets);
    SerialPortAdapter serial;
    QtOneShotTimer scan;
    QtOneShotTimer reply;
    QtOneShotTimer pause;
    EventLoopWaiter waiter;
    QtProgressWindow progress;
    OnlineHooks hooks;
    hooks.progress = &progress;
    OnlineController online(model, serial, DriveLinkTimers{scan, reply, pause}, waiter, std::move(hooks));
    fakes.seam.online = &online;
    online.setCommPort(CommPort::device(sim.devicePath()));
    compare::CompareSession session(model, &online, {});
    session.usePresets(1);

    std::vector<double> anchorMs;
    std::vector<double> readMs;
    for (int round = 0; round < kRounds; ++round) {
        const auto a = bench::measuredRead(sim, anchor, {sim.devicePath(), QString::number(lastTag)}, lastTag);
        // Online only for the program's turn: one program on the drive's line at a time.
        if (!online.GoOnLine()) {
            std::printf("  the program did not go online\n");
            return false;
        }
        const std::size_t from = sim.log().size();
        const bool read = session.refresh();
        online.GoOffLine(OffLineByUser);
        const auto r = bench::loggedReadAllMs(sim, from, lastTag, QStringLiteral("the compare"));
        if (!a || !read || !r)
            return false;
        anchorMs.push_back(*a);
        readMs.push_back(*r);
    }
    sim.stop();
    const double anchorMedian = medianMs(anchorMs);
    const double readMedian = medianMs(readMs);
    const double ratio = readMedian / anchorMedian;
    std::printf("  anchor %7.1f ms   compare's read %7.1f ms (medians; wire minimum %.1f ms)   ratio %.3f (target at most "
                "%.2f)\n",
                anchorMedian, readMedian, bench::wireMinimumMs(lastTag), ratio, kRatioTarget);
    return ratio <= kRatioTarget;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<ParamRecord> rows = test::shippedPresets();
    for (std::size_t tag = 0; tag < rows.size(); ++tag)
        rows[tag].Value = rows[tag].Value == rows[tag].Max ? rows[tag].Min : rows[tag].Max;
    ParameterFileContent content;
    content.Settings = rows;
    content.Channels = VirtualSettingArray{};
    const QString file = dir.filePath(QStringLiteral("every tag.prm"));
    if (const auto failure = writeParameterFile(file, content)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(*failure));
        return 1;
    }

    test::FakeSeam fakes;
    ModelState state;
    ParameterModel model(state, fakes.seam);
    InMemoryPresets presets(test::shippedPresets());
    model.InitGlobals(presets);

    constexpr double kTargetMs = 20;
    constexpr int kRounds = 31;
    std::vector<double> fills;
    std::vector<double> keys;
    int shown = 0;
    for (int r = 0; r < kRounds; ++r) {
        compare::FormCompare form(model, nullptr, nullptr, {[&] { return std::optional<QString>(file); }, {}});
        form.resize(900, 600);
        form.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form.start();
        QApplication::processEvents();
        fills.push_back(msSince(timer));
        shown = form.list()->topLevelItemCount();

        // Every row shown, then a name typed character by character and taken back.
        form.findChild<QCheckBox*>(QStringLiteral("CheckAllRows"))->setChecked(true);
        auto* filter = form.findChild<QLineEdit*>(QStringLiteral("TextFilter"));
        filter->setFocus();
        const QString typed = QStringLiteral("analog input");
        for (const QChar c : typed) {
            timer.restart();
            QTest::keyClicks(filter, QString(c));
            QApplication::processEvents();
            keys.push_back(msSince(timer));
        }
        for (qsizetype i = 0; i < typed.size(); ++i) {
            timer.restart();
            QTest::keyClick(filter, Qt::Key_Backspace);
            QApplication::processEvents();
            keys.push_back(msSince(timer));
        }
    }
    const double reference = bareFill(shown, kRounds);
    const double fill = medianMs(fills);
    const double key = medianMs(keys);
    std::sort(keys.begin(), keys.end());
    std::printf("Compare offline, two 434-tag sources, %d rows differing; median of %d (target: under %.0f ms)\n",
                shown, kRounds, kTargetMs);
    std::printf("  fill               %7.2f ms  (%.1fx a bare list of as many rows: %.2f ms)\n", fill,
                fill / reference, reference);
    std::printf("  refilter per key   %7.2f ms  (%.1fx; slowest %.2f ms)\n", key, key / reference, keys.back());
    bool ok = fill < kTargetMs && key < kTargetMs;
    ok = benchOnlineRead() && ok;
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}
