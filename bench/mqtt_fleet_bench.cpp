// Twenty recordings at once, each of its own paced pseudo-terminal drive in a vantrel-cli process
// of its own, published to one local mosquitto for 60 s (or --seconds N): every round of every
// drive must reach a subscriber once and in order (each recorder's CSV is the reference). It
// prints the recorders' and the broker's CPU share and resident memory, measured near the end.
//
// With --sparkplug the recorders publish as Sparkplug B edge nodes (group "fleet", node dN, device
// "drive") while each drive's values change every 100 ms; every message is decoded by the
// independent reader (python3-protobuf), and each node must have sent its births once, every
// change of its CSV's rounds as data at the round's time, and its messages in seq order.
#include "support/broker/MosquittoBroker.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <memory>

#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Each drive gets its own simulator, recorder process, topic or node name dN and CSV file dN.csv,
// for N from 0 to Drives - 1.
constexpr int Drives = 20;
// The four tags become the CSV's four value columns. checkSparkplug rebuilds exactly four columns
// and prints columns 1 and 2, the second and third tags, with one decimal.
const QString kTags = QStringLiteral("107,226,228,230");

// A zero-initialised Usage is what a process whose /proc files cannot be opened reports.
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
        // The command name in parentheses may contain spaces, so the split starts two characters
        // after the last ')'. Field 0 is then the state, and indexes 11 and 12 are utime and stime
        // in clock ticks, which are divided by _SC_CLK_TCK to give seconds.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 13)
            u.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // A line such as "VmRSS:   5120 kB" yields 5120.
            if (line.startsWith("VmRSS:"))
                u.rssKiB = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return u;
}

// The CSV's rows: the time in ms and the values.
std::vector<std::pair<qint64, QStringList>> csvRows(const QString& path)
{
    std::vector<std::pair<qint64, QStringList>> rows;
    QFile csv(path);
    if (!csv.open(QIODevice::ReadOnly))
        return rows;
    // The first line is the header.
    csv.readLine();
    while (!csv.atEnd()) {
        QStringList fields = QString::fromLatin1(csv.readLine()).trimmed().split(QLatin1Char(','));
        // The first field holds seconds, so "1.2345" becomes 1235 ms after rounding.
        const qint64 ms = std::llround(fields.takeFirst().toDouble() * 1000);
        rows.emplace_back(ms, fields);
    }
    return rows;
}

// Integers may arrive either as JSON strings or as numbers, and both forms are read as 64-bit
// values.
qint64 number(const QJsonValue& v) { return v.isString() ? v.toString().toLongLong() : static_cast<qint64>(v.toDouble()); }

// Every Sparkplug message the reader got, decoded by python3-protobuf; each node checked against
// its CSV. The count of data messages, or -1 after naming what is wrong.
qint64 checkSparkplug(const QStringList& lines, const QTemporaryDir& dir)
{
    QProcess decoder;
    // The reader takes every subscriber line on stdin and prints one JSON object per message, or
    // one with an "error" member.
    decoder.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VANTREL_SPARKPLUG_READER), QStringLiteral(VANTREL_SPARKPLUG_PROTO)});
    decoder.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    decoder.closeWriteChannel();
    // The reader has up to 300 s to decode the whole run.
    if (!decoder.waitForFinished(300'000) || decoder.exitCode() != 0) {
        std::printf("  the reader failed: %s\n", decoder.readAllStandardError().constData());
        return -1;
    }
    std::map<QString, std::vector<QJsonObject>> byNode;
    for (const QByteArray& line : decoder.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject m = QJsonDocument::fromJson(line).object();
        // Topics have the form spBv1.0/group/TYPE/node/device, so section 3 is the node and
        // section 2 is the message type.
        byNode[m[QStringLiteral("topic")].toString().section(QLatin1Char('/'), 3, 3)].push_back(m);
    }
    qint64 data = 0;
    bool ok = true;
    for (int d = 0; d < Drives; ++d) {
        // operator[] yields an empty list for a node that sent nothing, which then fails below as
        // "no rounds".
        const std::vector<QJsonObject>& messages = byNode[QStringLiteral("d%1").arg(d)];
        auto fail = [&](const QString& why) {
            std::printf("  node d%d: %s\n", d, qPrintable(why));
            ok = false;
        };
        int nbirth = 0, dbirth = 0;
        std::optional<qint64> lastSeq;
        // The tags' values rebuilt from the data, by alias, at each message's time from the first.
        std::map<qint64, int> column;
        // Four empty strings, one per CSV value column, carry each column's last value from
        // message to message.
        QStringList state(4);
        std::map<qint64, QStringList> stateAt;
        qint64 first = -1;
        for (const QJsonObject& m : messages) {
            const QString type = m[QStringLiteral("topic")].toString().section(QLatin1Char('/'), 2, 2);
            const QJsonObject payload = m[QStringLiteral("payload")].toObject();
            if (m.contains(QStringLiteral("error")))
                fail(QStringLiteral("a payload the reader cannot decode"));
            // NDEATH is neither counted nor part of the seq chain.
            if (type == QLatin1String("NDEATH"))
                continue;
            const qint64 seq = number(payload[QStringLiteral("seq")]);
            // NBIRTH must carry seq 0. Every later message must be one more than the previous
            // message modulo 256, so 255 is followed by 0. Any message before a birth fails
            // because lastSeq is still empty.
            if (type == QLatin1String("NBIRTH") ? seq != 0 : (!lastSeq || seq != (*lastSeq + 1) % 256))
                fail(QStringLiteral("%1 with seq %2 after %3").arg(type).arg(seq).arg(lastSeq.value_or(-1)));
            lastSeq = seq;
            nbirth += type == QLatin1String("NBIRTH");
            if (type == QLatin1String("DBIRTH")) {
                ++dbirth;
                int i = 0;
                for (const QJsonValue& metric : payload[QStringLiteral("metrics")].toArray()) {
                    // Only the first four birth metrics get a column, in birth order, and each
                    // alias maps to its column position.
                    if (i < 4)
                        column[number(metric[QStringLiteral("alias")])] = i++;
                }
            }
            if (type != QLatin1String("DDATA"))
                continue;
            ++data;
            const qint64 t = number(payload[QStringLiteral("timestamp")]);
            // Times are taken relative to the first DDATA, as the CSV's times are taken relative
            // to its first row.
            if (first < 0)
                first = t;
            for (const QJsonValue& metric : payload[QStringLiteral("metrics")].toArray()) {
                const auto c = column.find(number(metric[QStringLiteral("alias")]));
                if (c == column.end())
                    continue;
                const QJsonValue f = metric[QStringLiteral("float_value")];
                // Integers print plainly. Floats print with one decimal in columns 1 and 2 and
                // with two elsewhere, so the text can equal the CSV's text.
                state[c->second] = f.isUndefined() ? QString::number(number(metric[QStringLiteral("int_value")]))
                                                   : QString::number(f.toDouble(), 'f', c->second == 1 || c->second == 2 ? 1 : 2);
            }
            // The snapshot keeps the values carried over from earlier messages, since a message
            // may carry only some metrics. Two messages at the same offset leave only the later
            // snapshot.
            stateAt[t - first] = state;
        }
        if (nbirth != 1 || dbirth != 1)
            fail(QStringLiteral("%1 node births and %2 device births").arg(nbirth).arg(dbirth));
        const auto rows = csvRows(dir.filePath(QStringLiteral("d%1.csv").arg(d)));
        if (rows.empty() || stateAt.empty()) {
            fail(QStringLiteral("no rounds"));
            continue;
        }
        QStringList before;
        std::size_t changes = 0;
        for (const auto& [ms, values] : rows) {
            const qint64 at = ms - rows.front().first;
            // The first row always counts as a change, because before starts empty. Each change
            // must appear as a snapshot at exactly its offset, and the first mismatch ends this
            // node's check.
            if (values != before) {
                ++changes;
                const auto it = stateAt.find(at);
                if (it == stateAt.end() || it->second != values) {
                    fail(QStringLiteral("the change of the round at %1 ms is not in the data").arg(ms));
                    break;
                }
            }
            before = values;
        }
        // Equal counts mean there is no data message at a time the CSV shows no change.
        if (changes != stateAt.size())
            fail(QStringLiteral("%1 changes in the CSV, %2 data messages").arg(changes).arg(stateAt.size()));
    }
    // data sums the DDATA messages over all nodes. Any failure returns -1 instead.
    return ok ? data : -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype secondsAt = args.indexOf(QStringLiteral("--seconds"));
    // Index 0 is the program itself, so a match must be past it and must have a value after it.
    // Otherwise the run lasts 60 s.
    const double seconds = secondsAt > 0 && secondsAt + 1 < args.size() ? args[secondsAt + 1].toDouble() : 60;
    const bool sparkplug = args.contains(QStringLiteral("--sparkplug"));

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
    const QStringList common{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
                             QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-i"), QStringLiteral("fleet-reader")};
    // In Sparkplug mode each line is the topic followed by the payload in hex, for the decoder.
    // Otherwise the lines are topic and JSON payload for the rounds and status topics.
    reader.start(sparkplug ? common + QStringList{QStringLiteral("-F"), QStringLiteral("%t %x"), QStringLiteral("-t"),
                                                  QStringLiteral("spBv1.0/fleet/#")}
                           : common + QStringList{QStringLiteral("-t"), QStringLiteral("fleet/+/rounds"), QStringLiteral("-t"),
                                                  QStringLiteral("fleet/+/status")});
    // Waiting for the SUBACK ensures that no recorder publishes before the subscription exists.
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
    // This is taken before any recorder starts, so the broker's share below counts only the
    // recording.
    const auto baseCpu = usageOf(broker.processId()).cpuSeconds;
    for (int d = 0; d < Drives; ++d) {
        auto p = std::make_unique<QProcess>();
        // The dN names in the URL and in the CSV path are the ones the checks below look up.
        QStringList recordArgs{QStringLiteral("--quiet"), QStringLiteral("record"), sims[static_cast<std::size_t>(d)]->devicePath(),
                               QStringLiteral("--tags"), kTags, QStringLiteral("--seconds"), QString::number(seconds),
                               sparkplug ? QStringLiteral("--sparkplug") : QStringLiteral("--mqtt"),
                               QStringLiteral("mqtt://127.0.0.1:%1/fleet/d%2").arg(broker.port()).arg(d),
                               QStringLiteral("-o"), dir.filePath(QStringLiteral("d%1.csv").arg(d))};
        if (sparkplug)
            recordArgs << QStringLiteral("--sparkplug-device") << QStringLiteral("drive");
        p->start(cli, recordArgs);
        recorders.push_back(std::move(p));
    }
    std::printf("%d recordings of %s for %.0f s to one mosquitto%s:\n", Drives, qPrintable(kTags), seconds,
                sparkplug ? " as Sparkplug B, the values changing every 100 ms" : "");

    // Near the end, while everything still runs: each process's CPU time and resident memory.
    QElapsedTimer clock;
    clock.start();
    // With Sparkplug, each drive's tag 226 (one decimal) changes every 100 ms, one drive after
    // another, from a thread of its own while the reader is read here.
    std::atomic<bool> changing{sparkplug};
    // Without --sparkplug, changing starts false and the thread ends at once.
    std::thread changer([&] {
        for (int step = 0; changing; ++step) {
            // Step 0 to 19 sets 100 on drives 0 to 19, and step 20 to 39 sets 101. With a 5 ms
            // sleep each drive changes every 100 ms, and the value wraps after 200 rounds.
            const int value = 100 + step / Drives % 200;
            sims[static_cast<std::size_t>(step % Drives)]->withModel([value](DriveModel& m) { m.setValue(226, value); });
            std::this_thread::sleep_for(std::chrono::milliseconds(100 / Drives));
        }
    });
    // The predicate turns true two seconds before the recordings end, so the usage below is read
    // while every process still runs. The timeout is the full length.
    reader.waitFor([&](const QStringList&) { return clock.elapsed() > static_cast<qint64>((seconds - 2) * 1000); },
                   static_cast<int>(seconds * 1000));
    changing = false;
    changer.join();
    // wall runs from just after the recorders were started, and is the divisor for every CPU
    // share.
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
        // Each recorder gets a further 60 s to finish, and a nonzero exit fails the run.
        if (!p.waitForFinished(60'000) || p.exitCode() != 0) {
            std::printf("  drive %d: the recorder ended with %d: %s\n", d, p.exitCode(), p.readAllStandardError().constData());
            ok = false;
        }
    }
    // Counting one offline status or NDEATH line per drive ensures that each drive's earlier
    // messages have already arrived, within 30 s.
    reader.waitFor(
        [&](const QStringList& l) {
            int offline = 0;
            for (const QString& line : l)
                offline += sparkplug ? line.startsWith(QLatin1String("spBv1.0/fleet/NDEATH/")) : line.endsWith(QLatin1String("/status offline"));
            return offline >= Drives;
        },
        30'000);
    if (sparkplug) {
        const qint64 data = checkSparkplug(reader.lines(), dir);
        std::printf("  %lld data messages decoded; every node's births once, every change of its rounds, in seq order: %s\n",
                    static_cast<long long>(std::max<qint64>(data, 0)), ok && data >= 0 ? "yes" : "NO");
        ok = ok && data >= 0;
    }

    std::map<QString, QStringList> received;  // drive: time_s of each round in arrival order
    for (const QString& line : reader.lines()) {
        // Each line is the topic, a space and the payload. Sparkplug topics never end in /rounds,
        // so received stays empty in that mode.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString topic = line.left(space);
        if (!topic.endsWith(QLatin1String("/rounds")))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line.mid(space + 1).toUtf8()).object();
        // fleet/dN/rounds gives dN. time_s is printed with three decimals so it can equal the time
        // text of the CSV's first column.
        received[topic.section(QLatin1Char('/'), 1, 1)].append(QString::number(o.value(QStringLiteral("time_s")).toDouble(), 'f', 3));
    }
    std::uint64_t total = 0;
    for (int d = 0; d < Drives && !sparkplug; ++d) {
        QFile csv(dir.filePath(QStringLiteral("d%1.csv").arg(d)));
        QStringList times;
        if (csv.open(QIODevice::ReadOnly)) {
            csv.readLine();
            while (!csv.atEnd())
                times.append(QString::fromLatin1(csv.readLine()).section(QLatin1Char(','), 0, 0));
        }
        const QStringList& got = received[QStringLiteral("d%1").arg(d)];
        total += static_cast<std::uint64_t>(got.size());
        // An empty CSV fails too, even when nothing was received.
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
    if (!sparkplug)
        std::printf("  %llu rounds received, each drive's once and in order: %s\n", static_cast<unsigned long long>(total),
                    ok ? "yes" : "NO");
    std::printf("  recorders: %.1f %% of one core together (%.2f %% each), resident %ld KiB together, at most %ld KiB each\n",
                100 * recorderCpu / wall, 100 * recorderCpu / wall / Drives, recorderRss, recorderRssMax);
    // The broker's CPU time since baseCpu is divided by wall.
    std::printf("  mosquitto: %.1f %% of one core, resident %ld KiB\n", 100 * (b.cpuSeconds - baseCpu) / wall, b.rssKiB);
    // The broker's log is searched for "dropped", and a match is reported.
    if (broker.log().contains(QLatin1String("dropped")))
        std::printf("  the broker dropped messages for the subscriber\n");
    return ok ? 0 : 1;
}
