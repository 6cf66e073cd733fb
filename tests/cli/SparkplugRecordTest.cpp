// record --sparkplug against Debian's mosquitto started by the test, with the drive simulator on
// a pseudo-terminal paced as the 38400 baud line. Every message is decoded by an independent
// reader (Debian's python3-protobuf with the schema compiled by protoc), so the encoder is
// checked by another implementation: the births hold every tag with its type, unit and value,
// the data by alias rebuild the CSV of the same run, seq counts every message of the node, the
// deaths hold the birth's bdSeq, a host's rebirth request and a broker restart give births
// again, a primary host is waited for, and every input that cannot work is refused before the
// drive is opened.
#include "cli/BrokerRecording.h"
#include "cli/CliFixture.h"
#include "cli/CliRecording.h"

#include "support/broker/MosquittoBroker.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <map>

namespace vantrel::test {
namespace {

using cli::ExitCode::Link;
using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

const QString kTags = QStringLiteral("107,226,228,230");
const QString kNode = QStringLiteral("spBv1.0/plant/%1/line4");
const QString kDevice = QStringLiteral("spBv1.0/plant/%1/line4/drive2");

QString python()
{
    // Debian's interpreter, which python3-protobuf belongs to.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Every message so far, decoded by the reader: {"topic":..., "payload":{...}} in arrival order.
std::vector<QJsonObject> decode(const QStringList& lines)
{
    QProcess reader;
    reader.start(python(), {QStringLiteral(VANTREL_SPARKPLUG_READER), QStringLiteral(VANTREL_SPARKPLUG_PROTO)});
    EXPECT_TRUE(reader.waitForStarted()) << reader.errorString().toStdString();
    reader.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    reader.closeWriteChannel();
    EXPECT_TRUE(reader.waitForFinished(60'000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    std::vector<QJsonObject> messages;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            messages.push_back(QJsonDocument::fromJson(line).object());
    }
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(lines.size()));
    return messages;
}

// The lines "TOPIC HEX" that are on topic.
qsizetype countOf(const QStringList& lines, const QString& topic)
{
    return std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(topic + QLatin1Char(' ')); });
}

QJsonArray metricsOf(const QJsonObject& message) { return message[QStringLiteral("payload")][QStringLiteral("metrics")].toArray(); }

// A uint64 field as protobuf's JSON form writes it (a text).
qint64 number(const QJsonValue& v) { return v.isString() ? v.toString().toLongLong() : static_cast<qint64>(v.toDouble()); }

QJsonObject metricNamed(const QJsonObject& message, const QString& name)
{
    for (const QJsonValue& m : metricsOf(message)) {
        if (m[QStringLiteral("name")].toString() == name)
            return m.toObject();
    }
    ADD_FAILURE() << "no metric " << name.toStdString();
    return {};
}

// A metric's value as the CSV writes it: decimals as the column's, null as an empty field.
QString valueText(const QJsonObject& m, int decimals)
{
    if (m[QStringLiteral("is_null")].toBool())
        return {};
    if (m.contains(QStringLiteral("float_value")))
        return QString::number(m[QStringLiteral("float_value")].toDouble(), 'f', decimals);
    if (m.contains(QStringLiteral("double_value")))
        return QString::number(m[QStringLiteral("double_value")].toDouble(), 'f', decimals);
    const qint64 raw = number(m[QStringLiteral("int_value")]);
    return QString::number(raw >= (1LL << 31) ? raw - (1LL << 32) : raw);
}

struct CsvRow {
    qint64 ms = 0;
    QStringList values;
};

std::vector<CsvRow> csvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<CsvRow> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList fields = lines[i].split(QLatin1Char(','));
        rows.push_back({std::llround(fields.takeFirst().toDouble() * 1000), fields});
    }
    return rows;
}

// Waits until the recording's FILE.part holds a row whose value in column (0: the first tag)
// is text. Rounds wait for the line's proof and come in batches, so a number of rows after a
// change does not mean the change is among them.
bool waitForRecordedValue(QProcess& recording, const QString& csvPath, int column, const QString& text)
{
    const QString part = csvPath + QStringLiteral(".part");
    const QDeadlineTimer deadline(120'000);
    for (;;) {
        QFile file(part);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            // The last element is a row not yet whole, or nothing.
            for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
                if (QString::fromUtf8(lines[i]).split(QLatin1Char(',')).value(column + 1) == text)
                    return true;
            }
        }
        if (deadline.hasExpired() || recording.state() == QProcess::NotRunning)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

class CliSparkplugTest : public BrokerRecordingTest {
protected:
    QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1/plant/line4").arg(broker->port()); }
    QStringList record(const QString& csv) const
    {
        return {QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--sparkplug"), url(),
                QStringLiteral("--sparkplug-device"), QStringLiteral("drive2"), QStringLiteral("-o"), csv};
    }
    // A reader of every Sparkplug message, each a line "TOPIC HEX", subscribed before it returns.
    void subscribe(MqttSubscriber& s, const QString& id)
    {
        startSubscriber(s, id, {QStringLiteral("-F"), QStringLiteral("%t %x"), QStringLiteral("-t"), QStringLiteral("spBv1.0/#")});
    }
    // Sends a message as a host does, the payload given by the reader's protobuf (a NCMD) or as
    // bytes.
    void publish(const QString& topic, const QByteArray& payload, bool retain = false)
    {
        const QString file = path(QStringLiteral("payload"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(payload);
        f.close();
        QProcess p;
        QStringList args = brokerArgs() + QStringList{QStringLiteral("-t"), topic, QStringLiteral("-f"), file};
        if (retain)
            args << QStringLiteral("-r");
        p.start(QStringLiteral("mosquitto_pub"), args);
        ASSERT_TRUE(p.waitForFinished(10'000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    }
    // A host's rebirth request, encoded by the reader's side (python3-protobuf).
    QByteArray rebirthRequest(const QString& value = QStringLiteral("boolean_value=True"))
    {
        QProcess p;
        p.start(python(), {QStringLiteral("-c"), QStringLiteral("import sys, importlib, subprocess, tempfile\n"
                                                                "d = tempfile.mkdtemp()\n"
                                                                "subprocess.run(['protoc', '-I', sys.argv[1], '--python_out', d, "
                                                                "'sparkplug_b.proto'], check=True)\n"
                                                                "sys.path.insert(0, d)\n"
                                                                "pb = importlib.import_module('sparkplug_b_pb2')\n"
                                                                "p = pb.Payload(timestamp=1, seq=0)\n"
                                                                "p.metrics.add(name='Node Control/Rebirth', datatype=11, %1)\n"
                                                                "sys.stdout.buffer.write(p.SerializeToString())\n")
                                                     .arg(value),
                           QFileInfo(QStringLiteral(VANTREL_SPARKPLUG_PROTO)).path()});
        EXPECT_TRUE(p.waitForFinished(30'000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    MqttSubscriber reader;  // the SCADA host's view
};

// seq counts every message of the node from its birth, 0, wrapping after 255.
void expectSeqInOrder(const std::vector<QJsonObject>& messages)
{
    std::optional<qint64> last;
    for (const QJsonObject& m : messages) {
        const QString topic = m[QStringLiteral("topic")].toString();
        // The death has no seq; a host's messages are not the node's.
        if (topic.contains(QLatin1String("/NDEATH/")) || topic.contains(QLatin1String("/STATE/")) ||
            topic.contains(QLatin1String("/NCMD/")))
            continue;
        const qint64 seq = number(m[QStringLiteral("payload")][QStringLiteral("seq")]);
        if (topic.contains(QLatin1String("/NBIRTH/"))) {
            EXPECT_EQ(seq, 0) << "a node's birth has seq 0";
        } else if (last) {
            EXPECT_EQ(seq, (*last + 1) % 256) << topic.toStdString();
        }
        last = seq;
    }
}

TEST_F(CliSparkplugTest, TheBirthsHoldEveryTagAndTheDataByAliasRebuildTheCsvInSeqOrder)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    ASSERT_NO_FATAL_FAILURE(subscribe(reader, QStringLiteral("scada")));

    const QString csv = path(QStringLiteral("run.csv"));
    QProcess recorder;
    startCliProcess(recorder, record(csv));
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, 20));
    // The drive's values change while it is recorded: each change is a DDATA of that tag alone.
    for (int v : {150, 151, 152}) {
        sim.withModel([v](DriveModel& m) { m.setValue(226, v); });
        ASSERT_TRUE(waitForRecordedValue(recorder, csv, 1, QString::number(v / 10.0, 'f', 1)));
        const qsizetype rows = recordedRows(csv + QStringLiteral(".part"));
        ASSERT_TRUE(waitForRecordedRows(recorder, csv, rows + 10));
    }
    sim.withModel([](DriveModel& m) { m.setValue(230, -25); });
    ASSERT_TRUE(waitForRecordedValue(recorder, csv, 3, QStringLiteral("-0.25")));
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, recordedRows(csv + QStringLiteral(".part")) + 10));
    const CliRun run = interruptCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kNode.arg(QLatin1String("NDEATH"))) == 1; }));

    const std::vector<QJsonObject> messages = decode(reader.lines());
    ASSERT_GE(messages.size(), 5u);
    for (const QJsonObject& m : messages)
        ASSERT_FALSE(m.contains(QStringLiteral("error"))) << QJsonDocument(m).toJson().toStdString();
    QStringList topics;
    for (const QJsonObject& m : messages)
        topics << m[QStringLiteral("topic")].toString();
    EXPECT_EQ(topics.first(), kNode.arg(QLatin1String("NBIRTH")));
    EXPECT_EQ(topics[1], kDevice.arg(QLatin1String("DBIRTH")));
    EXPECT_EQ(topics[topics.size() - 2], kDevice.arg(QLatin1String("DDEATH")));
    EXPECT_EQ(topics.last(), kNode.arg(QLatin1String("NDEATH")));
    EXPECT_EQ(topics.count(kDevice.arg(QLatin1String("DDATA"))), topics.size() - 4);
    expectSeqInOrder(messages);

    // The node's birth and its clean death share the bdSeq of the connection: 0, the first.
    const QJsonObject bdSeq = metricNamed(messages.front(), QStringLiteral("bdSeq"));
    EXPECT_EQ(bdSeq[QStringLiteral("datatype")].toInt(), 4);  // Int64
    EXPECT_EQ(number(bdSeq[QStringLiteral("long_value")]), 0);
    EXPECT_EQ(number(metricNamed(messages.back(), QStringLiteral("bdSeq"))[QStringLiteral("long_value")]), 0);
    const QJsonObject rebirth = metricNamed(messages.front(), QStringLiteral("Node Control/Rebirth"));
    EXPECT_EQ(rebirth[QStringLiteral("datatype")].toInt(), 11);  // Boolean
    EXPECT_FALSE(rebirth[QStringLiteral("boolean_value")].toBool(true));

    // The device's birth: each tag as "TAG NAME" with its alias, type and unit; the drive's
    // model and the link's state. No round was read yet, so the tags are null.
    struct Expected {
        const char* name;
        int alias;
        int datatype;
        const char* unit;
        int decimals;
    };
    const Expected expected[] = {{"107 I Proportional Gain", 1107, 9, "", 2},
                                 {"226 Forward Accel Time A", 1226, 9, "Sec", 1},
                                 {"228 Reverse Accel Time A", 1228, 9, "Sec", 1},
                                 {"230 Ramp Threshold", 1230, 9, "%", 2}};
    std::map<qint64, int> columnOfAlias;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const QJsonObject m = metricNamed(messages[1], QString::fromLatin1(expected[i].name));
        EXPECT_EQ(number(m[QStringLiteral("alias")]), expected[i].alias);
        EXPECT_EQ(m[QStringLiteral("datatype")].toInt(), expected[i].datatype);
        EXPECT_EQ(m[QStringLiteral("properties")][QStringLiteral("keys")].toArray(), QJsonArray{QStringLiteral("engUnit")});
        const QJsonObject unit = m[QStringLiteral("properties")][QStringLiteral("values")][0].toObject();
        EXPECT_EQ(unit[QStringLiteral("type")].toInt(), 12);
        EXPECT_EQ(unit[QStringLiteral("string_value")].toString(), QString::fromLatin1(expected[i].unit));
        EXPECT_TRUE(m[QStringLiteral("is_null")].toBool());
        columnOfAlias[expected[i].alias] = static_cast<int>(i);
    }
    const QJsonObject model = metricNamed(messages[1], QStringLiteral("Drive/Model"));
    EXPECT_EQ(model[QStringLiteral("datatype")].toInt(), 12);
    EXPECT_FALSE(model[QStringLiteral("string_value")].toString().isEmpty());
    EXPECT_TRUE(metricNamed(messages[1], QStringLiteral("Link/Online"))[QStringLiteral("boolean_value")].toBool());

    // The data by alias rebuild the CSV: at each row's time the state holds the row's values,
    // and a DDATA comes exactly where a row differs from the one before. The CSV counts from
    // the start of the recording and the first round comes whenever the line first proves one
    // (later on a busy machine), so the data's clock times are laid on the CSV's scale by the
    // first round, which is the first data message: every tag, at the first row's time.
    const std::vector<CsvRow> rows = csvRows(csv);
    ASSERT_GE(rows.size(), 60u);
    EXPECT_EQ(metricsOf(messages[2]).size(), 4);
    QStringList state(4);
    std::map<qint64, QStringList> stateAt;  // the payload's time on the CSV's scale: the state after it
    const qint64 firstDataMs = number(messages[2][QStringLiteral("payload")][QStringLiteral("timestamp")]);
    for (std::size_t i = 2; i + 2 < messages.size(); ++i) {
        const qint64 t = number(messages[i][QStringLiteral("payload")][QStringLiteral("timestamp")]);
        for (const QJsonValue& v : metricsOf(messages[i])) {
            const QJsonObject m = v.toObject();
            EXPECT_FALSE(m.contains(QStringLiteral("name"))) << "data go by alias";
            EXPECT_EQ(number(m[QStringLiteral("timestamp")]), t);
            const auto column = columnOfAlias.find(number(m[QStringLiteral("alias")]));
            ASSERT_NE(column, columnOfAlias.end()) << number(m[QStringLiteral("alias")]);
            state[column->second] = valueText(m, expected[column->second].decimals);
        }
        stateAt[t - firstDataMs + rows.front().ms] = state;
    }
    EXPECT_EQ(stateAt.begin()->second, rows.front().values);
    // The clock time of the CSV's time 0 is that of the recording's start, after the births went
    // out: a round's clock time is never before the moment it was read.
    EXPECT_GE(firstDataMs - rows.front().ms, number(messages[1][QStringLiteral("payload")][QStringLiteral("timestamp")]));
    QStringList before;
    qsizetype changes = 0;
    for (const CsvRow& row : rows) {
        const auto at = stateAt.upper_bound(row.ms);
        ASSERT_NE(at, stateAt.begin());
        EXPECT_EQ(std::prev(at)->second, row.values) << row.ms;
        if (row.values != before) {
            ++changes;
            EXPECT_EQ(stateAt.count(row.ms), 1u) << "no DDATA at " << row.ms;
        }
        before = row.values;
    }
    EXPECT_EQ(static_cast<std::size_t>(changes), stateAt.size());
    EXPECT_GE(changes, 5);
    EXPECT_EQ(rows.back().values, (QStringList{QStringLiteral("1.00"), QStringLiteral("15.2"), QStringLiteral("5.0"),
                                               QStringLiteral("-0.25")}));
}

TEST_F(CliSparkplugTest, AKilledRecorderIsDeclaredDeadByTheBrokerWithItsBirthsBdSeq)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    ASSERT_NO_FATAL_FAILURE(subscribe(reader, QStringLiteral("scada")));

    QProcess recorder;
    startCliProcess(recorder, record(path(QStringLiteral("run.csv"))));
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kDevice.arg(QLatin1String("DDATA"))) >= 1; }, 120'000));
    ::kill(static_cast<pid_t>(recorder.processId()), SIGKILL);
    recorder.waitForFinished(10'000);
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kNode.arg(QLatin1String("NDEATH"))) == 1; }));

    const std::vector<QJsonObject> messages = decode(reader.lines());
    EXPECT_EQ(countOf(reader.lines(), kDevice.arg(QLatin1String("DDEATH"))), 0) << "only a clean end sends the device's death";
    const QJsonObject death = messages.back();
    EXPECT_EQ(death[QStringLiteral("topic")].toString(), kNode.arg(QLatin1String("NDEATH")));
    EXPECT_EQ(number(metricNamed(death, QStringLiteral("bdSeq"))[QStringLiteral("long_value")]),
              number(metricNamed(messages.front(), QStringLiteral("bdSeq"))[QStringLiteral("long_value")]));
}

TEST_F(CliSparkplugTest, AHostsRebirthRequestGivesTheBirthsAgainWithTheCurrentValuesAndAMalformedOneIsNamed)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    ASSERT_NO_FATAL_FAILURE(subscribe(reader, QStringLiteral("scada")));

    const QString csv = path(QStringLiteral("run.csv"));
    QProcess recorder;
    startCliProcess(recorder, record(csv));
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, 10));
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kDevice.arg(QLatin1String("DDATA"))) >= 1; }, 120'000));
    const QString ncmd = kNode.arg(QLatin1String("NCMD"));
    publish(ncmd, "\x0a\xff garbage");
    publish(ncmd, rebirthRequest(QStringLiteral("string_value='yes'")));
    publish(ncmd, rebirthRequest());
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kDevice.arg(QLatin1String("DBIRTH"))) == 2; }));
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, recordedRows(csv + QStringLiteral(".part")) + 10));
    const CliRun run = interruptCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    // Each malformed command is named once and ignored; the recording goes on.
    const QStringList said = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("a node command on %1 was ignored: not a Sparkplug B payload").arg(ncmd)))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].contains(QStringLiteral("was ignored: Node Control/Rebirth is not a Boolean"))) << said[1].toStdString();

    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kNode.arg(QLatin1String("NDEATH"))) == 1; }));
    const std::vector<QJsonObject> messages = decode(reader.lines());
    expectSeqInOrder(messages);
    std::size_t second = 0;
    for (std::size_t i = 2; i < messages.size(); ++i) {
        if (messages[i][QStringLiteral("topic")].toString() == kNode.arg(QLatin1String("NBIRTH")))
            second = i;
    }
    ASSERT_GT(second, 2u);
    // The second device birth holds what the host has been sent: the drive's values, no nulls.
    const QJsonObject dbirth = messages[second + 1];
    EXPECT_EQ(dbirth[QStringLiteral("topic")].toString(), kDevice.arg(QLatin1String("DBIRTH")));
    EXPECT_EQ(valueText(metricNamed(dbirth, QStringLiteral("226 Forward Accel Time A")), 1), QStringLiteral("12.3"));
    EXPECT_EQ(valueText(metricNamed(dbirth, QStringLiteral("230 Ramp Threshold")), 2), csvRows(csv).back().values[3]);
    EXPECT_EQ(number(metricNamed(messages[second], QStringLiteral("bdSeq"))[QStringLiteral("long_value")]), 0);
}

TEST_F(CliSparkplugTest, ABrokerRestartGivesANewBdSeqAndTheBirthsBeforeTheRoundsThatWaited)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    const QString csv = path(QStringLiteral("run.csv"));
    QProcess recorder;
    startCliProcess(recorder, record(csv));
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, 10));
    broker->stop();
    // Rounds while the broker is away, one of them a change.
    sim.withModel([](DriveModel& m) { m.setValue(226, 77); });
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, recordedRows(csv + QStringLiteral(".part")) + 50));
    ASSERT_NO_FATAL_FAILURE(startBroker());
    ASSERT_NO_FATAL_FAILURE(subscribe(reader, QStringLiteral("scada")));
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kDevice.arg(QLatin1String("DDATA"))) >= 1; }, 120'000));
    const CliRun run = interruptCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("the broker is back; births again (bdSeq 1)"))) << run.err.toStdString();
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kNode.arg(QLatin1String("NDEATH"))) >= 1; }));

    // The new connection: births with bdSeq 1 first, then the change that waited, with its
    // round's time; the clean death holds bdSeq 1 too.
    const std::vector<QJsonObject> messages = decode(reader.lines());
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0][QStringLiteral("topic")].toString(), kNode.arg(QLatin1String("NBIRTH")));
    EXPECT_EQ(number(metricNamed(messages[0], QStringLiteral("bdSeq"))[QStringLiteral("long_value")]), 1);
    EXPECT_EQ(messages[1][QStringLiteral("topic")].toString(), kDevice.arg(QLatin1String("DBIRTH")));
    EXPECT_EQ(valueText(metricNamed(messages[1], QStringLiteral("226 Forward Accel Time A")), 1), QStringLiteral("12.3"));
    EXPECT_EQ(messages[2][QStringLiteral("topic")].toString(), kDevice.arg(QLatin1String("DDATA")));
    EXPECT_EQ(metricsOf(messages[2]).size(), 1);
    EXPECT_EQ(valueText(metricsOf(messages[2])[0].toObject(), 1), QStringLiteral("7.7"));
    expectSeqInOrder(messages);
    EXPECT_EQ(number(metricNamed(messages.back(), QStringLiteral("bdSeq"))[QStringLiteral("long_value")]), 1);
}

TEST_F(CliSparkplugTest, BirthsAndRoundsWaitForThePrimaryHostWhichIsNamedOnceWhenSilent)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    ASSERT_NO_FATAL_FAILURE(subscribe(reader, QStringLiteral("scada")));

    const QString csv = path(QStringLiteral("run.csv"));
    QProcess recorder;
    startCliProcess(recorder, record(csv) + QStringList{QStringLiteral("--sparkplug-host"), QStringLiteral("scada1")});
    ASSERT_TRUE(waitForRecordedRows(recorder, csv, 10));
    // The host says nothing for longer than the node waits before it says so (10 s; the deadline
    // leaves a busy machine room).
    QDeadlineTimer silence(60'000);
    QByteArray said;
    while (!silence.hasExpired() && !said.contains("primary host")) {
        recorder.waitForReadyRead(200);
        said += recorder.readAllStandardError();
    }
    EXPECT_TRUE(said.contains("the primary host has not said it is online (spBv1.0/STATE/scada1) within 10 s")) << said.constData();
    EXPECT_EQ(reader.lines().size(), 0) << "nothing before the host is online";

    publish(QStringLiteral("spBv1.0/STATE/scada1"), R"({"online":true,"timestamp":1797000000000})", true);
    ASSERT_TRUE(reader.waitFor([](const QStringList& l) { return countOf(l, kDevice.arg(QLatin1String("DDATA"))) >= 1; }, 120'000));
    const CliRun run = interruptCliProcess(recorder);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    said += run.err.toUtf8();
    EXPECT_EQ(said.count("has not said it is online"), 1) << said.constData();
    EXPECT_TRUE(said.contains("the primary host is online")) << said.constData();

    // What waited went out after the births: the first round at the recording's start.
    const std::vector<QJsonObject> messages = decode(reader.lines());
    std::vector<QJsonObject> sparkplug;
    for (const QJsonObject& m : messages) {
        if (!m[QStringLiteral("topic")].toString().contains(QLatin1String("/STATE/")))
            sparkplug.push_back(m);
    }
    ASSERT_GE(sparkplug.size(), 3u);
    EXPECT_EQ(sparkplug[0][QStringLiteral("topic")].toString(), kNode.arg(QLatin1String("NBIRTH")));
    EXPECT_EQ(sparkplug[2][QStringLiteral("topic")].toString(), kDevice.arg(QLatin1String("DDATA")));
    EXPECT_EQ(metricsOf(sparkplug[2]).size(), 4);
    expectSeqInOrder(sparkplug);
}

TEST_F(CliSparkplugTest, EachInputThatCannotWorkIsRefusedBeforeTheDriveIsOpened)
{
    ASSERT_NO_FATAL_FAILURE(startBroker());
    const QString base = QStringLiteral("mqtt://127.0.0.1:%1").arg(broker->port());
    const QString csv = path(QStringLiteral("run.csv"));
    struct Case {
        QStringList options;
        QString said;
    };
    const Case cases[] = {
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant")}, QStringLiteral("needs a group id and an edge node id")},
        {{QStringLiteral("--sparkplug"), base}, QStringLiteral("needs a group id and an edge node id")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("//line4")}, QStringLiteral("needs a group id and an edge node id")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant/line4/more")}, QStringLiteral("has two levels after the host")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/pl+ant/line4")}, QStringLiteral("the group id 'pl+ant' cannot be used")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant/line#4")},
         QStringLiteral("the edge node id 'line#4' cannot be used")},
        {{QStringLiteral("--sparkplug"), QStringLiteral("http://127.0.0.1/plant/line4")}, QStringLiteral("unknown scheme 'http'")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant/line4"), QStringLiteral("--sparkplug-device"),
          QStringLiteral("drive/2")},
         QStringLiteral("--sparkplug-device 'drive/2' cannot be used: it holds '/'")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant/line4"), QStringLiteral("--sparkplug-device"), QString()},
         QStringLiteral("--sparkplug-device '' cannot be used: it is empty")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant/line4"), QStringLiteral("--sparkplug-host"),
          QStringLiteral("scada+1")},
         QStringLiteral("--sparkplug-host 'scada+1' cannot be used: it holds '+'")},
        {{QStringLiteral("--sparkplug-device"), QStringLiteral("drive2")}, QStringLiteral("--sparkplug-device needs --sparkplug URL")},
        {{QStringLiteral("--sparkplug-host"), QStringLiteral("scada1")}, QStringLiteral("--sparkplug-host needs --sparkplug URL")},
        {{QStringLiteral("--sparkplug"), base + QStringLiteral("/plant/line4"), QStringLiteral("--mqtt-ca"), path(QStringLiteral("ca"))},
         QStringLiteral("--mqtt-ca needs an mqtts:// URL")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCliProcess(QStringList{QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("-o"), csv} +
                                         c.options);
        EXPECT_EQ(run.exitCode, UsageOrFile);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
    }
    // A broker that is not there: exit 3, named.
    const int closed = freeLocalPort();
    const CliRun away = runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kTags, QStringLiteral("--sparkplug"),
                                       QStringLiteral("mqtt://127.0.0.1:%1/plant/line4").arg(closed)});
    EXPECT_EQ(away.exitCode, Link);
    EXPECT_TRUE(away.err.contains(QStringLiteral("nothing was recorded"))) << away.err.toStdString();
    EXPECT_EQ(bytesFromProgram(), 0) << "the drive was opened";
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".part")));
}

}  // namespace
}  // namespace vantrel::test
