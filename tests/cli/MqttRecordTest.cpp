// record --mqtt against Debian's mosquitto started by the test on a free port, with the drive
// simulator on a pseudo-terminal paced as the 38400 baud line: every round reaches a subscriber
// with the drive's values and the CSV's times, the retained state stays for a later
// subscriber, a broker stopped mid-recording costs no round, a killed recorder leaves its last
// will, TLS needs the broker's own CA, and every input that cannot work is refused before the
// drive is opened.
#include "cli/BrokerRecording.h"
#include "cli/CliFixture.h"
#include "cli/CliRecording.h"

#include "support/broker/MosquittoBroker.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace vantrel::test {
namespace {

using cli::ExitCode::Link;
using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

const QString kTags = QStringLiteral("107,226,228,230");
const QString kPrefix = QStringLiteral("plant/line4/drive2");

struct CsvRow {
    QString time;
    QStringList values;
};

std::vector<CsvRow> csvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<CsvRow> rows;
    if (lines.isEmpty())
        return rows;
    lines.removeFirst();
    for (const QString& line : lines) {
        QStringList fields = line.split(QLatin1Char(','));
        const QString time = fields.takeFirst();
        rows.push_back({time, fields});
    }
    return rows;
}

// The payload a round of the CSV row is published as, after its clock time.
QString expectedRoundTail(const CsvRow& row)
{
    QStringList values;
    const QStringList tags = kTags.split(QLatin1Char(','));
    if (!row.values.join(QString()).isEmpty()) {
        for (int i = 0; i < tags.size(); ++i)
            values.append(QStringLiteral("\"%1\":%2").arg(tags[i], row.values[i]));
    }
    return QStringLiteral("\",\"time_s\":%1,\"values\":{%2}}").arg(row.time, values.join(QLatin1Char(',')));
}

// The payloads of the lines on TOPIC, in order.
QStringList payloadsOf(const QStringList& lines, const QString& topic)
{
    QStringList payloads;
    const QString head = topic + QLatin1Char(' ');
    for (const QString& line : lines) {
        if (line.startsWith(head))
            payloads.append(line.mid(head.size()));
    }
    return payloads;
}

// The rounds' payloads with what the broker delivered twice left out: QoS 1 sends a message
// again when its acknowledgement was lost with the connection, and the payload's time tells
// the copy.
QStringList withoutRepeats(const QStringList& payloads)
{
    QStringList kept;
    double last = -1;
    for (const QString& p : payloads) {
        const double t = QJsonDocument::fromJson(p.toUtf8()).object().value(QStringLiteral("time_s")).toDouble();
        if (t > last) {
            kept.append(p);
            last = t;
        }
    }
    return kept;
}

bool runOpenssl(const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    const bool ok = p.waitForFinished(30'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    EXPECT_TRUE(ok) << args.join(' ').toStdString() << ": " << p.readAll().toStdString();
    return ok;
}

// A CA of the test's own, the broker's key and certificate for 127.0.0.1 signed by it, and a
// second CA that signed nothing, in folder.
bool makeCertificates(const QString& folder)
{
    QFile ext(folder + QStringLiteral("/san.ext"));
    if (!QDir().mkpath(folder) || !ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0) {
        ADD_FAILURE() << ext.fileName().toStdString() << ": " << ext.errorString().toStdString();
        return false;
    }
    ext.close();
    const auto req = [](const QString& key, const QString& subject) {
        return QStringList{QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                           key, QStringLiteral("-subj"), subject};
    };
    return runOpenssl(req(QStringLiteral("ca.key"), QStringLiteral("/CN=Vantrel test CA")) +
                          QStringList{QStringLiteral("-x509"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-out"),
                                      QStringLiteral("ca.crt")},
                      folder) &&
           runOpenssl(req(QStringLiteral("other.key"), QStringLiteral("/CN=Another CA")) +
                          QStringList{QStringLiteral("-x509"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-out"),
                                      QStringLiteral("other.crt")},
                      folder) &&
           runOpenssl(req(QStringLiteral("broker.key"), QStringLiteral("/CN=127.0.0.1")) +
                          QStringList{QStringLiteral("-out"), QStringLiteral("broker.csr")},
                      folder) &&
           runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("broker.csr"),
                       QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                       QStringLiteral("san.ext"), QStringLiteral("-out"), QStringLiteral("broker.crt")},
                      folder);
}

class CliMqttTest : public BrokerRecordingTest {
protected:
    QString url(const QString& scheme = QStringLiteral("mqtt")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(broker->port()).arg(kPrefix);
    }
    // A subscriber to PREFIX/#, taken by the broker before it returns.
    void subscribe(MqttSubscriber& s, const QString& id, const QStringList& extra = {})
    {
        startSubscriber(s, id, extra + QStringList{QStringLiteral("-t"), kPrefix + QStringLiteral("/#")});
    }
    // The broker with a TLS listener alone, its certificate for 127.0.0.1 signed by
    // certs/ca.crt (makeCertificates).
    void startTlsBroker(const QString& certs)
    {
        ASSERT_TRUE(makeCertificates(certs));
        ASSERT_NO_FATAL_FAILURE(startBroker(
            QStringLiteral("allow_anonymous true\ncafile %1/ca.crt\ncertfile %1/broker.crt\nkeyfile %1/broker.key\n").arg(certs)));
    }
    // The broker taking no one but the user "plant" with the password "s3cret"; more: lines of
    // its listener beside the login's.
    void startLoginBroker(const QString& more = {})
    {
        const QString passwords = path(QStringLiteral("passwords"));
        QProcess p;
        p.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-c"), QStringLiteral("-b"), passwords, QStringLiteral("plant"),
                                                      QStringLiteral("s3cret")});
        ASSERT_TRUE(p.waitForFinished(10'000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
        ASSERT_NO_FATAL_FAILURE(startBroker(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords) + more));
    }
    // Every round of the CSV published in order, with its values; each message's clock time
    // is the recording's start plus its time from the start.
    void expectRoundsOfCsv(const QStringList& rounds, const std::vector<CsvRow>& rows)
    {
        ASSERT_EQ(rounds.size(), static_cast<qsizetype>(rows.size()));
        static const QRegularExpression head(
            QStringLiteral("^\\{\"time\":\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z)\""));
        std::optional<qint64> start;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString& message = rounds[static_cast<qsizetype>(i)];
            EXPECT_TRUE(message.endsWith(expectedRoundTail(rows[i]))) << i << ": " << message.toStdString();
            const QRegularExpressionMatch m = head.match(message);
            ASSERT_TRUE(m.hasMatch()) << message.toStdString();
            const qint64 wall = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs).toMSecsSinceEpoch();
            const qint64 fromStart = std::llround(rows[i].time.toDouble() * 1000);
            if (!start)
                start = wall - fromStart;
            EXPECT_EQ(wall - fromStart, *start) << i;
        }
        EXPECT_LT(std::abs(QDateTime::currentMSecsSinceEpoch() - *start), 120'000);
    }
};

TEST_F(CliMqttTest, EveryRoundReachesTheBrokerAndTheRetainedStateStaysForALaterSubscriber)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MqttSubscriber early;
    subscribe(early, QStringLiteral("early"));
    ASSERT_FALSE(HasFatalFailure());

    const QString csv = path(QStringLiteral("run.csv"));
    QProcess recorder;
    startCliProcess(recorder, {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"), url(),
                               QStringLiteral("-o"), csv});
    const QString rounds = kPrefix + QStringLiteral("/rounds");
    ASSERT_TRUE(early.waitFor([&](const QStringList& l) { return payloadsOf(l, rounds).size() >= 20; }, 120'000));
    const CliRun run = interruptCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    const QString status = kPrefix + QStringLiteral("/status");
    ASSERT_TRUE(early.waitFor([&](const QStringList& l) { return l.contains(status + QStringLiteral(" offline")); }));
    const QStringList lines = early.lines();
    EXPECT_EQ(payloadsOf(lines, status), QStringList({QStringLiteral("online"), QStringLiteral("offline")}));
    const QString meta = QStringLiteral(
        "{\"tags\":[{\"name\":\"I Proportional Gain\",\"tag\":107,\"unit\":\"\"},{\"name\":\"Forward Accel Time A\",\"tag\":226,"
        "\"unit\":\"Sec\"},{\"name\":\"Reverse Accel Time A\",\"tag\":228,\"unit\":\"Sec\"},{\"name\":\"Ramp Threshold\","
        "\"tag\":230,\"unit\":\"%\"}]}");
    EXPECT_EQ(payloadsOf(lines, kPrefix + QStringLiteral("/meta")), QStringList{meta});
    const std::vector<CsvRow> rows = csvRows(csv);
    ASSERT_GE(rows.size(), 20u);
    expectRoundsOfCsv(payloadsOf(lines, rounds), rows);
    // The drive's values never changed: each tag's value was published once.
    EXPECT_EQ(payloadsOf(lines, kPrefix + QStringLiteral("/tag/226")), QStringList{QStringLiteral("12.3")});

    // A subscriber that comes after the recording is given the retained state at once.
    MqttSubscriber late;
    ASSERT_TRUE(late.start(brokerArgs() + QStringList{QStringLiteral("-t"), kPrefix + QStringLiteral("/#")}));
    ASSERT_TRUE(late.waitFor([](const QStringList& l) { return l.size() >= 6; })) << late.lines().join('\n').toStdString();
    QStringList retained = late.lines();
    retained.sort();
    EXPECT_EQ(retained, QStringList({kPrefix + QStringLiteral("/meta ") + meta, status + QStringLiteral(" offline"),
                                     kPrefix + QStringLiteral("/tag/107 1.00"), kPrefix + QStringLiteral("/tag/226 12.3"),
                                     kPrefix + QStringLiteral("/tag/228 5.0"), kPrefix + QStringLiteral("/tag/230 1.00")}));
}

TEST_F(CliMqttTest, ABrokerStoppedMidRecordingAndStartedAgainLosesNoRoundAndKeepsTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    // A subscriber whose session the broker keeps across its restart (-c), so that it misses
    // nothing the broker took.
    MqttSubscriber reader;
    subscribe(reader, QStringLiteral("reader"), {QStringLiteral("-c")});
    ASSERT_FALSE(HasFatalFailure());

    const QString csv = path(QStringLiteral("run.csv"));
    QProcess recorder;
    startCliProcess(recorder, {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"), url(),
                               QStringLiteral("-o"), csv});
    const QString rounds = kPrefix + QStringLiteral("/rounds");
    ASSERT_TRUE(reader.waitFor([&](const QStringList& l) { return payloadsOf(l, rounds).size() >= 20; }, 120'000));
    broker->stop();
    // The broker is away while the drive answers 150 rounds more (about 1.5 s on the line).
    ASSERT_TRUE(sim.waitForReads(sim.readsAnswered() + 600, 120'000));
    ASSERT_NO_FATAL_FAILURE(startBroker());
    // The rounds that waited reach the reader, and then rounds recorded with the broker back.
    ASSERT_TRUE(reader.waitFor([&](const QStringList& l) { return withoutRepeats(payloadsOf(l, rounds)).size() >= 250; }, 120'000));

    const CliRun run = interruptCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    const QString where = QStringLiteral("vantrel-cli: ") + url() + QStringLiteral(": ");
    EXPECT_TRUE(run.err.startsWith(where + QStringLiteral("the connection to the broker was lost; rounds wait in memory until the broker is back\n")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("the broker is back; \\d+ rounds waiting are sent\n"))))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("dropped"))) << run.err.toStdString();

    // The broker publishes the recorder's last will when it stops, so "offline" comes once mid-way
    // (and "online" again after it); the recording's own "offline" follows its last round.
    const std::vector<CsvRow> rows = csvRows(csv);
    ASSERT_GE(rows.size(), 200u);
    const QString offline = kPrefix + QStringLiteral("/status offline");
    const QString lastRound = QStringLiteral("\"time_s\":%1,").arg(rows.back().time);
    reader.waitFor([&](const QStringList& l) {
        const QStringList r = payloadsOf(l, rounds);
        return !l.isEmpty() && l.back() == offline && !r.isEmpty() && r.back().contains(lastRound);
    });
    expectRoundsOfCsv(withoutRepeats(payloadsOf(reader.lines(), rounds)), rows);
}

TEST_F(CliMqttTest, AKilledRecorderLeavesOfflineAsItsLastWill)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MqttSubscriber watcher;
    subscribe(watcher, QStringLiteral("watcher"));
    ASSERT_FALSE(HasFatalFailure());

    QProcess recorder;
    startCliProcess(recorder, {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"), url()});
    const QString status = kPrefix + QStringLiteral("/status");
    ASSERT_TRUE(watcher.waitFor([&](const QStringList& l) { return payloadsOf(l, kPrefix + QStringLiteral("/rounds")).size() >= 5; }));
    ::kill(static_cast<pid_t>(recorder.processId()), SIGKILL);
    recorder.waitForFinished(10'000);
    ASSERT_TRUE(watcher.waitFor([&](const QStringList& l) { return payloadsOf(l, status).size() >= 2; }));
    EXPECT_EQ(payloadsOf(watcher.lines(), status), QStringList({QStringLiteral("online"), QStringLiteral("offline")}));
}

// A broker that comes back without its store (no persistence, a fail-over to another node) has
// lost every retained message; the recorder gives them again when it connects, so a subscriber
// that comes later finds the tags' names and values, though none of them changed.
TEST_F(CliMqttTest, ABrokerRestartedWithoutItsStoreIsGivenTheMetaAndTheTagsAgain)
{
    ASSERT_NO_FATAL_FAILURE(startBroker(QStringLiteral("allow_anonymous true\npersistence false\n")));
    MqttSubscriber watcher;
    subscribe(watcher, QStringLiteral("watcher"));
    ASSERT_FALSE(HasFatalFailure());

    QProcess recorder;
    startCliProcess(recorder, {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"),
                               url(), QStringLiteral("--mqtt-client-id"), QStringLiteral("recorder")});
    const QString rounds = kPrefix + QStringLiteral("/rounds");
    ASSERT_TRUE(watcher.waitFor([&](const QStringList& l) { return payloadsOf(l, rounds).size() >= 5; }, 60'000))
        << recorder.readAllStandardError().toStdString();
    broker->stop();
    const qsizetype logBefore = broker->log().size();
    ASSERT_NO_FATAL_FAILURE(startBroker());
    // The recorder sets "online" on the new connection before anything new; once the broker has
    // taken a round after it, what goes before the rounds has reached it too.
    const auto roundAfterOnline = [&] {
        const QString log = broker->log().mid(logBefore);
        const qsizetype online = log.indexOf(QStringLiteral("'%1/status'").arg(kPrefix));
        return online >= 0 && log.indexOf(QStringLiteral("'%1/rounds'").arg(kPrefix), online) >= 0;
    };
    QElapsedTimer waited;
    waited.start();
    while (!roundAfterOnline() && waited.elapsed() < 60'000)
        QThread::msleep(50);
    ASSERT_TRUE(roundAfterOnline()) << broker->log().mid(logBefore).toStdString();

    // Only the retained messages: mosquitto_sub ends at the first message that is not.
    MqttSubscriber late;
    ASSERT_TRUE(late.start(brokerArgs() +
                           QStringList{QStringLiteral("--retained-only"), QStringLiteral("-t"), kPrefix + QStringLiteral("/#")}));
    late.waitFor([](const QStringList&) { return false; }, 60'000);
    QStringList retained = late.lines();
    retained.sort();
    const QString meta = QStringLiteral(
        "{\"tags\":[{\"name\":\"I Proportional Gain\",\"tag\":107,\"unit\":\"\"},{\"name\":\"Forward Accel Time A\",\"tag\":226,"
        "\"unit\":\"Sec\"},{\"name\":\"Reverse Accel Time A\",\"tag\":228,\"unit\":\"Sec\"},{\"name\":\"Ramp Threshold\","
        "\"tag\":230,\"unit\":\"%\"}]}");
    EXPECT_EQ(retained, QStringList({kPrefix + QStringLiteral("/meta ") + meta, kPrefix + QStringLiteral("/status online"),
                                     kPrefix + QStringLiteral("/tag/107 1.00"), kPrefix + QStringLiteral("/tag/226 12.3"),
                                     kPrefix + QStringLiteral("/tag/228 5.0"), kPrefix + QStringLiteral("/tag/230 1.00")}));

    ::kill(static_cast<pid_t>(recorder.processId()), SIGINT);
    const CliRun run = finishCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
}

// A broker that hangs mid-recording (stopped, not gone: its port still takes the bytes) is
// given up after the keep-alive time with that cause named, and found again once it answers.
TEST_F(CliMqttTest, ABrokerThatStopsAnsweringMidRecordingIsNamedAndFoundAgain)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MqttSubscriber watcher;
    subscribe(watcher, QStringLiteral("watcher"));
    ASSERT_FALSE(HasFatalFailure());

    QProcess recorder;
    startCliProcess(recorder, {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"), url()});
    ASSERT_TRUE(watcher.waitFor([&](const QStringList& l) { return payloadsOf(l, kPrefix + QStringLiteral("/rounds")).size() >= 5; },
                                60'000));
    const pid_t brokerPid = static_cast<pid_t>(broker->processId());
    ::kill(brokerPid, SIGSTOP);
    QString err;
    const QString stopped = QStringLiteral("the broker stopped answering (nothing within the keep-alive time of 10 s); rounds wait in "
                                           "memory until the broker is back\n");
    QElapsedTimer waited;
    waited.start();
    while (!err.contains(stopped) && waited.elapsed() < 90'000 && recorder.state() != QProcess::NotRunning) {
        recorder.waitForReadyRead(200);
        err += QString::fromUtf8(recorder.readAllStandardError());
    }
    ::kill(brokerPid, SIGCONT);
    EXPECT_TRUE(err.contains(stopped)) << err.toStdString();
    while (!err.contains(QStringLiteral("the broker is back")) && waited.elapsed() < 120'000 && recorder.state() != QProcess::NotRunning) {
        recorder.waitForReadyRead(200);
        err += QString::fromUtf8(recorder.readAllStandardError());
    }
    ::kill(static_cast<pid_t>(recorder.processId()), SIGINT);
    const CliRun run = finishCliProcess(recorder);
    err += run.err;
    EXPECT_EQ(run.exitCode, Success) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("the broker is back"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Unknown error"))) << err.toStdString();
}

// ---------------------------------------------------------------------------------------------
// TLS

TEST_F(CliMqttTest, TlsConnectsWithTheBrokersOwnCaAndIsRefusedWithAnotherOrWithoutIt)
{
    const QString certs = path(QStringLiteral("certs"));
    ASSERT_NO_FATAL_FAILURE(startTlsBroker(certs));
    MqttSubscriber reader;
    subscribe(reader, QStringLiteral("reader"), {QStringLiteral("--cafile"), certs + QStringLiteral("/ca.crt")});
    ASSERT_FALSE(HasFatalFailure());

    const QString tls = url(QStringLiteral("mqtts"));
    const QStringList record{QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"), tls};
    QProcess recorder;
    startCliProcess(recorder, record + QStringList{QStringLiteral("--mqtt-ca"), certs + QStringLiteral("/ca.crt")});
    ASSERT_TRUE(reader.waitFor(
        [](const QStringList& l) { return payloadsOf(l, kPrefix + QStringLiteral("/rounds")).size() >= 10; }, 120'000));
    const CliRun good = interruptCliProcess(recorder);
    EXPECT_EQ(good.exitCode, Success) << good.err.toStdString();
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return l.contains(kPrefix + QStringLiteral("/status offline")); }));

    const qsizetype sent = bytesFromProgram();
    for (const QStringList& ca : {QStringList{QStringLiteral("--mqtt-ca"), certs + QStringLiteral("/other.crt")}, QStringList{}}) {
        SCOPED_TRACE(ca.join(' ').toStdString());
        const CliRun refused = runCliProcess(record + ca);
        EXPECT_EQ(refused.exitCode, Link);
        EXPECT_TRUE(refused.err.startsWith(QStringLiteral("vantrel-cli: %1: 127.0.0.1:%2: the TLS connection failed: ")
                                               .arg(tls)
                                               .arg(broker->port())))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("certificate verify failed"))) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.endsWith(QStringLiteral("; nothing was recorded\n"))) << refused.err.toStdString();
        EXPECT_EQ(bytesFromProgram(), sent) << "the drive was opened";
    }
}

// What takes the connection and then gives no answer to the connection request is named: a
// listener that never answers (a hung broker, another service on the port), and a broker's TLS
// listener given an mqtt:// URL, which closes the connection at once.
TEST_F(CliMqttTest, AConnectionThatGetsNoAnswerToItsRequestIsNamed)
{
    const QString certs = path(QStringLiteral("certs"));
    ASSERT_NO_FATAL_FAILURE(startTlsBroker(certs));
    // The system takes its connections; nobody ever reads them.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));

    const std::pair<int, QString> cases[] = {
        {silent.serverPort(), QStringLiteral("the broker did not answer the connection request within 10 s")},
        {broker->port(), QStringLiteral("the broker closed the connection at the start, without answering the connection "
                                          "request; it may speak TLS (an mqtts:// URL)")},
    };
    for (const auto& [tcpPort, reason] : cases) {
        SCOPED_TRACE(reason.toStdString());
        const QString to = QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(tcpPort).arg(kPrefix);
        const CliRun run = runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--mqtt"), to});
        EXPECT_EQ(run.exitCode, Link);
        EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: 127.0.0.1:%2: %3; nothing was recorded\n").arg(to).arg(tcpPort).arg(reason));
        EXPECT_EQ(bytesFromProgram(), 0) << "the drive was opened";
    }
}

// ---------------------------------------------------------------------------------------------
// Input that cannot work

TEST_F(CliMqttTest, EachInputThatCannotWorkIsRefusedBeforeTheDriveIsOpened)
{
    // A broker that takes only the user "plant" with its password, and client ids that begin
    // with "vantrel-".
    ASSERT_NO_FATAL_FAILURE(startLoginBroker(QStringLiteral("clientid_prefixes vantrel-\n")));
    const QString good = path(QStringLiteral("password"));
    const QString wrong = path(QStringLiteral("wrong-password"));
    for (const auto& [file, text] : {std::pair{good, "s3cret\n"}, std::pair{wrong, "secret\n"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString csv = path(QStringLiteral("run.csv"));
    const QStringList login{QStringLiteral("--mqtt-client-id"), QStringLiteral("vantrel-line4"), QStringLiteral("--mqtt-user"),
                            QStringLiteral("plant")};
    const QString at = QStringLiteral("127.0.0.1:%1").arg(broker->port());
    const int closedPort = freeLocalPort();

    struct Case {
        const char* what;
        QString url;
        QStringList options;
        int exitCode;
        QString reason;  // after "vantrel-cli: "
    };
    const Case cases[] = {
        {"not a URL", QStringLiteral("127.0.0.1/plant"), login, UsageOrFile,
         QStringLiteral("--mqtt '127.0.0.1/plant': not a broker URL; write mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX")},
        {"an unknown scheme", QStringLiteral("http://127.0.0.1/plant"), login, UsageOrFile,
         QStringLiteral("--mqtt 'http://127.0.0.1/plant': unknown scheme 'http'; use mqtt or mqtts")},
        {"a wildcard +", url().replace(QStringLiteral("line4"), QStringLiteral("+")), login, UsageOrFile,
         QStringLiteral("--mqtt '%1': the topic prefix 'plant/+/drive2' holds an MQTT wildcard (+ or #)")
             .arg(url().replace(QStringLiteral("line4"), QStringLiteral("+")))},
        {"a wildcard #", QStringLiteral("mqtt://127.0.0.1/plant/%23"), login, UsageOrFile,
         QStringLiteral("--mqtt 'mqtt://127.0.0.1/plant/%23': the topic prefix 'plant/#' holds an MQTT wildcard (+ or #)")},
        {"a password file that cannot be read", url(),
         login + QStringList{QStringLiteral("--mqtt-password-file"), path(QStringLiteral("none"))}, UsageOrFile,
         QStringLiteral("%1: the password file cannot be read: No such file or directory").arg(path(QStringLiteral("none")))},
        {"a host that does not resolve", QStringLiteral("mqtt://no-such-host.invalid/plant"), login, Link,
         QStringLiteral("mqtt://no-such-host.invalid/plant: the broker's host 'no-such-host.invalid' is not found; nothing was recorded")},
        {"a refused connection", QStringLiteral("mqtt://127.0.0.1:%1/plant").arg(closedPort), login, Link,
         QStringLiteral("mqtt://127.0.0.1:%1/plant: 127.0.0.1:%1: Connection refused; nothing was recorded").arg(closedPort)},
        {"a wrong password", url(), login + QStringList{QStringLiteral("--mqtt-password-file"), wrong}, Link,
         QStringLiteral("%1: %2: the broker refused the login of 'plant' with the client id 'vantrel-line4': not authorised; nothing "
                        "was recorded")
             .arg(url(), at)},
        {"a client id the broker refuses", url(),
         QStringList{QStringLiteral("--mqtt-client-id"), QStringLiteral("line4"), QStringLiteral("--mqtt-user"), QStringLiteral("plant"),
                     QStringLiteral("--mqtt-password-file"), good},
         Link,
         QStringLiteral("%1: %2: the broker refused the login of 'plant' with the client id 'line4': not authorised; nothing was "
                        "recorded")
             .arg(url(), at)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runCliProcess(QStringList{QStringLiteral("record"), port, QStringLiteral("--tags"), kTags,
                                                     QStringLiteral("--mqtt"), c.url, QStringLiteral("-o"), csv} +
                                         c.options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err.section(QLatin1Char('\n'), 0, 0), QStringLiteral("vantrel-cli: ") + c.reason) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv));
        EXPECT_EQ(bytesFromProgram(), 0) << "the drive was opened";
    }

    // The same broker takes the login with the password from the file, or from the environment.
    MqttSubscriber reader;
    subscribe(reader, QStringLiteral("vantrel-reader"),
              {QStringLiteral("-u"), QStringLiteral("plant"), QStringLiteral("-P"), QStringLiteral("s3cret")});
    ASSERT_FALSE(HasFatalFailure());
    const CliRun fromFile = runCliProcess(QStringList{QStringLiteral("record"), port, QStringLiteral("--tags"), kTags,
                                                      QStringLiteral("--seconds"), QStringLiteral("0.3"), QStringLiteral("--mqtt"),
                                                      url(), QStringLiteral("--mqtt-password-file"), good} +
                                          login);
    EXPECT_EQ(fromFile.exitCode, Success) << fromFile.err.toStdString();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_MQTT_PASSWORD"), QStringLiteral("s3cret"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli"),
                  QStringList{QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--seconds"),
                              QStringLiteral("0.3"), QStringLiteral("--mqtt"), url()} +
                      login);
    const CliRun fromEnvironment = finishCliProcess(process);
    EXPECT_EQ(fromEnvironment.exitCode, Success) << fromEnvironment.err.toStdString();
    EXPECT_TRUE(fromEnvironment.out.isEmpty()) << "with a broker and no -o, no rows on standard output";
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) {
        return payloadsOf(l, kPrefix + QStringLiteral("/status")).count(QStringLiteral("offline")) >= 2;
    }));
}

// A password file that others may read or change (group or other bits, as an editor or a copy
// leaves it) is used, with a warning, as ssh warns about a key; one kept to its owner gives none.
// In a service, the password is systemd's credential.
TEST_F(CliMqttTest, ThePasswordComesFromItsFileOrTheServiceCredentialAndAFileOpenToOthersIsWarnedOf)
{
    ASSERT_NO_FATAL_FAILURE(startLoginBroker());
    const QString file = path(QStringLiteral("password"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("s3cret\n");
    }
    using P = QFileDevice;
    const std::pair<QFileDevice::Permissions, QString> cases[] = {
        {P::ReadOwner | P::WriteOwner, QString()},
        {P::ReadOwner | P::WriteOwner | P::ReadGroup, QStringLiteral("0640")},
        {P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther, QStringLiteral("0644")},
        {P::ReadOwner | P::WriteOwner | P::WriteOther, QStringLiteral("0602")},
    };
    for (const auto& [permissions, mode] : cases) {
        SCOPED_TRACE(mode.toStdString());
        ASSERT_TRUE(QFile::setPermissions(file, permissions));
        const CliRun run = runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--seconds"),
                                          QStringLiteral("0.2"), QStringLiteral("--mqtt"), url(), QStringLiteral("--mqtt-user"),
                                          QStringLiteral("plant"), QStringLiteral("--mqtt-password-file"), file});
        EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
        EXPECT_EQ(run.err, mode.isEmpty() ? QString()
                                          : QStringLiteral("vantrel-cli: %1: the password file is open to others (mode %2); it is "
                                                           "used, but chmod 600 keeps it to its owner\n")
                                                .arg(file, mode));
    }

    // systemd hands the service its credential in a folder of its own, readable by it alone.
    const QString credentials = path(QStringLiteral("credentials"));
    ASSERT_TRUE(QDir().mkpath(credentials));
    ASSERT_TRUE(QFile::copy(file, credentials + QStringLiteral("/mqtt-password")));
    ASSERT_TRUE(QFile::setPermissions(credentials + QStringLiteral("/mqtt-password"), P::ReadOwner));
    QProcess service;
    QProcessEnvironment env = cliEnvironment();
    env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), credentials);
    service.setProcessEnvironment(env);
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli"),
                  {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--seconds"), QStringLiteral("0.2"),
                   QStringLiteral("--mqtt"), url(), QStringLiteral("--mqtt-user"), QStringLiteral("plant")});
    const CliRun run = finishCliProcess(service);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
}

// A login typed into a broker's URL or a network port is refused, and the message shows the
// text with the password masked; so does the refusal of an argument that is not UTF-8 text.
TEST(CliMqttSecrets, NoMessageShowsAPassword)
{
    struct Case {
        const char* what;
        QByteArray port;
        QByteArray url;
        QString message;  // standard error's first line after "vantrel-cli: "
    };
    const Case cases[] = {
        {"a login in the URL", "/dev/null", "mqtt://plant:s3cret@127.0.0.1:1/plant",
         QStringLiteral("--mqtt 'mqtt://plant:***@127.0.0.1:1/plant': no login in the URL; name the user with --mqtt-user and give "
                        "the password in a file (--mqtt-password-file) or in VANTREL_MQTT_PASSWORD")},
        {"a password holding @, : and /", "/dev/null", "mqtts://plant:s3c:r/e@t@broker/plant",
         QStringLiteral("--mqtt 'mqtts://plant:***@broker/plant': not a broker URL; write mqtt://HOST[:PORT]/PREFIX or "
                        "mqtts://HOST[:PORT]/PREFIX")},
        {"a URL that is not UTF-8", "/dev/null", "mqtt://plant:s3cret\xff@broker/plant",
         QStringLiteral("'mqtt://plant:***@broker/plant' is not UTF-8 text: vantrel-cli takes file names and other arguments in "
                        "UTF-8 only. Rename the file, or choose another name.")},
        {"a login in a raw TCP port", "socket://plant:s3cret@127.0.0.1:4001", "mqtt://127.0.0.1/plant",
         QStringLiteral("socket://plant:***@127.0.0.1:4001 is not a port (a network port takes no user name or password): give a "
                        "device path, Com1 to Com16, socket://HOST:PORT or rfc2217://HOST:PORT")},
        {"a login in a Telnet port", "rfc2217://plant:s3cret@[::1]:4001", "mqtt://127.0.0.1/plant",
         QStringLiteral("rfc2217://plant:***@[::1]:4001 is not a port (a network port takes no user name or password): give a "
                        "device path, Com1 to Com16, socket://HOST:PORT or rfc2217://HOST:PORT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runCliProcessWithBytes({"record", c.port, "--tags", "101", "--mqtt", c.url});
        EXPECT_NE(run.exitCode, Success);
        EXPECT_EQ(run.err.section(QLatin1Char('\n'), 0, 0), QStringLiteral("vantrel-cli: ") + c.message) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("s3c"))) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("s3c"))) << run.out.toStdString();
    }
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// A broker address that takes no connection and sends no refusal (a host that is down behind a
// router) is given up after the connect limit, not after the system's two minutes. The test runs
// in a network of its own: one link whose far end has no address, so the packets go nowhere.
TEST(CliMqttUnreachable, ABrokerThatNeverAnswersIsGivenUpAfterTheConnectLimit)
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("run.csv"));
    const QStringList runAs{
        QStringLiteral("unshare"), QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("ip link set lo up && ip link add v0 type veth peer name v1 && ip addr add 10.231.0.1/24 dev v0 && "
                       "ip link set v0 up && ip link set v1 up && "
                       "ip neigh add 10.231.0.2 lladdr 02:00:00:00:00:02 dev v0 && exec \"$@\""),
        QStringLiteral("sh")};
    QProcess process;
    startCliProcess(process,
                    {QStringLiteral("record"), QStringLiteral("/dev/ttyS0"), QStringLiteral("--tags"), QStringLiteral("101"),
                     QStringLiteral("--mqtt"), QStringLiteral("mqtt://10.231.0.2/plant"), QStringLiteral("-o"), csv},
                    {}, runAs);
    const CliRun run = finishCliProcess(process);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: mqtt://10.231.0.2/plant: 10.231.0.2:1883: the broker did not answer "
                                      "within 10 s; nothing was recorded\n"));
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".part")));
}

}  // namespace
}  // namespace vantrel::test
