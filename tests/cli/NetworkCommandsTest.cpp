// vantrel-cli with the drive on the network: read, write, compare and record through the real
// ser2net (raw TCP and Telnet with the COM port option) bridging the paced pseudo-terminal drive,
// a recording through a relay adding 50 ms each way, ser2net stopped under a read; then ports as
// a shell user types them and every port that cannot be used, each with exit code 3, a message
// naming the port and the cause, no file written and nothing sent to the drive.
#include "cli/CliFiles.h"
#include "cli/CliFixture.h"
#include "cli/CliRecording.h"

#include "model/ParameterFiles.h"
#include "support/link/NetworkServers.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using cli::ExitCode::Link;
using cli::ExitCode::Success;

const QString kRecordTags = QStringLiteral("100,40,107,230");

class CliNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values whose bytes hold 0xFF, which Telnet doubles on the wire.
        sim.withModel([](DriveModel& m) {
            m.setValue(100, -1);  // FF FF
            m.setValue(40, 255);  // 00 FF
        });
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        ASSERT_TRUE(ser2net.start(sim.devicePath(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        ser2net.stop();
        sim.stop();
    }

    qsizetype bytesFromProgram() const
    {
        qsizetype count = 0;
        for (const SimLogEntry& e : sim.log())
            count += e.kind == SimLogEntry::FromProgram;
        return count;
    }
    // ser2net lets the device go a moment after the last connection closed, and closes a new
    // one meanwhile: a command run at once then says so, and is run again.
    CliRun runOnceTheDeviceIsFree(const QStringList& args)
    {
        for (int attempt = 0;; ++attempt) {
            CliRun run = runCliProcess(args, files.dir.path());
            if (attempt == 20 || run.exitCode != Link || !run.err.contains(QStringLiteral("the far side closed the connection")))
                return run;
        }
    }

    // Records through PORT until the CSV holds ROWS rows, then ends the recording as Ctrl+C
    // does; started again as runOnceTheDeviceIsFree does.
    CliRun recordUntilRows(const QString& port, const QString& csv, qsizetype rows)
    {
        for (int attempt = 0;; ++attempt) {
            QProcess process;
            startCliProcess(process, {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), csv},
                            files.dir.path());
            if (waitForRecordedRows(process, csv, rows))
                return interruptCliProcess(process);
            CliRun run = finishCliProcess(process);
            if (attempt == 20 || run.exitCode != Link || !run.err.contains(QStringLiteral("the far side closed the connection")))
                return run;
        }
    }

    PtyDriveSimulator sim{shippedPresets()};
    Ser2net ser2net;
    CliFiles files;
};

TEST_F(CliNetworkTest, ReadWriteCompareAndRecordThroughRawTcpAndTelnet)
{
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "raw TCP");
        const QString url = telnet ? ser2net.rfc2217Url() : ser2net.rawUrl();
        const QString saved = files.path(telnet ? QStringLiteral("telnet.Qel") : QStringLiteral("raw.Qel"));

        const CliRun read = runOnceTheDeviceIsFree({QStringLiteral("read"), url, QStringLiteral("-o"), saved});
        ASSERT_EQ(read.exitCode, Success) << read.err.toStdString();
        EXPECT_EQ(read.out, QStringLiteral("Read 434 tags (0-433) from %1 into %2.\n").arg(url, saved));
        const ParameterFileRead file = readParameterFile(saved);
        ASSERT_TRUE(file.ok()) << file.Error.toStdString();
        const std::vector<std::int32_t> drive = sim.values();
        ASSERT_EQ(file.Content->Settings.size(), drive.size());
        for (std::size_t tag = 0; tag < drive.size(); ++tag)
            EXPECT_EQ(file.Content->Settings[tag].Value, drive[tag]) << "tag " << tag;

        const CliRun same = runOnceTheDeviceIsFree({QStringLiteral("compare"), saved, QStringLiteral("port:") + url});
        EXPECT_EQ(same.exitCode, Success) << same.out.toStdString() << same.err.toStdString();

        // Values with FF bytes, as the drive takes them: FF 00 and 0F FF, then back to FF FF and 00 FF.
        std::vector<ParamRecord> rows = file.Content->Settings;
        rows[100].Value = telnet ? -1 : -256;
        rows[40].Value = telnet ? 255 : 4095;
        const QString changed = files.path(QStringLiteral("changed.Qel"));
        CliFiles::write(changed, rows, QStringLiteral("Line 4, drive 2"));
        const std::size_t writesBefore = sim.writes().size();
        const CliRun write = runOnceTheDeviceIsFree(
            {QStringLiteral("write"), url, changed, QStringLiteral("--tags"), QStringLiteral("40,100")});
        EXPECT_EQ(write.exitCode, Success) << write.err.toStdString();
        const std::vector<DriveWrite> writes = sim.writes();
        ASSERT_EQ(writes.size(), writesBefore + 2);
        EXPECT_EQ(writes[writesBefore].tag, 40);
        EXPECT_EQ(writes[writesBefore].value, rows[40].Value);
        EXPECT_EQ(writes[writesBefore + 1].tag, 100);
        EXPECT_EQ(writes[writesBefore + 1].value, rows[100].Value);

        const QString csv = files.path(QStringLiteral("run.csv"));
        const CliRun record = recordUntilRows(url, csv, 21);
        EXPECT_EQ(record.exitCode, Success) << record.err.toStdString();
        QFile rowsFile(csv);
        ASSERT_TRUE(rowsFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = rowsFile.readAll().trimmed().split('\n');
        ASSERT_GT(lines.size(), 20);
        // Every round holds the drive's values as written.
        const QByteArray values = telnet ? QByteArrayLiteral(",-0.01,255,") : QByteArrayLiteral(",-2.56,4095,");
        for (qsizetype i = 1; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].contains(values)) << lines[i].toStdString();
    }
}

TEST_F(CliNetworkTest, ARecordingFiftyMillisecondsAwayEachWayHasNoGaps)
{
    LoopbackPeer relay(LoopbackPeer::Kind::DelayRelay, ser2net.rawPort(), 50);
    const QString csv = files.path(QStringLiteral("far.csv"));
    const CliRun record = recordUntilRows(relay.url(), csv, 3);
    EXPECT_EQ(record.exitCode, Success) << record.err.toStdString();
    EXPECT_TRUE(record.err.isEmpty()) << record.err.toStdString();
    QFile rowsFile(csv);
    ASSERT_TRUE(rowsFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = rowsFile.readAll().trimmed().split('\n');
    // A round of four reads takes four round trips: some rounds, none of them a gap.
    ASSERT_GE(lines.size(), 3);
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].endsWith(",,")) << lines[i].toStdString();
}

TEST_F(CliNetworkTest, Ser2netStoppedUnderAReadAWriteOrARecordingIsALostLink)
{
    const QString out = files.path(QStringLiteral("drive.Qel"));
    const QString csv = files.path(QStringLiteral("run.csv"));
    struct Case {
        const char* what;
        QStringList args;
        bool writes;     // stopped after the drive has taken this many writes, else reads
        int after;
        bool fileKept;   // a recording keeps its rows; a read writes no file
    };
    const Case cases[] = {
        {"read", {QStringLiteral("read"), ser2net.rawUrl(), QStringLiteral("-o"), out}, false, 100, false},
        {"write", {QStringLiteral("write"), ser2net.rfc2217Url(), files.reference}, true, 20, false},  // no file to write
        {"record",
         {QStringLiteral("record"), ser2net.rawUrl(), QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), csv},
         false, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ser2net.waitUntilDeviceFree());
        std::size_t readsBefore = 0, writesBefore = 0;
        sim.withModel([&](DriveModel& m) {
            readsBefore = m.reads().size();
            writesBefore = m.writes().size();
        });
        QProcess process;
        startCliProcess(process, c.args, files.dir.path());
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            std::size_t done = 0;
            sim.withModel([&](DriveModel& m) { done = c.writes ? m.writes().size() - writesBefore : m.reads().size() - readsBefore; });
            if (done > static_cast<std::size_t>(c.after))
                break;
            process.waitForFinished(5);
        }
        ser2net.stop();
        const CliRun run = finishCliProcess(process);
        EXPECT_EQ(run.exitCode, Link);
        EXPECT_TRUE(run.err.contains(QStringLiteral("127.0.0.1 port %1 closed the connection.")
                                         .arg(c.args[1] == ser2net.rawUrl() ? ser2net.rawPort() : ser2net.telnetPort())))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Switching OffLine"))) << run.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.fileKept ? csv : out), c.fileKept);
        QString error;
        ASSERT_TRUE(ser2net.restart(&error)) << error.toStdString();
    }
}

TEST_F(CliNetworkTest, PortsThatCannotBeUsedExitWith3AndWriteNothing)
{
    LoopbackPeer silent(LoopbackPeer::Kind::Silent);
    LoopbackPeer refuser(LoopbackPeer::Kind::TelnetRefuser);
    const int closed = freeLoopbackPort();
    QFile plain(files.path(QStringLiteral("drive")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(files.dir.path()).mkpath(QStringLiteral("x")));
    const QString here = QDir(files.dir.path()).canonicalPath();
    struct Case {
        QString port;
        QString message;  // the whole of standard error; empty: see start
        QString start;
    };
    const QString forms = QStringLiteral("give a device path, Com1 to Com16, socket://HOST:PORT or rfc2217://HOST:PORT\n");
    const Case cases[] = {
        {QStringLiteral("socket://127.0.0.1"), QStringLiteral("vantrel-cli: socket://127.0.0.1 is not a port (the port number is missing): ") + forms, {}},
        {QStringLiteral("rfc2217://127.0.0.1:70000"),
         QStringLiteral("vantrel-cli: rfc2217://127.0.0.1:70000 is not a port (the port number 70000 is not 1 to 65535): ") + forms, {}},
        {QStringLiteral("socket://:4001"), QStringLiteral("vantrel-cli: socket://:4001 is not a port (the host is missing): ") + forms, {}},
        {QStringLiteral("socket://fe80::1:4001"),
         QStringLiteral("vantrel-cli: socket://fe80::1:4001 is not a port (an IPv6 address goes in brackets, as in [fe80::1]): ") + forms, {}},
        {QStringLiteral("vantrel-no-such-tty"),
         QStringLiteral("vantrel-cli: vantrel-no-such-tty is not a port (there is no vantrel-no-such-tty here nor "
                        "/dev/vantrel-no-such-tty): ") + forms, {}},
        {QStringLiteral("./drive"), QStringLiteral("vantrel-cli: %1/drive: not a serial device (a regular file)\n").arg(here), {}},
        {QStringLiteral("drive"), QStringLiteral("vantrel-cli: %1/drive: not a serial device (a regular file)\n").arg(here), {}},
        {QStringLiteral("x/../x"), QStringLiteral("vantrel-cli: %1/x: not a serial device (a folder)\n").arg(here), {}},
        {QStringLiteral("null"), QStringLiteral("vantrel-cli: /dev/null: not a serial device (not a terminal)\n"), {}},
        {QStringLiteral("socket://127.0.0.1:%1").arg(closed),
         QStringLiteral("vantrel-cli: socket://127.0.0.1:%1: Could not connect to 127.0.0.1 port %1: the connection was refused "
                        "(nothing accepts connections on that port).\n").arg(closed), {}},
        {QStringLiteral("socket://no-such-host.invalid:4001"),
         QStringLiteral("vantrel-cli: socket://no-such-host.invalid:4001: Could not connect to no-such-host.invalid port 4001: "
                        "the name no-such-host.invalid was not found.\n"), {}},
        // No network here: refused or unreachable at once, or no answer within the limit.
        {QStringLiteral("socket://192.0.2.1:4001"), {},
         QStringLiteral("vantrel-cli: socket://192.0.2.1:4001: Could not connect to 192.0.2.1 port 4001: ")},
        {refuser.url("rfc2217"),
         QStringLiteral("vantrel-cli: %1: Could not open 127.0.0.1 port %2: the far side refused the Telnet COM port option "
                        "(RFC 2217).\n").arg(refuser.url("rfc2217")).arg(refuser.port()), {}},
        {silent.url(), {}, QStringLiteral("vantrel-cli: %1: Drive not Responding!").arg(silent.url())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        const QString out = files.path(QStringLiteral("out.Qel"));
        const CliRun run = runCliProcess({QStringLiteral("read"), c.port, QStringLiteral("-o"), out}, files.dir.path());
        EXPECT_EQ(run.exitCode, Link);
        if (c.message.isEmpty())
            EXPECT_TRUE(run.err.startsWith(c.start)) << run.err.toStdString();
        else
            EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    EXPECT_EQ(bytesFromProgram(), 0);
}

}  // namespace
}  // namespace vantrel::test
