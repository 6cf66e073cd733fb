// The Compare window offline, on two 434-tag sources that differ in every writable tag: the fill
// (the file read, the comparison with its reasons, the list filled with every row shown) and the
// refilter on each character typed into the filter. Target for each: under 20 ms (median).
// Beside each, the same run's reference: a bare list filled with as many rows of five texts.
// Prints the figures; exits with 1 when one misses its target.
#include "compare/ui/FormCompare.h"
#include "model/ParameterFileFormat.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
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
    const bool ok = fill < kTargetMs && key < kTargetMs;
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}
