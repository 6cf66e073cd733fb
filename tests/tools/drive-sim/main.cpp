// vantrel-drive-sim: a simulated drive on a pseudo-terminal, for trying the program by hand.
// It prints the device to open, answers with the shipped preset table (or another table) as its
// image and writes a byte log when it ends (Ctrl+C).
#include "tools/drive-sim/PtyDriveSimulator.h"

#include "presets/PresetTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

volatile std::sig_atomic_t interrupted = 0;

const char* const kUsage =
    "usage: vantrel-drive-sim [options]\n"
    "  --table FILE        preset table for the drive's image (default: the shipped table)\n"
    "  --set TAG=VALUE     set one value of the image (repeatable)\n"
    "  --highest-tag N     the drive's highest tag, reported as the Max of tag 1\n"
    "  --save-ms N         how long tag 406 reads 1 after a save (default 500)\n"
    "  --silent            never answer\n"
    "  --bad-check N       spoil the check byte of the next N replies\n"
    "  --extra-byte N      send one byte too many in the next N replies (paced, the surplus\n"
    "                      byte leaves one character after the reply's last byte)\n"
    "  --short N           send one byte too few in the next N replies\n"
    "  --corrupt-byte N    flip the lowest bit of one byte in the next N replies\n"
    "  --late-byte N       hold one byte (and the rest of the reply) back in the next N replies\n"
    "  --every N           spoil every Nth reply instead (with one of the above; its N is then\n"
    "                      not used)\n"
    "  --position P        the byte of the reply the fault concerns, from 0 (default: the\n"
    "                      end: a surplus after the last byte, the last byte missing, the\n"
    "                      check byte); --extra-byte inserts the surplus before byte P\n"
    "  --surplus-byte B    the value of the surplus byte (default 0)\n"
    "  --late-us N         how long a surplus or held-back byte is late, in microseconds\n"
    "  --refuse TAG,...    refuse every write to these tags\n"
    "  --no-pacing         answer at once instead of at 38400 baud\n"
    "  --byte-gap-us N     with --no-pacing: send reply bytes one at a time, N microseconds apart\n"
    "  --log FILE          byte log (default: drive-sim.log)\n";

std::optional<int> number(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    int value = 0;
    const auto r = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (r.ec != std::errc() || r.ptr != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

int usage(const QString& problem)
{
    std::fprintf(stderr, "vantrel-drive-sim: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString tablePath = QStringLiteral(VANTREL_PRESET_TABLE);
    QString logPath = QStringLiteral("drive-sim.log");
    bool paced = true;
    int byteGapUs = 0;
    std::vector<std::function<void(DriveModel&)>> settings;

    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        auto count = [&]() -> std::optional<int> {
            const auto v = value();
            return v ? number(*v) : std::nullopt;
        };
        if (a == QLatin1String("--table") || a == QLatin1String("--log")) {
            const auto v = value();
            if (!v)
                return usage(a + QStringLiteral(" needs a file"));
            (a == QLatin1String("--table") ? tablePath : logPath) = *v;
        } else if (a == QLatin1String("--set")) {
            const auto v = value();
            const QStringList parts = v ? v->split(QLatin1Char('=')) : QStringList();
            const auto tag = parts.size() == 2 ? number(parts[0]) : std::nullopt;
            const auto val = parts.size() == 2 ? number(parts[1]) : std::nullopt;
            if (!tag || !val)
                return usage(QStringLiteral("--set needs TAG=VALUE"));
            settings.push_back([t = *tag, x = *val](DriveModel& m) { m.setValue(t, x); });
        } else if (a == QLatin1String("--highest-tag") || a == QLatin1String("--save-ms") ||
                   a == QLatin1String("--bad-check") || a == QLatin1String("--extra-byte") ||
                   a == QLatin1String("--short") || a == QLatin1String("--corrupt-byte") ||
                   a == QLatin1String("--late-byte") || a == QLatin1String("--every") ||
                   a == QLatin1String("--position") || a == QLatin1String("--surplus-byte") ||
                   a == QLatin1String("--late-us") || a == QLatin1String("--byte-gap-us")) {
            const auto n = count();
            if (!n || *n < 0 || (a == QLatin1String("--surplus-byte") && *n > 255) ||
                (a == QLatin1String("--every") && *n == 0))
                return usage(a + QStringLiteral(" needs a whole number"));
            const int v = *n;
            if (a == QLatin1String("--highest-tag"))
                settings.push_back([v](DriveModel& m) { m.setHighestTag(v); });
            else if (a == QLatin1String("--save-ms"))
                settings.push_back([v](DriveModel& m) { m.setSaveDurationMs(v); });
            else if (a == QLatin1String("--every"))
                settings.push_back([v](DriveModel& m) { m.faults().spoilEvery = v; });
            else if (a == QLatin1String("--position"))
                settings.push_back([v](DriveModel& m) { m.faults().position = v; });
            else if (a == QLatin1String("--surplus-byte"))
                settings.push_back([v](DriveModel& m) { m.faults().surplusByte = static_cast<std::uint8_t>(v); });
            else if (a == QLatin1String("--late-us"))
                settings.push_back([v](DriveModel& m) { m.faults().lateUs = v; });
            else if (a == QLatin1String("--byte-gap-us"))
                byteGapUs = v;
            else {
                const ReplySpoil spoil = a == QLatin1String("--bad-check")      ? ReplySpoil::BadCheck
                                         : a == QLatin1String("--extra-byte")   ? ReplySpoil::ExtraByte
                                         : a == QLatin1String("--corrupt-byte") ? ReplySpoil::CorruptByte
                                         : a == QLatin1String("--late-byte")    ? ReplySpoil::LateByte
                                                                                 : ReplySpoil::MissingByte;
                settings.push_back([v, spoil](DriveModel& m) {
                    m.faults().spoil = spoil;
                    m.faults().spoilCount = v;
                });
            }
        } else if (a == QLatin1String("--refuse")) {
            const auto v = value();
            if (!v)
                return usage(QStringLiteral("--refuse needs a tag list"));
            std::set<int> tags;
            for (const QString& t : v->split(QLatin1Char(','))) {
                const auto tag = number(t);
                if (!tag)
                    return usage(QStringLiteral("--refuse needs a tag list"));
                tags.insert(*tag);
            }
            settings.push_back([tags](DriveModel& m) { m.faults().refusedTags = tags; });
        } else if (a == QLatin1String("--silent")) {
            settings.push_back([](DriveModel& m) { m.faults().silent = true; });
        } else if (a == QLatin1String("--no-pacing")) {
            paced = false;
        } else {
            return usage(QStringLiteral("unknown option ") + a);
        }
    }

    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vantrel-drive-sim: %s: %s\n", tablePath.toLocal8Bit().constData(),
                     table.errorString().toLocal8Bit().constData());
        return 1;
    }
    PresetTableResult parsed = readPresetTable(table.readAll(), 0);
    if (!parsed.ok()) {
        std::fprintf(stderr, "vantrel-drive-sim: %s\n", presetTableMessage(tablePath, *parsed.Error).toLocal8Bit().constData());
        return 1;
    }

    PtyDriveSimulator sim(std::move(parsed.Records), paced);
    sim.setByteGapUs(byteGapUs);
    for (const auto& s : settings)
        sim.withModel(s);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "vantrel-drive-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", sim.devicePath().toLocal8Bit().constData());
    std::fflush(stdout);

    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    while (!interrupted)
        pause();
    sim.stop();

    QFile logFile(logPath);
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "vantrel-drive-sim: %s: %s\n", logPath.toLocal8Bit().constData(),
                     logFile.errorString().toLocal8Bit().constData());
        return 1;
    }
    logFile.write(formatSimLog(sim.log()).toUtf8());
    return 0;
}
