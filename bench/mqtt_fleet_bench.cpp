// Twenty recordings at once, each of its own paced pseudo-terminal drive in a vantrel-cli process
// of its own, published to one local mosquitto for 60 s (or --seconds N): every round of every
// drive must reach a subscriber once and in order (each recorder's CSV is the reference). It
// prints the recorders' and the broker's CPU share and resident memory, measured near the end.
#include "support/broker/MosquittoBroker.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int Drives = 20;
const QString kTags = QStringLiteral("107,226,228,230");

struct Usage {
    double cpuSeconds = 0;
    long rssKiB = 0;
};

// utime + stime and VmRSS of a running process.
Usage usageOf(qint64 pid)
{
    Usage u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 13)
            u.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                u.rssKiB = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return u;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype secondsAt = args.indexOf(QStringLiteral("--seconds"));
    const double seconds = secondsAt > 0 && secondsAt + 1 < args.size() ? args[secondsAt + 1].toDouble() : 60;

    QTemporaryDir dir;
    // One subscriber takes every drive's rounds: the broker may queue them all for it, rather than
    // drop what passes its default of 1000 when the machine is busy.
    MosquittoBroker broker(dir.filePath(QStringLiteral("broker")), QStringLiteral("allow_anonymous true\nmax_queued_messages 0\n"));
    QString error;
    if (!broker.start(&error)) {
        std::printf("broker: %s\n", qPrintable(error));
        return 1;
    }
    MqttSubscriber reader;
    reader.start({QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
                  QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-i"), QStringLiteral("fleet-reader"), QStringLiteral("-t"),
                  QStringLiteral("fleet/+/rounds"), QStringLiteral("-t"), QStringLiteral("fleet/+/status")});
    if (!broker.waitForLog(QStringLiteral("Sending SUBACK to fleet-reader"))) {
        std::printf("the subscriber did not subscribe\n");
        return 1;
    }

    std::vector<std::unique_ptr<PtyDriveSimulator>> sims;
    std::vector<std::unique_ptr<QProcess>> recorders;
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    for (int d = 0; d < Drives; ++d) {
        sims.push_back(std::make_unique<PtyDriveSimulator>(shippedPresets(), true));
        if (!sims.back()->start(&error)) {
            std::printf("drive %d: %s\n", d, qPrintable(error));
            return 1;
        }
    }
    const auto baseCpu = usageOf(broker.processId()).cpuSeconds;
    for (int d = 0; d < Drives; ++d) {
        auto p = std::make_unique<QProcess>();
        p->start(cli, {QStringLiteral("--quiet"), QStringLiteral("record"), sims[static_cast<std::size_t>(d)]->devicePath(),
                       QStringLiteral("--tags"), kTags, QStringLiteral("--seconds"), QString::number(seconds),
                       QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1/fleet/d%2").arg(broker.port()).arg(d),
                       QStringLiteral("-o"), dir.filePath(QStringLiteral("d%1.csv").arg(d))});
        recorders.push_back(std::move(p));
    }
    std::printf("%d recordings of %s for %.0f s to one mosquitto:\n", Drives, qPrintable(kTags), seconds);

    // Near the end, while everything still runs: each process's CPU time and resident memory.
    QElapsedTimer clock;
    clock.start();
    reader.waitFor([&](const QStringList&) { return clock.elapsed() > static_cast<qint64>((seconds - 2) * 1000); },
                   static_cast<int>(seconds * 1000));
    const double wall = static_cast<double>(clock.elapsed()) / 1000;
    double recorderCpu = 0;
    long recorderRss = 0, recorderRssMax = 0;
    for (const auto& p : recorders) {
        const Usage u = usageOf(p->processId());
        recorderCpu += u.cpuSeconds;
        recorderRss += u.rssKiB;
        recorderRssMax = std::max(recorderRssMax, u.rssKiB);
    }
    const Usage b = usageOf(broker.processId());
    bool ok = true;
    for (int d = 0; d < Drives; ++d) {
        QProcess& p = *recorders[static_cast<std::size_t>(d)];
        if (!p.waitForFinished(60'000) || p.exitCode() != 0) {
            std::printf("  drive %d: the recorder ended with %d: %s\n", d, p.exitCode(), p.readAllStandardError().constData());
            ok = false;
        }
    }
    reader.waitFor(
        [](const QStringList& l) {
            int offline = 0;
            for (const QString& line : l)
                offline += line.endsWith(QLatin1String("/status offline"));
            return offline >= Drives;
        },
        30'000);

    std::map<QString, QStringList> received;  // drive: time_s of each round in arrival order
    for (const QString& line : reader.lines()) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString topic = line.left(space);
        if (!topic.endsWith(QLatin1String("/rounds")))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line.mid(space + 1).toUtf8()).object();
        received[topic.section(QLatin1Char('/'), 1, 1)].append(QString::number(o.value(QStringLiteral("time_s")).toDouble(), 'f', 3));
    }
    std::uint64_t total = 0;
    for (int d = 0; d < Drives; ++d) {
        QFile csv(dir.filePath(QStringLiteral("d%1.csv").arg(d)));
        QStringList times;
        if (csv.open(QIODevice::ReadOnly)) {
            csv.readLine();
            while (!csv.atEnd())
                times.append(QString::fromLatin1(csv.readLine()).section(QLatin1Char(','), 0, 0));
        }
        const QStringList& got = received[QStringLiteral("d%1").arg(d)];
        total += static_cast<std::uint64_t>(got.size());
        if (got != times || times.isEmpty()) {
            std::printf("  drive %d: %lld rounds in the CSV, %lld received: not each once and in order\n", d,
                        static_cast<long long>(times.size()), static_cast<long long>(got.size()));
            for (qsizetype i = 0; i < std::min(times.size(), got.size()); ++i) {
                if (times[i] != got[i]) {
                    std::printf("    first difference at round %lld: %s in the CSV, %s received\n", static_cast<long long>(i),
                                qPrintable(times[i]), qPrintable(got[i]));
                    break;
                }
            }
            ok = false;
        }
    }
    std::printf("  %llu rounds received, each drive's once and in order: %s\n", static_cast<unsigned long long>(total),
                ok ? "yes" : "NO");
    std::printf("  recorders: %.1f %% of one core together (%.2f %% each), resident %ld KiB together, at most %ld KiB each\n",
                100 * recorderCpu / wall, 100 * recorderCpu / wall / Drives, recorderRss, recorderRssMax);
    std::printf("  mosquitto: %.1f %% of one core, resident %ld KiB\n", 100 * (b.cpuSeconds - baseCpu) / wall, b.rssKiB);
    if (broker.log().contains(QLatin1String("dropped")))
        std::printf("  the broker dropped messages for the subscriber\n");
    return ok ? 0 : 1;
}
