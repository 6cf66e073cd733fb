// vantrel-cli compare and show on 434-tag parameter files: the median time of each command run
// in-process (reading the files, comparing, writing the output), per output form, and of a
// whole vantrel-cli process for each. Target: under 50 ms for compare and for show in-process.
// Prints the figures; exits with 1 when one misses its target.
#include "cli/CliContext.h"
#include "cli/CommandTable.h"
#include "model/ParameterFileFormat.h"
#include "support/presets_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace vantrel;

class NoOutput : public cli::CliIo {
public:
    void out(const QString& text) override { bytes += text.size(); }
    void err(const QString& text) override { bytes += text.size(); }
    bool errIsTerminal() const override { return false; }
    qsizetype bytes = 0;
};

double medianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double inProcess(const QStringList& args, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        NoOutput io;
        cli::CliContext cx{io, QCoreApplication::applicationDirPath(), true, {}};
        QElapsedTimer timer;
        timer.start();
        cli::runCli(args, cx);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return medianMs(times);
}

double asProcess(const QStringList& args, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli"), args);
        process.waitForFinished(30000);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return medianMs(times);
}

bool write(const QString& path, std::vector<ParamRecord> rows)
{
    ParameterFileContent content;
    content.Settings = std::move(rows);
    content.Notes = QStringLiteral(" ");
    content.Channels = VirtualSettingArray{};
    if (const auto failure = writeParameterFile(path, content)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(*failure));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.Qel"));
    const QString b = dir.filePath(QStringLiteral("b.Qel"));
    std::vector<ParamRecord> rows = test::shippedPresets();
    if (!write(a, rows))
        return 1;
    // Every writable tag differs, so compare lists as many rows as it can.
    for (std::size_t tag = 0; tag < rows.size(); ++tag)
        rows[tag].Value = rows[tag].Value == rows[tag].Max ? rows[tag].Min : rows[tag].Max;
    if (!write(b, rows))
        return 1;

    constexpr double kTargetMs = 50;
    constexpr int kRounds = 31;
    bool ok = true;
    std::printf("434-tag files, median of %d runs (target in-process: under %.0f ms)\n", kRounds, kTargetMs);
    for (const char* format : {"text", "csv", "json"}) {
        const QString f = QString::fromLatin1(format);
        const double compare = inProcess({QStringLiteral("compare"), a, b, QStringLiteral("--all"), QStringLiteral("--format"), f}, kRounds);
        const double show = inProcess({QStringLiteral("show"), b, QStringLiteral("--format"), f}, kRounds);
        std::printf("  %-4s  compare --all %7.2f ms   show %7.2f ms\n", format, compare, show);
        ok = ok && compare < kTargetMs && show < kTargetMs;
    }
    const double presets = inProcess({QStringLiteral("compare"), QStringLiteral("presets"), b}, kRounds);
    std::printf("  compare presets FILE  %7.2f ms\n", presets);
    ok = ok && presets < kTargetMs;
    std::printf("whole process (start-up included, no target):\n");
    std::printf("  compare %7.2f ms   show %7.2f ms   --version %7.2f ms\n",
                asProcess({QStringLiteral("compare"), a, b}, 11), asProcess({QStringLiteral("show"), b}, 11),
                asProcess({QStringLiteral("--version")}, 11));
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}
