// read, write and record against the drive simulator on a pseudo-terminal, paced as the 38400 baud line:
// vantrel-cli run as a script runs it (read, compare with the drive, write a file with known
// differences, compare again, --save-ee, Ctrl+C), then every input the link commands cannot use,
// each with its exit code, its message and the proof that nothing was written: the drive took
// no value and an existing output file is byte for byte what it was.
#include "cli/CliFiles.h"
#include "cli/CliFixture.h"
#include "cli/CliRecording.h"

#include "cli/Arguments.h"
#include "jet/AtomicWrite.h"
#include "link/Codec.h"
#include "link/DriveLink.h"
#include "cli/PartFile.h"
#include "model/ParameterFiles.h"
#include "model/StringTables.h"
#include "record/RecordCsv.h"
#include "support/DeviceHolder.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::test {
namespace {

// Going online asks for the properties of tag 1 until two replies agree.
constexpr int kHandshakeReplies = 2;

// The replies of a first read-all of the shipped presets: a value that holds the start byte is
// read twice before it counts.
int readAllReplies()
{
    int replies = 0;
    for (const ParamRecord& r : shippedPresets()) {
        const auto word = static_cast<std::uint16_t>(r.Value);
        replies += (word >> 8) == LinkStx || (word & 0xFF) == LinkStx ? 2 : 1;
    }
    return replies;
}

using cli::ExitCode::Link;
using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

const QString kNoPort = QStringLiteral("/dev/vantrel-no-such-port");
const QString kNotResponding =
    QStringLiteral("Drive not Responding! Check connections and power.");
// The warning of a write without --save-ee, on standard error after "vantrel-cli: PORT: ".
const QString kNotSaved = QStringLiteral(
    "not saved to EE: changes not saved will be lost on next power loss or processor reset (--save-ee saves them)");

// The tags a write of a whole file sends to a drive holding the shipped table: all but the
// read-only tags, the drive clock and the four command tags.
bool sentByAWrite(int tag)
{
    const bool clock = tag >= 256 && tag <= 262;
    const bool command = tag == TagSaveParameters || tag == TagLoadParameters || tag == TagDriveCommand ||
                         tag == TagClearFault;
    const bool readOnly = (shippedPresets()[static_cast<std::size_t>(tag)].Attributes & AttrReadOnly) != 0;
    return !clock && !command && !readOnly;
}

// How many values a write of a whole 434-tag file sends to a drive of the shipped table.
int wholeFileWrites()
{
    int sent = 0;
    for (int tag = 0; tag < static_cast<int>(shippedPresets().size()); ++tag)
        sent += sentByAWrite(tag);
    return sent;
}

// What write prints for a whole 434-tag file written to a drive of the shipped table.
QString wholeFileCounts()
{
    const int sent = wholeFileWrites();
    int readOnly = 0;
    for (int tag = 0; tag < static_cast<int>(shippedPresets().size()); ++tag) {
        readOnly += (shippedPresets()[static_cast<std::size_t>(tag)].Attributes & AttrReadOnly) != 0 &&
                    !(tag >= 256 && tag <= 262) && tag != TagDriveCommand;
    }
    return QStringLiteral("written %1\nskipped %2 (%3 read only, 7 drive clock, 4 drive command)\nrefused 0\n")
        .arg(sent)
        .arg(static_cast<int>(shippedPresets().size()) - sent)
        .arg(readOnly);
}

class CliDriveTest : public ::testing::Test {
protected:
    // The drive holds the shipped table; setup changes it before the line opens.
    void startDrive(const std::function<void(DriveModel&)>& setup = {})
    {
        if (setup)
            sim.withModel(setup);
        QString error;
        // Without a pseudo-terminal the link commands are untested: a failure, not a skip.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        port = sim.devicePath();
    }
    void TearDown() override { sim.stop(); }

    // Bytes the drive received: none when the port was never opened or nothing was sent.
    qsizetype bytesFromProgram() const
    {
        qsizetype count = 0;
        for (const SimLogEntry& e : sim.log())
            count += e.kind == SimLogEntry::FromProgram;
        return count;
    }
    QStringList filesInFolder() const { return QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden); }

    PtyDriveSimulator sim{shippedPresets()};
    QString port;
    CliFiles files;
};

// ---------------------------------------------------------------------------------------------
// As a script runs it

TEST_F(CliDriveTest, ReadCompareWriteCompareAndSaveAsAScriptRunsThem)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString drive = QStringLiteral("port:") + port;
    const QString saved = files.path(QStringLiteral("drive.Qel"));

    // read: every tag of the drive, in the file Save As writes.
    const CliRun read = runCliProcess({QStringLiteral("read"), port, QStringLiteral("-o"), saved});
    EXPECT_EQ(read.exitCode, Success) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("Read 434 tags (0-433) from %1 into %2.\n").arg(port, saved));
    EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
    const ParameterFileRead file = readParameterFile(saved);
    ASSERT_TRUE(file.ok()) << file.Error.toStdString();
    const std::vector<std::int32_t> presetDrive = sim.values();
    ASSERT_EQ(file.Content->Settings.size(), presetDrive.size());
    for (std::size_t tag = 0; tag < presetDrive.size(); ++tag)
        EXPECT_EQ(file.Content->Settings[tag].Value, presetDrive[tag]) << "tag " << tag;
    EXPECT_TRUE(sim.writes().empty());

    const CliRun same = runCliProcess({QStringLiteral("compare"), saved, drive});
    EXPECT_EQ(same.exitCode, Success) << same.out.toStdString() << same.err.toStdString();
    EXPECT_EQ(same.out, QStringLiteral("No differences between %1 and %2.\n").arg(saved, drive));

    // write: a file with known differences in writable tags.
    std::vector<ParamRecord> rows = file.Content->Settings;
    const std::map<int, std::int32_t> changes = {
        {58, 250},      // Analog Input 1 Filtering
        {100, -10000},  // Negative Current Limit
        {232, 2},       // Stop Mode: Coast
        {424, 3000},    // Min Field Current Demand
        {428, 125},     // Timer Value
    };
    for (const auto& [tag, value] : changes)
        rows[static_cast<std::size_t>(tag)].Value = value;
    const QString changed = files.path(QStringLiteral("changed.Qel"));
    CliFiles::write(changed, rows, QStringLiteral("Line 4, drive 2"));
    const CliRun write = runCliProcess({QStringLiteral("write"), port, changed});
    EXPECT_EQ(write.exitCode, Success) << write.err.toStdString();
    EXPECT_EQ(write.out, wholeFileCounts());
    EXPECT_EQ(write.err, QStringLiteral("vantrel-cli: %1: %2\n").arg(port, kNotSaved));

    // What the drive saw: each tag a write sends, with the file's value, and nothing to
    // any other tag; so its values changed in exactly the differing tags.
    std::map<int, std::vector<std::int32_t>> received;
    for (const DriveWrite& w : sim.writes()) {
        EXPECT_TRUE(w.accepted) << "tag " << w.tag;
        received[w.tag].push_back(w.value);
    }
    const std::vector<std::int32_t> written = sim.values();
    // A loaded machine can make a reply miss its time limit; the link then sends that value again,
    // the same value to the same tag. A few such repeats are the protocol's, not a fault.
    std::size_t repeats = 0;
    for (int tag = 0; tag < static_cast<int>(written.size()); ++tag) {
        const auto t = static_cast<std::size_t>(tag);
        if (sentByAWrite(tag)) {
            ASSERT_FALSE(received[tag].empty()) << "tag " << tag;
            repeats += received[tag].size() - 1;
            EXPECT_EQ(received[tag], std::vector<std::int32_t>(received[tag].size(), rows[t].Value)) << "tag " << tag;
        } else {
            EXPECT_EQ(received.count(tag), 0u) << "tag " << tag;
        }
        EXPECT_EQ(written[t], changes.count(tag) ? changes.at(tag) : presetDrive[t]) << "tag " << tag;
    }
    EXPECT_LE(repeats, 3u) << "values sent again";

    const CliRun again = runCliProcess({QStringLiteral("compare"), changed, drive});
    EXPECT_EQ(again.exitCode, Success) << again.out.toStdString() << again.err.toStdString();

    // --tags with --save-ee: one listed tag of two that differ, then the save to EE, done.
    rows[58].Value = 100;
    rows[100].Value = -12000;
    const QString next = files.path(QStringLiteral("next.Qel"));
    CliFiles::write(next, rows, QStringLiteral("Line 4, drive 2"));
    const std::size_t writesBefore = sim.writes().size();
    const CliRun save = runCliProcess(
        {QStringLiteral("write"), port, next, QStringLiteral("--tags"), QStringLiteral("58"), QStringLiteral("--save-ee")});
    EXPECT_EQ(save.exitCode, Success) << save.err.toStdString();
    EXPECT_EQ(save.out, QStringLiteral("written 1\nskipped 0\nrefused 0\nDrive parameters saved to EE.\n"));
    EXPECT_TRUE(save.err.isEmpty()) << save.err.toStdString();
    const std::vector<DriveWrite> writes = sim.writes();
    ASSERT_EQ(writes.size(), writesBefore + 2);
    EXPECT_EQ(writes[writesBefore].tag, 58);
    EXPECT_EQ(writes[writesBefore].value, 100);
    EXPECT_EQ(writes[writesBefore + 1].tag, TagSaveParameters);
    EXPECT_EQ(writes[writesBefore + 1].value, 1);
    const std::vector<std::int32_t> after = sim.values();
    EXPECT_EQ(after[TagSaveParameters], 0);  // the drive reported the save done
    EXPECT_EQ(after[100], -10000);           // not listed: as before
}

// Values the program's link rules would change: each row a value the drive holds, the rule
// that disagrees (its selector) and what the rule would make of it.
struct RuledValue {
    int tag;
    std::int32_t drive;
    int selector;
    std::int32_t ruled;
};
const RuledValue kRuledValues[] = {
    {43, 4095, 28, 2047},    // 100% calibration of a bipolar input: above the bipolar range
    {122, 0, 411, 174},      // rated current: the model rates it
    {123, 100, 411, 174},    // motor current: the model rule sets it to the rating
};

// vantrel-cli read PORT -o saved: the file holds every tag, each with the value the drive holds.
void readExpectingTheDrivesValues(const QString& port, const QString& saved, const std::vector<std::int32_t>& drive)
{
    const CliRun read = runCliProcess({QStringLiteral("read"), port, QStringLiteral("-o"), saved});
    EXPECT_EQ(read.exitCode, Success) << read.err.toStdString();
    const ParameterFileRead file = readParameterFile(saved);
    ASSERT_TRUE(file.ok()) << file.Error.toStdString();
    ASSERT_EQ(file.Content->Settings.size(), drive.size());
    int wrong = 0;
    for (std::size_t tag = 0; tag < drive.size(); ++tag) {
        if (file.Content->Settings[tag].Value != drive[tag] && ++wrong <= 3)
            ADD_FAILURE() << "tag " << tag << " saved as " << file.Content->Settings[tag].Value << ", the drive holds "
                          << drive[tag];
    }
}

// A backup and the check after it under two line faults that cancel out in bytes: one byte too
// many after a reply, and a later reply one byte short. Every tag from 100 on holds a value whose
// two bytes XOR to the start byte (2, 512, 769, 1030), so each reply read one byte late between the
// faults passes its check. The file holds the drive's values, and compare sees a difference the
// faults would hide.
TEST_F(CliDriveTest, ABackupAndItsCheckUnderTwoLineFaultsHoldOnlyTheDrivesValues)
{
    const std::int32_t worst[] = {2, 512, 769, 1030};
    startDrive([&](DriveModel& m) {
        for (int tag = 100; tag <= 330; ++tag)
            m.setValue(tag, worst[tag % 4]);
        m.setValue(107, 769);
    });
    ASSERT_FALSE(HasFatalFailure());
    // The faults counted from the next run's first reply: its read-all streams tag after tag, so
    // they fall between tags 100 and 330 whatever the handshake took.
    auto faultsAhead = [&](int first, int second) {
        sim.withModel([&](DriveModel& m) {
            const int base = m.repliesSent();
            m.faults().extra = {{ReplySpoil::ExtraByte, 0, base + first}, {ReplySpoil::MissingByte, 0, base + second}};
        });
    };
    const std::vector<std::int32_t> drive = sim.values();
    const QString saved = files.path(QStringLiteral("drive.Qel"));
    const std::pair<int, int> faults[] = {{150, 151}, {150, 152}, {108, 109}, {150, 200}};
    for (const auto& [first, second] : faults) {
        SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
        QFile::remove(saved);
        faultsAhead(first, second);
        readExpectingTheDrivesValues(port, saved, drive);
        ASSERT_FALSE(HasFatalFailure());
    }

    // A file that differs from the drive in one tag, where a reply read one byte late would show
    // the file's value (769 read late decodes to 3).
    std::vector<ParamRecord> rows = readParameterFile(saved).Content->Settings;
    ASSERT_EQ(rows[107].Value, 769);
    rows[107].Value = 3;
    const QString differs = files.path(QStringLiteral("differs.Qel"));
    CliFiles::write(differs, rows, QString());
    const QString drivePort = QStringLiteral("port:") + port;
    for (const auto& [first, second] : faults) {
        SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
        faultsAhead(first, second);
        const CliRun same = runCliProcess({QStringLiteral("compare"), saved, drivePort});
        EXPECT_EQ(same.exitCode, Success) << same.out.toStdString() << same.err.toStdString();
        faultsAhead(first, second);
        const CliRun compare = runCliProcess({QStringLiteral("compare"), differs, drivePort});
        EXPECT_EQ(compare.exitCode, 1) << compare.out.toStdString() << compare.err.toStdString();
        EXPECT_TRUE(compare.out.contains(QStringLiteral("107"))) << compare.out.toStdString();
    }
    sim.withModel([](DriveModel& m) { m.faults().extra.clear(); });
}

// The drive's highest tag comes with the properties of tag 1, the first reply of every run. Tag 1
// holds a value that lets a properties reply read one byte late pass its check (its check byte and
// its value's high byte are the start byte); the highest tag so read would be 1, and the backup
// would stop after two tags. Every run still saves every tag the drive holds.
TEST_F(CliDriveTest, ABackupWhosePropertiesReplyIsReadOneByteLateHoldsEveryTag)
{
    startDrive([](DriveModel& m) {
        const ParamRecord& r = m.record(1);
        auto bytes = [](std::int32_t v) {
            const auto w = static_cast<std::uint16_t>(v);
            return static_cast<std::uint8_t>((w >> 8) ^ (w & 0xFF));
        };
        const std::uint8_t low = CommandReadProperties ^ bytes(r.Min) ^ bytes(m.highestTag()) ^
                                 bytes(static_cast<std::int32_t>(r.Attributes)) ^ bytes(r.Preset);
        m.setValue(1, (LinkStx << 8) | low);
    });
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::int32_t> drive = sim.values();
    ASSERT_EQ(drive[1] >> 8, LinkStx);
    const QString saved = files.path(QStringLiteral("drive.Qel"));
    const std::vector<DriveFaults::Extra> faults[] = {
        {{ReplySpoil::ExtraByte, 0, 1, 0}},
        {{ReplySpoil::MissingByte, 0, 1, 10}, {ReplySpoil::ExtraByte, 0, 1, 0}},
        {{ReplySpoil::MissingByte, 0, 1, 10}, {ReplySpoil::ExtraByte, 0, 1, 0}, {ReplySpoil::ExtraByte, 0, 2, 0, LinkStx}},
    };
    for (const std::vector<DriveFaults::Extra>& line : faults) {
        SCOPED_TRACE(line.size());
        QFile::remove(saved);
        sim.withModel([&](DriveModel& m) {
            std::vector<DriveFaults::Extra> ahead = line;
            for (DriveFaults::Extra& e : ahead)
                e.reply += m.repliesSent();
            m.faults().extra = ahead;
        });
        readExpectingTheDrivesValues(port, saved, drive);
        ASSERT_FALSE(HasFatalFailure());
    }
    sim.withModel([](DriveModel& m) { m.faults().extra.clear(); });
}

TEST_F(CliDriveTest, ReadShowAndCompareReportWhatTheDriveHoldsAndNameTheRuleThatDisagrees)
{
    startDrive([](DriveModel& m) {
        m.setValue(28, 1);  // Bipolar
        m.setValue(TagDriveModel, 5);
        for (const RuledValue& v : kRuledValues)
            m.setValue(v.tag, v.drive);
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString drive = QStringLiteral("port:") + port;
    QString warnings;
    for (const RuledValue& v : kRuledValues) {
        const QString selector = v.selector == 28 ? QStringLiteral("Analog Input 1 Polarity (Bipolar)")
                                                  : QStringLiteral("Drive Model (%1)").arg(ModelName(5));
        warnings += QStringLiteral("vantrel-cli: %1: (%2) %3: the drive holds %4, the link rule of (%5) %6 gives %7; the "
                                   "drive's value is kept\n")
                        .arg(port, QString::number(v.tag), shippedPresets()[static_cast<std::size_t>(v.tag)].Name,
                             QString::number(v.drive), QString::number(v.selector), selector, QString::number(v.ruled));
    }

    const QString saved = files.path(QStringLiteral("drive.Qel"));
    const CliRun read = runCliProcess({QStringLiteral("read"), port, QStringLiteral("-o"), saved});
    EXPECT_EQ(read.exitCode, Success) << read.err.toStdString();
    EXPECT_EQ(read.err, warnings);
    const ParameterFileRead file = readParameterFile(saved);
    ASSERT_TRUE(file.ok()) << file.Error.toStdString();
    const std::vector<std::int32_t> held = sim.values();
    ASSERT_EQ(file.Content->Settings.size(), held.size());
    for (std::size_t tag = 0; tag < held.size(); ++tag)
        EXPECT_EQ(file.Content->Settings[tag].Value, held[tag]) << "tag " << tag;

    const CliRun show = runCliInProcess({QStringLiteral("show"), drive, QStringLiteral("--format=json")});
    EXPECT_EQ(show.exitCode, Success) << show.err.toStdString();
    EXPECT_EQ(show.err, warnings);
    const QJsonArray shown = QJsonDocument::fromJson(show.out.toUtf8()).array();
    ASSERT_EQ(shown.size(), 434);
    for (const RuledValue& v : kRuledValues)
        EXPECT_EQ(shown[v.tag].toObject().value(QStringLiteral("raw_value")).toInt(), v.drive) << "tag " << v.tag;

    // The backup is what the drive holds; a file holding what the rules make of it is not.
    const CliRun same = runCliInProcess({QStringLiteral("compare"), saved, drive});
    EXPECT_EQ(same.exitCode, Success) << same.out.toStdString();
    EXPECT_EQ(same.out, QStringLiteral("No differences between %1 and %2.\n").arg(saved, drive));
    std::vector<ParamRecord> ruled = file.Content->Settings;
    for (const RuledValue& v : kRuledValues)
        ruled[static_cast<std::size_t>(v.tag)].Value = v.ruled;
    const QString ruledFile = files.path(QStringLiteral("ruled.Qel"));
    CliFiles::write(ruledFile, ruled, QStringLiteral("as the rules make it"));
    const CliRun differ = runCliInProcess({QStringLiteral("compare"), ruledFile, drive, QStringLiteral("--format=csv")});
    EXPECT_EQ(differ.exitCode, cli::ExitCode::Differences);
    QStringList tags;
    for (const QString& line : differ.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        tags << line.section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(tags, (QStringList{QStringLiteral("43"), QStringLiteral("122"), QStringLiteral("123")}));

    EXPECT_TRUE(sim.writes().empty());
}

TEST_F(CliDriveTest, AWriteIsVerifiedByComparingTheTagsItSends)
{
    // The drive's read-only values and its clock differ from any file.
    startDrive([](DriveModel& m) {
        m.setValue(101, 500);
        m.setValue(256, 30);
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString drive = QStringLiteral("port:") + port;
    std::vector<ParamRecord> rows = shippedPresets();
    rows[100].Value = -10000;
    rows[232].Value = 2;
    const QString site = files.path(QStringLiteral("site.Qel"));
    CliFiles::write(site, rows, QStringLiteral("site"));
    const CliRun write = runCliProcess({QStringLiteral("write"), port, site});
    ASSERT_EQ(write.exitCode, Success) << write.err.toStdString();

    const auto tagsListed = [](const CliRun& run) {
        QStringList tags;
        for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
            tags << line.section(QLatin1Char(','), 0, 0);
        return tags;
    };
    const CliRun every = runCliProcess({QStringLiteral("compare"), site, drive, QStringLiteral("--format=csv")});
    EXPECT_EQ(every.exitCode, cli::ExitCode::Differences);
    EXPECT_EQ(tagsListed(every), (QStringList{QStringLiteral("101"), QStringLiteral("256")}));

    const CliRun verified = runCliProcess({QStringLiteral("compare"), site, drive, QStringLiteral("--writable")});
    EXPECT_EQ(verified.exitCode, Success) << verified.out.toStdString();
    EXPECT_EQ(verified.out, QStringLiteral("No differences between %1 and %2.\n").arg(site, drive));

    // The tags compared are exactly those the drive was sent.
    std::set<int> sent;
    for (const DriveWrite& w : sim.writes())
        sent.insert(w.tag);
    const CliRun all = runCliProcess(
        {QStringLiteral("compare"), site, drive, QStringLiteral("--writable"), QStringLiteral("--all"), QStringLiteral("--format=json")});
    EXPECT_EQ(all.exitCode, Success);
    std::set<int> compared;
    for (const QJsonValue& row : QJsonDocument::fromJson(all.out.toUtf8()).array()) {
        compared.insert(row.toObject().value(QStringLiteral("tag")).toInt());
        EXPECT_EQ(row.toObject().value(QStringLiteral("differs")), QJsonValue(false));
    }
    EXPECT_EQ(compared, sent);
    EXPECT_EQ(static_cast<int>(sent.size()), wholeFileWrites());

    // A value the drive no longer holds is found, and only that one.
    sim.withModel([](DriveModel& m) { m.setValue(232, 0); });
    const CliRun lost = runCliProcess({QStringLiteral("compare"), site, drive, QStringLiteral("--writable"), QStringLiteral("--format=csv")});
    EXPECT_EQ(lost.exitCode, cli::ExitCode::Differences);
    EXPECT_EQ(tagsListed(lost), QStringList{QStringLiteral("232")});
}

TEST_F(CliDriveTest, WriteOfChosenTagsFollowsTheValueEditorsRulesOnARunningDrive)
{
    std::vector<ParamRecord> rows = shippedPresets();
    rows[226].Value = 123;  // Forward Accel Time A: may change while the drive runs
    rows[33].Value = 0;     // Analog Input 1 Type: only while it is stopped
    rows[239].Value = 1;    // Run: set by Digital Input 1's link
    const QString site = files.path(QStringLiteral("site.Qel"));
    CliFiles::write(site, rows, QStringLiteral("site"));

    struct Case {
        const char* what;
        bool running;
        const char* tags;
        int exitCode;
        QString out;
        QStringList err;  // each line after "vantrel-cli: PORT: "
        std::vector<std::pair<int, std::int32_t>> writes;
    };
    const Case cases[] = {
        {"a tweak to a running drive", true, "226", Success, QStringLiteral("written 1\nskipped 0\nrefused 0\n"),
         {kNotSaved}, {{226, 123}}},
        {"a stop-only tag beside it", true, "33,226", Link, QStringLiteral("written 1\nskipped 0\nrefused 1 (33)\n"),
         {QStringLiteral("(33) Analog Input 1 Type: needs the drive stopped; not written"), kNotSaved}, {{226, 123}}},
        {"read only, unchanged and a link's destination", true, "58,101,226,239", Link,
         QStringLiteral("written 1\nskipped 2 (1 read only, 1 unchanged)\nrefused 1 (239)\n"),
         {QStringLiteral("(239) Run: set by the link (1) Digital Input 1 Destination; not written"), kNotSaved},
         {{226, 123}}},
        {"a stopped drive takes both", false, "33,226", Success, QStringLiteral("written 2\nskipped 0\nrefused 0\n"),
         {kNotSaved}, {{33, 0}, {226, 123}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyDriveSimulator drive(shippedPresets());
        drive.withModel([&](DriveModel& m) { m.setValue(TagDriveState, c.running ? 1 : 0); });
        QString error;
        ASSERT_TRUE(drive.start(&error)) << error.toStdString();
        const CliRun run = runCliProcess(
            {QStringLiteral("write"), drive.devicePath(), site, QStringLiteral("--tags"), QString::fromUtf8(c.tags)});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        QString err;
        for (const QString& line : c.err)
            err += QStringLiteral("vantrel-cli: %1: %2\n").arg(drive.devicePath(), line);
        EXPECT_EQ(run.err, err);
        std::vector<std::pair<int, std::int32_t>> writes;
        drive.withModel([&](DriveModel& m) {
            for (const DriveWrite& w : m.writes())
                writes.emplace_back(w.tag, w.value);
        });
        EXPECT_EQ(writes, c.writes);
    }
}

TEST_F(CliDriveTest, ReadAndWriteKeepToTheDrivesHighestTag)
{
    startDrive([](DriveModel& m) { m.setHighestTag(425); });
    ASSERT_FALSE(HasFatalFailure());
    const QString saved = files.path(QStringLiteral("drive.Qel"));
    const CliRun read = runCliInProcess({QStringLiteral("read"), port, QStringLiteral("-o"), saved});
    EXPECT_EQ(read.exitCode, Success) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("Read 426 tags (0-425) from %1 into %2.\n").arg(port, saved));
    const ParameterFileRead file = readParameterFile(saved);
    ASSERT_TRUE(file.ok()) << file.Error.toStdString();
    EXPECT_EQ(file.Content->Settings.size(), 426u);

    // A whole 434-tag file: the eight tags above the drive's highest are skipped and named so.
    const CliRun write = runCliInProcess({QStringLiteral("write"), port, files.reference});
    EXPECT_EQ(write.exitCode, Success) << write.err.toStdString();
    EXPECT_TRUE(write.out.contains(QStringLiteral("8 above the drive's highest tag 425)\n"))) << write.out.toStdString();
    for (const DriveWrite& w : sim.writes())
        EXPECT_LE(w.tag, 425);
}

TEST_F(CliDriveTest, CtrlCStopsAWriteAfterTheValueInFlightAndNamesTheTagsWritten)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    QProcess process;
    startCliProcess(process, {QStringLiteral("write"), port, files.reference});
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (sim.writes().size() < 20 && waited.elapsed() < 20'000)
        QThread::msleep(1);
    ASSERT_GE(sim.writes().size(), 20u);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const CliRun run = finishCliProcess(process);
    EXPECT_EQ(run.exitCode, Link);
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: interrupted: stopped after the value in flight\nvantrel-cli: %1: %2\n")
                           .arg(port, kNotSaved));

    // The tags named as written are exactly those the drive took, and the rest are named as not
    // confirmed; the drive took nothing after the program ended.
    std::vector<int> taken;
    std::vector<int> rest;
    const std::vector<DriveWrite> writes = sim.writes();
    for (const DriveWrite& w : writes)
        taken.push_back(w.tag);
    for (int tag = 0; tag < static_cast<int>(shippedPresets().size()); ++tag) {
        if (sentByAWrite(tag) && std::find(taken.begin(), taken.end(), tag) == taken.end())
            rest.push_back(tag);
    }
    ASSERT_FALSE(rest.empty()) << "the write ended before Ctrl+C";
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("written %1 (%2)").arg(taken.size()).arg(cli::formatTagList(taken)));
    // The value in flight got its answer: nothing is left sent and unanswered.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nnot sent %1 (%2)\n").arg(rest.size()).arg(cli::formatTagList(rest))))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("sent but not confirmed"))) << run.out.toStdString();
    QThread::msleep(50);
    EXPECT_EQ(sim.writes().size(), writes.size());
}

// SIGTERM (kill, a timeout) and SIGHUP (a closed session) stop a read as Ctrl+C does.
TEST_F(CliDriveTest, CtrlCDuringAReadWritesNoFile)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("drive.Qel"));
    const std::pair<int, const char*> endings[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : endings) {
        SCOPED_TRACE(name);
        const std::size_t before = sim.readsAnswered();
        QProcess process;
        startCliProcess(process, {QStringLiteral("read"), port, QStringLiteral("-o"), out});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(sim.waitForReads(before + 100));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        const CliRun run = finishCliProcess(process);
        EXPECT_EQ(run.exitCode, Link);
        EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: interrupted: no file was written\n").arg(port));
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_LT(sim.readsAnswered() - before, shippedPresets().size()) << "the read ended before the signal";
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(filesInFolder().size(), 5) << filesInFolder().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CliDriveTest, ADriveThatStopsAnsweringMidWriteNamesTheTagsItTook)
{
    // Silent after the handshake, the read-all and fifty writes.
    startDrive([](DriveModel& m) {
        m.faults().spoil = ReplySpoil::Drop;
        m.faults().spoilAfter = kHandshakeReplies + readAllReplies() + 50;
        m.faults().spoilCount = 1'000'000;
    });
    ASSERT_FALSE(HasFatalFailure());
    const CliRun run = runCliInProcess({QStringLiteral("write"), port, files.reference, QStringLiteral("--save-ee")});
    EXPECT_EQ(run.exitCode, Link);
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: %2\nvantrel-cli: %1: not saved to EE: the write did not finish\n")
                           .arg(port, kNotResponding));
    // Three lists: the fifty answered as written; the one whose answer was lost (the drive took
    // it, and again on each retry) as sent but not confirmed; the rest as never sent.
    std::vector<int> taken;
    for (const DriveWrite& w : sim.writes()) {
        if (std::find(taken.begin(), taken.end(), w.tag) == taken.end())
            taken.push_back(w.tag);
    }
    ASSERT_EQ(taken.size(), 51u);
    const int lost = taken.back();
    taken.pop_back();
    std::vector<int> unsent;
    for (int tag = lost + 1; tag < static_cast<int>(shippedPresets().size()); ++tag) {
        if (sentByAWrite(tag))
            unsent.push_back(tag);
    }
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("written 50 (%1)").arg(cli::formatTagList(taken)));
    EXPECT_EQ(lines[2], QStringLiteral("refused 0"));
    EXPECT_EQ(lines[3], QStringLiteral("sent but not confirmed 1 (%1)").arg(lost));
    EXPECT_EQ(lines[4], QStringLiteral("not sent %1 (%2)").arg(unsent.size()).arg(cli::formatTagList(unsent)));
    EXPECT_EQ(static_cast<int>(taken.size() + 1 + unsent.size()), wholeFileWrites());
}

TEST_F(CliDriveTest, AValueTheDriveRefusesIsCountedAndKeepsTheSaveToEe)
{
    startDrive([](DriveModel& m) { m.faults().refusedTags = {100}; });
    ASSERT_FALSE(HasFatalFailure());
    const CliRun run = runCliInProcess({QStringLiteral("write"), port, files.different, QStringLiteral("--tags"),
                                        QStringLiteral("100,232"), QStringLiteral("--save-ee")});
    EXPECT_EQ(run.exitCode, Link);
    EXPECT_EQ(run.out, QStringLiteral("written 1\nskipped 0\nrefused 1 (100)\n"));
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: Could not write value of -10000 to (100) Negative Current Limit\n"
                                      "vantrel-cli: %1: not saved to EE: the drive refused a value\n")
                           .arg(port));
    for (const DriveWrite& w : sim.writes())
        EXPECT_NE(w.tag, TagSaveParameters);
}

// ---------------------------------------------------------------------------------------------
// Bad input: a clear message and nothing written

// One command line against a fresh drive: what the drive is made to do, the arguments (given the
// drive's port), and the exit code and whole standard error expected.
struct BadInput {
    const char* what;
    std::function<void(DriveModel&)> drive;
    std::function<QStringList(const QString& port)> args;
    int exitCode;
    std::function<QString(const QString& port)> message;
};

std::function<QString(const QString&)> fromDrive(const QString& text)
{
    return [text](const QString& port) { return QStringLiteral("vantrel-cli: %1: %2\n").arg(port, text); };
}

std::function<QString(const QString&)> exactly(const QString& text)
{
    return [text](const QString&) { return text; };
}

QString usageOf(const char* synopsis, const char* command)
{
    return QStringLiteral("Usage: vantrel-cli %1\nTry 'vantrel-cli %2 --help'.\n").arg(QLatin1String(synopsis), QLatin1String(command));
}

// Runs the case against a fresh drive: its exit code and whole message, nothing on standard
// output, and no value taken by the drive.
void expectNothingWritten(const BadInput& c)
{
    SCOPED_TRACE(c.what);
    PtyDriveSimulator drive(shippedPresets());
    if (c.drive)
        drive.withModel(c.drive);
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();
    const CliRun run = runCliInProcess(c.args(drive.devicePath()));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.message(drive.devicePath()));
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    drive.withModel([](DriveModel& m) { EXPECT_TRUE(m.writes().empty()); });
}

// A bare name that is no device under /dev and no file here.
const QString kNotAPort = QStringLiteral(
    "vantrel-cli: vantrel-no-such-tty is not a port (there is no vantrel-no-such-tty here nor /dev/vantrel-no-such-tty): "
    "give a device path, Com1 to Com16, socket://HOST:PORT or rfc2217://HOST:PORT\n");
const QString kNoSuchTty = QStringLiteral("vantrel-no-such-tty");
const QString kEmptyPort = QStringLiteral(
    "vantrel-cli: the port is empty: give a device path, Com1 to Com16, socket://HOST:PORT or rfc2217://HOST:PORT\n");

TEST_F(CliDriveTest, ReadOfABadPortOrDriveLeavesTheFileAsItWas)
{
    const QString out = files.path(QStringLiteral("drive.Qel"));
    const auto readTo = [out](const QString& port) { return QStringList{QStringLiteral("read"), port, QStringLiteral("-o"), out}; };
    const BadInput cases[] = {
        {"a text that names no port", {}, [&](const QString&) { return readTo(kNoSuchTty); }, Link, exactly(kNotAPort)},
        {"an empty port", {}, [&](const QString&) { return readTo(QString()); }, Link, exactly(kEmptyPort)},
        {"a port of blanks", {}, [&](const QString&) { return readTo(QStringLiteral("  ")); }, Link, exactly(kEmptyPort)},
        {"a port that does not exist", {}, [&](const QString&) { return readTo(kNoPort); }, Link,
         exactly(QStringLiteral("vantrel-cli: %1: No such file or directory\n").arg(kNoPort))},
        {"a drive that does not answer", [](DriveModel& m) { m.faults().silent = true; }, readTo, Link, fromDrive(kNotResponding)},
        {"a drive that stops answering mid-read",
         [](DriveModel& m) {
             m.faults().spoil = ReplySpoil::Drop;
             m.faults().spoilAfter = 200;
             m.faults().spoilCount = 1'000'000;
         },
         readTo, Link, fromDrive(kNotResponding)},
        {"no -o", {}, [](const QString& port) { return QStringList{QStringLiteral("read"), port}; }, UsageOrFile,
         exactly(QStringLiteral("vantrel-cli: read: -o FILE is required\n") + usageOf("read PORT -o FILE", "read"))},
    };
    const QByteArray old = fileBytes(files.different);  // the parameter file of last week
    for (const BadInput& c : cases) {
        QFile existing(out);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(old);
        existing.close();
        expectNothingWritten(c);
        EXPECT_EQ(fileBytes(out), old) << c.what;
    }
    EXPECT_EQ(filesInFolder().size(), 6) << filesInFolder().join(QLatin1Char(' ')).toStdString();  // no temporary file left
}

TEST_F(CliDriveTest, AnOutputThatCannotBeWrittenKeepsTheExistingFileWhole)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    // A copy of the program's folder, so that no fault can touch the real Presets.fil.
    const QString programDir = files.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(programDir));
    const QString presets = programDir + QStringLiteral("/Presets.fil");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Presets.fil"), presets));
    const QByteArray presetBytes = fileBytes(presets);
    const QString noFolder = files.path(QStringLiteral("no-such-folder/drive.Qel"));
    const QString out = files.path(QStringLiteral("drive.Qel"));
    const QByteArray old = fileBytes(files.different);  // the parameter file of last week
    QFile existing(out);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(old);
    existing.close();

    struct Case {
        const char* what;
        QString out;
        bool renameFails;
        QString message;  // the start of standard error
    };
    const Case cases[] = {
        {"the program's Presets.fil", presets, false,
         QStringLiteral("vantrel-cli: Could not write '%1': it is the program's Presets.fil. Choose another name.\n").arg(presets)},
        {"a folder that does not exist", noFolder, false,
         QStringLiteral("vantrel-cli: Could not write '%1': the folder '%2' does not exist.\n")
             .arg(noFolder, QFileInfo(noFolder).path())},
        {"a file that cannot be replaced", out, true, QStringLiteral("vantrel-cli: Could not save '%1': ").arg(out)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.renameFails)
            jet::testing::setAtomicWriteFailure([](jet::AtomicWriteStep step) { return step == jet::AtomicWriteStep::Rename; });
        const CliRun run = runCliInProcess({QStringLiteral("read"), port, QStringLiteral("-o"), c.out}, programDir);
        jet::testing::setAtomicWriteFailure(nullptr);
        EXPECT_EQ(run.exitCode, UsageOrFile);
        EXPECT_TRUE(run.err.startsWith(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QStringLiteral(".\n"))) << run.err.toStdString();  // with the system's reason
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(fileBytes(out), old);
    EXPECT_EQ(fileBytes(presets), presetBytes);
    EXPECT_FALSE(QFileInfo::exists(noFolder));
    EXPECT_EQ(filesInFolder().size(), 6) << filesInFolder().join(QLatin1Char(' ')).toStdString();  // no temporary file left
    EXPECT_TRUE(sim.writes().empty());
}

TEST_F(CliDriveTest, WriteOfABadFileTagListOrDriveSendsNothing)
{
    const QString fileOpen = QStringLiteral("vantrel-cli: %1\n");
    const auto writeOf = [](const QString& file, QStringList options = {}) {
        return [file, options](const QString& port) { return QStringList{QStringLiteral("write"), port, file} + options; };
    };
    const QString tags = QStringLiteral("--tags");
    const BadInput cases[] = {
        {"a damaged file", {}, writeOf(files.damaged), UsageOrFile,
         exactly(fileOpen.arg(readFailureText(files.damaged, readParameterFile(files.damaged).Error)))},
        {"a file that is no parameter file", {}, writeOf(files.foreign), UsageOrFile,
         exactly(fileOpen.arg(readFailureText(files.foreign, readParameterFile(files.foreign).Error)))},
        {"a range that runs backwards", {}, writeOf(files.reference, {tags, QStringLiteral("5-3")}), UsageOrFile,
         exactly(QStringLiteral("vantrel-cli: the range '5-3' runs backwards: write 3-5\n") +
                 usageOf("write PORT FILE [--tags LIST] [--save-ee] [--journal FILE | --no-journal] [--drive-name NAME]", "write"))},
        {"tags the file lacks", {}, writeOf(files.different, {tags, QStringLiteral("100,429-433")}), UsageOrFile,
         exactly(QStringLiteral("vantrel-cli: %1 has no tags 430-433 (its last tag is 429); nothing was written\n").arg(files.different))},
        {"tags the drive lacks", [](DriveModel& m) { m.setHighestTag(425); },
         writeOf(files.reference, {tags, QStringLiteral("100,426,433")}), UsageOrFile,
         fromDrive(QStringLiteral("the drive has no tags 426,433 (its highest tag is 425); nothing was written"))},
        {"a running drive", [](DriveModel& m) { m.setValue(TagDriveState, 1); }, writeOf(files.reference), Link,
         fromDrive(QStringLiteral("Drive must be in Stop mode to perform this command."))},
        {"a drive that does not answer", [](DriveModel& m) { m.faults().silent = true; }, writeOf(files.reference), Link,
         fromDrive(kNotResponding)},
        {"a port that does not exist", {}, [&](const QString&) { return writeOf(files.reference)(kNoPort); }, Link,
         exactly(QStringLiteral("vantrel-cli: %1: No such file or directory\n").arg(kNoPort))},
        {"a text that names no port", {}, [&](const QString&) { return writeOf(files.reference)(kNoSuchTty); }, Link,
         exactly(kNotAPort)},
    };
    for (const BadInput& c : cases)
        expectNothingWritten(c);
}

TEST_F(CliDriveTest, APortInUseNamesItsHolderAndOneNotPermittedTheDialoutGroup)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString dialout = QStringLiteral(
        "\n\nIf no other program is using the port, your user may lack access to serial ports: add it to the dialout "
        "group and log in again.\n");
    const QString out = files.path(QStringLiteral("drive.Qel"));
    {
        // Busy: another program holds the port (here this one, through its lock file). The dialout
        // group would not help, not even root.
        QSerialPort holder(port);
        ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
        QFile comm(QStringLiteral("/proc/self/comm"));
        ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
        const QString inUse = QStringLiteral("vantrel-cli: %1: in use by another program: %2 (process %3)\n")
                                  .arg(port, QString::fromLocal8Bit(comm.readAll()).trimmed())
                                  .arg(::getpid());
        const QStringList commandLines[] = {
            {QStringLiteral("read"), port, QStringLiteral("-o"), out},
            {QStringLiteral("write"), port, files.reference, QStringLiteral("--save-ee")},
            {QStringLiteral("compare"), files.reference, QStringLiteral("port:") + port},
        };
        for (const QStringList& args : commandLines) {
            const CliRun run = runCliInProcess(args);
            EXPECT_EQ(run.exitCode, Link) << args.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(run.err, inUse);
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }

    // Not permitted: the device is closed to the user, who is not root (setpriv makes root a user
    // without rights first).
    ASSERT_EQ(::chmod(QFile::encodeName(port).constData(), 0), 0);
    const QStringList runAs = ::geteuid() == 0 ? QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                                             QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")}
                                               : QStringList{};
    // A file the user may write: the port is what is refused.
    const QString open = files.path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(files.dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString userOut = open + QStringLiteral("/drive.Qel");
    QProcess process;
    startCliProcess(process, {QStringLiteral("read"), port, QStringLiteral("-o"), userOut}, QDir::rootPath(), runAs);
    const CliRun run = finishCliProcess(process);
    EXPECT_EQ(run.exitCode, Link);
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: Permission denied").arg(port) + dialout);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(QDir(open).isEmpty());
    EXPECT_EQ(bytesFromProgram(), 0);
}

TEST_F(CliDriveTest, ADriveSilentBehindAProgramThatHoldsThePortWithoutALockNamesThatProgram)
{
    // A forgotten cat on the port takes no lock: the port opens, and what the drive sends may go
    // to either reader. Here the drive is silent, so the handshake fails every time.
    startDrive([](DriveModel& m) { m.faults().silent = true; });
    ASSERT_FALSE(HasFatalFailure());
    DeviceHolder cat(port);
    ASSERT_TRUE(cat.waitUntilHolding());
    const QString expected =
        QStringLiteral("vantrel-cli: %1: %2\nvantrel-cli: %1: The port is also open in another program: cat (process %3). "
                       "A program that reads the port takes the drive's replies: close it, then go online again.\n")
            .arg(port, kNotResponding)
            .arg(cat.pid());
    for (const QStringList& args : {QStringList{QStringLiteral("show"), QStringLiteral("port:") + port},
                                    QStringList{QStringLiteral("read"), port, QStringLiteral("-o"),
                                                files.path(QStringLiteral("drive.Qel"))}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCliProcess(args);
        EXPECT_EQ(run.exitCode, Link);
        EXPECT_EQ(run.err, expected);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(files.path(QStringLiteral("drive.Qel"))));
}

// ---------------------------------------------------------------------------------------------
// record

const QString kRecordTags = QStringLiteral("107,226,228,230");
const QString kRecordHeader =
    QStringLiteral("time_s,107 I Proportional Gain,226 Forward Accel Time A,228 Reverse Accel Time A,230 Ramp Threshold");
// The least a round of the four tags takes on the line: per tag a 5-byte request and the reply's
// last 4 bytes after its first (which leaves as the request's last byte is received).
constexpr double kRoundWireMs = 4 * 9 * PtyDriveSimulator::CharacterTimeNs / 1e6;

struct RecordRow {
    std::int64_t ms = 0;
    QStringList values;
};

// The CSV as written: the header, then rows of a time and one field per tag. Every line must be
// whole (its newline written, all its fields there); the test fails otherwise.
std::vector<RecordRow> recordRows(const QByteArray& csv, int tags = 4)
{
    std::vector<RecordRow> rows;
    EXPECT_TRUE(csv.endsWith('\n')) << "the last line is not whole";
    QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'));
    lines.removeLast();
    EXPECT_FALSE(lines.isEmpty());
    if (lines.isEmpty())
        return rows;
    EXPECT_EQ(lines.takeFirst(), kRecordHeader);
    static const QRegularExpression time(QStringLiteral("^(\\d+)\\.(\\d{3})$"));
    for (const QString& line : lines) {
        QStringList fields = line.split(QLatin1Char(','));
        EXPECT_EQ(fields.size(), tags + 1) << line.toStdString();
        const QRegularExpressionMatch m = time.match(fields.takeFirst());
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        rows.push_back({m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong(), fields});
    }
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using CliRecordTest = CliDriveTest;

TEST_F(CliRecordTest, RecordWritesOneWholeRoundPerRowAtTheLinesPaceForTheSecondsAsked)
{
    startDrive([](DriveModel& m) { m.setValue(226, 123); });
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const CliRun run =
        runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("--seconds"),
                       QStringLiteral("2"), QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    const std::vector<RecordRow> rows = recordRows(fileBytes(out));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front().ms, 10) << "the first round starts the recording";
    EXPECT_LT(rows.back().ms, 2000);
    int gaps = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A machine loaded enough to miss a reply's time limit leaves a gap: a time, no values.
        if (rows[i].values == QStringList(4, QString())) {
            ++gaps;
            continue;
        }
        EXPECT_EQ(rows[i].values, QStringList({QStringLiteral("1.00"), QStringLiteral("12.3"), QStringLiteral("5.0"),
                                               QStringLiteral("1.00")}))
            << i;
        // Times rise by at least a round's time on the wire: each row is a round of its own.
        if (i > 0) {
            EXPECT_GE(static_cast<double>(rows[i].ms - rows[i - 1].ms), std::floor(kRoundWireMs)) << i;
        }
    }
    // Rounds follow each other at the line's pace: no more than the wire allows in the time. How
    // many come on a loaded machine is for the bench, which measures the pace against its anchor.
    const double wireRounds = 2000 / kRoundWireMs;
    EXPECT_LE(static_cast<double>(rows.size()), wireRounds + 1);
    EXPECT_GE(rows.size(), 10u) << rows.size() << " rows in 2 s";
    EXPECT_LE(gaps, 2);
    // Each round stands for four single-tag reads the drive answered, in the order asked.
    std::vector<DriveRead> reads;
    sim.withModel([&](DriveModel& m) { reads = m.reads(); });
    ASSERT_GE(reads.size(), 4 * (rows.size() - static_cast<std::size_t>(gaps)));
    if (gaps == 0) {
        const int order[] = {107, 226, 228, 230};
        for (std::size_t i = 0; i < 4 * rows.size(); ++i)
            EXPECT_EQ(reads[i].tag, order[i % 4]) << i;
    }
    EXPECT_EQ(filesInFolder().size(), 6) << filesInFolder().join(QLatin1Char(' ')).toStdString();
}

TEST_F(CliRecordTest, CtrlCEndsTheFileWithWholeRowsThatFollowTheDriveInOrder)
{
    startDrive([](DriveModel& m) { m.setValue(230, 0); });
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    QProcess process;
    startCliProcess(process, {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), out});
    ASSERT_TRUE(process.waitForStarted());
    // The drive counts: 230 rises by one every 40 reads while the recording runs.
    for (int value = 1; value <= 10; ++value) {
        ASSERT_TRUE(sim.waitForReads(static_cast<std::size_t>(40 * value)));
        sim.withModel([value](DriveModel& m) { m.setValue(230, value); });
    }
    ASSERT_TRUE(sim.waitForReads(440));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const CliRun run = finishCliProcess(process);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const std::vector<RecordRow> rows = recordRows(fileBytes(out));
    ASSERT_GE(rows.size(), 90u);
    double last = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].ms, i == 0 ? -1 : rows[i - 1].ms) << i;
        // A machine loaded enough to miss a reply's time limit leaves a gap: no values.
        if (rows[i].values == QStringList(4, QString()))
            continue;
        // The counter as the value editor enters it (two places), never falling.
        const double value = rows[i].values[3].toDouble();
        EXPECT_GE(value, last) << i;
        last = value;
    }
    EXPECT_EQ(rows.back().values[3], QStringLiteral("0.10"));
}

// A machine too busy for the line: the recording's process frozen for longer than a reply may
// take (SIGSTOP, as a starved process is), and the drive held up past the reply's time limit in
// the middle of its replies. Each costs a timeout, a retry and perhaps a gap, never a wrong value:
// every row is a gap or the drive's values in their columns, the counter in 230 never falls, and
// the recording goes on after each freeze until the test ends it.
TEST_F(CliRecordTest, AStarvedRecorderOrDriveCostsRetriesOrGapsNeverAWrongValue)
{
    // Values apart in every column, so a value stored under another tag shows.
    startDrive([](DriveModel& m) {
        m.setValue(107, 111);
        m.setValue(226, 123);
        m.setValue(228, 77);
        m.setValue(230, 1000);
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("starved.csv"));
    QProcess process;
    startCliProcess(process, {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), out});
    ASSERT_TRUE(process.waitForStarted());
    const auto pid = static_cast<pid_t>(process.processId());
    constexpr int kFreezes = 8;
    for (int i = 1; i <= kFreezes; ++i) {
        ASSERT_TRUE(sim.waitForReads(sim.readsAnswered() + 40, 120'000)) << "the recording stalled after freeze " << i - 1;
        if (i % 2 == 1) {
            // The recorder: one reply's time limit passes while it sleeps (two would be three
            // failures in a row with the one after it, which is a lost drive).
            ::kill(pid, SIGSTOP);
            QThread::msleep(2 * ReplyTimeoutMs);
            ::kill(pid, SIGCONT);
        } else {
            // The drive: held past one time limit but not two, here in the middle of a reply.
            sim.withModel([](DriveModel&) { QThread::msleep(ReplyTimeoutMs * 3 / 2); });
        }
        sim.withModel([i](DriveModel& m) { m.setValue(230, 1000 + i); });
    }
    // Whole rounds again after the last freeze, with its last value.
    const QString last = QStringLiteral(",1.11,12.3,7.7,%1").arg((1000 + kFreezes) / 100.0, 0, 'f', 2);
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 120'000 &&
           QString::fromUtf8(fileBytes(out + QStringLiteral(".part"))).count(last) < 5)
        process.waitForFinished(20);
    const CliRun run = interruptCliProcess(process);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const std::vector<RecordRow> rows = recordRows(fileBytes(out));
    int counter = 1000;
    int whole = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].ms, i == 0 ? -1 : rows[i - 1].ms) << i;
        if (rows[i].values == QStringList(4, QString()))
            continue;
        ++whole;
        EXPECT_EQ(rows[i].values.mid(0, 3), QStringList({QStringLiteral("1.11"), QStringLiteral("12.3"), QStringLiteral("7.7")}))
            << "row " << i << " at " << rows[i].ms << " ms";
        const int value = static_cast<int>(std::lround(rows[i].values[3].toDouble() * 100));
        EXPECT_GE(value, counter) << "row " << i << " at " << rows[i].ms << " ms: " << rows[i].values[3].toStdString();
        EXPECT_LE(value, 1000 + kFreezes) << "row " << i;
        counter = std::max(counter, value);
    }
    EXPECT_EQ(counter, 1000 + kFreezes);
    EXPECT_GE(whole, 5 + kFreezes);
}

TEST_F(CliRecordTest, WithoutOutputFileTheRowsGoToStandardOutput)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    QProcess process;
    startCliProcess(process, {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags});
    // The header and five rows, then Ctrl+C.
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (out.count('\n') < 6 && process.state() != QProcess::NotRunning && waited.elapsed() < 120'000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    const CliRun run = interruptCliProcess(process);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    const std::vector<RecordRow> rows = recordRows(out + run.out.toUtf8());
    EXPECT_GE(rows.size(), 5u);
}

// The drive answers, but the line spoils a reply in every round more often than a round may be
// tried again: nothing can be proven, and the recording says so with the replies it had, exit 3.
TEST_F(CliRecordTest, ARecordingInWhichNoRoundCouldBeProvenEndsWithALinkError)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    // Every other reply from the handshake's end on has a bad check byte: the good ones between keep
    // the link up.
    sim.withModel([](DriveModel& m) {
        m.faults().extra = {{ReplySpoil::BadCheck, 2}};
    });
    const QString out = files.path(QStringLiteral("none.csv"));
    const CliRun run = runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"),
                                      QStringLiteral("107,226,228,230,99,227,108,234"), QStringLiteral("--seconds"),
                                      QStringLiteral("1"), QStringLiteral("-o"), out});
    sim.withModel([](DriveModel& m) { m.faults().extra.clear(); });
    EXPECT_EQ(run.exitCode, Link) << run.err.toStdString();
    static const QRegularExpression message(
        QStringLiteral("^vantrel-cli: %1: no round could be proven the drive's: the line spoilt (\\d+) of the (\\d+) "
                       "replies read; nothing was recorded\n$")
            .arg(QRegularExpression::escape(port)));
    const QRegularExpressionMatch m = message.match(run.err);
    ASSERT_TRUE(m.hasMatch()) << run.err.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 10);
    EXPECT_GT(m.captured(2).toInt(), m.captured(1).toInt());
}

TEST_F(CliRecordTest, ARecordingThatEndsBeforeItsFirstRoundSaysSo)
{
    // Every reply after the handshake comes 150 ms late (within the reply's time limit); the
    // recording lasts a millisecond.
    startDrive([](DriveModel& m) {
        m.faults().spoil = ReplySpoil::LateByte;
        m.faults().position = 0;
        m.faults().lateUs = 150'000;
        m.faults().spoilAfter = kHandshakeReplies;
        m.faults().spoilCount = 1'000'000;
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const CliRun run = runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags,
                                      QStringLiteral("--seconds"), QStringLiteral("0.001"), QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, Success);
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: %1: no row was recorded: the recording ended before its first round\n").arg(out));
    EXPECT_EQ(fileBytes(out), kRecordHeader.toUtf8() + '\n');
}

TEST_F(CliRecordTest, ALostLinkEndsTheRecordingWithTheRowsSoFarWhole)
{
    // Silent after the handshake and 200 reads (50 rounds).
    startDrive([](DriveModel& m) {
        m.faults().spoil = ReplySpoil::Drop;
        m.faults().spoilAfter = kHandshakeReplies + 200;
        m.faults().spoilCount = 1'000'000;
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const CliRun run = runCliProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags,
                                      QStringLiteral("--seconds"), QStringLiteral("600"), QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, Link);
    // The rounds read, then the gap where the link was lost: its time and no values. (Fifty rounds
    // on a quiet machine; one that misses a reply's time limit loses a round to a gap.)
    const std::vector<RecordRow> rows = recordRows(fileBytes(out));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().values, QStringList(4, QString()));
    EXPECT_GT(rows.back().ms, rows[rows.size() - 2].ms);
    std::size_t rounds = 0;
    for (const RecordRow& row : rows)
        rounds += row.values[0] == QStringLiteral("1.00");
    EXPECT_LE(rounds, 50u);
    EXPECT_GE(rounds, 45u);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("vantrel-cli: %1: %2\nvantrel-cli: %1: the link was lost; %3 rounds of "
                                                  "tags 107,226,228,230 in ")
                                       .arg(port, kNotResponding)
                                       .arg(rounds)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral(" s kept in %1\n").arg(out))) << run.err.toStdString();
}

// A noisy line: every cell recorded is the drive's value for its tag, or empty in a gap, and the
// recording runs its whole time. Five of the eight values have two bytes that XOR to 2 (769, 3596,
// 512, 1030, -513), so their replies still pass the check when read one byte late; the surplus
// byte leaves one character after a reply, once the next request is on its way. A spoilt reply
// costs a retry within its round, so even a surplus after every 7th reply (a fault in every round
// of eight reads) records whole rounds.
TEST_F(CliRecordTest, OnANoisyLineEveryCellIsTheDrivesValueOrEmpty)
{
    const std::vector<int> tags{99, 227, 230, 107, 108, 226, 228, 234};
    const std::vector<std::int32_t> values{12345, 77, 250, 769, 3596, 512, 1030, -513};
    startDrive([&](DriveModel& m) {
        for (std::size_t i = 0; i < tags.size(); ++i)
            m.setValue(tags[i], values[i]);
    });
    ASSERT_FALSE(HasFatalFailure());
    // The cells as the recording writes the drive's values.
    QStringList expected;
    {
        std::vector<record::RecordColumn> columns;
        std::vector<std::int32_t> raw;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const ParamRecord& r = shippedPresets()[static_cast<std::size_t>(tags[i])];
            columns.push_back({tags[i], r.Name, r.Attributes});
            const auto word = static_cast<std::uint16_t>(values[i]);
            raw.push_back((r.Attributes & AttrUnsigned) != 0 ? word : static_cast<std::int16_t>(word));
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        record::RecordCsv csv(buffer, columns);
        csv.round(0, raw);
        expected = QString::fromUtf8(buffer.data()).trimmed().split(QLatin1Char(','));
        expected.removeFirst();
    }
    QStringList tagList;
    for (int tag : tags)
        tagList << QString::number(tag);

    struct Case {
        const char* what;
        ReplySpoil spoil;
        int every;
        bool rounds;  // whole rounds can come through
        bool withShortReplies = false;
    };
    const Case cases[] = {
        {"a surplus byte after every 7th reply", ReplySpoil::ExtraByte, 7, true},
        {"a surplus byte after every 13th reply", ReplySpoil::ExtraByte, 13, true},
        {"a surplus byte after every 29th reply", ReplySpoil::ExtraByte, 29, true},
        {"every 11th reply one byte short", ReplySpoil::MissingByte, 11, true},
        {"every 11th reply with a bad check byte", ReplySpoil::BadCheck, 11, true},
        {"every 11th reply lost", ReplySpoil::Drop, 11, true},
        {"a surplus byte after every 97th reply and a short one every 89th", ReplySpoil::ExtraByte, 97, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.withModel([&](DriveModel& m) {
            m.faults() = {};
            m.faults().spoil = c.spoil;
            m.faults().spoilEvery = c.every;
            if (c.withShortReplies) {
                // One byte too many and one too few, again and again: between the two the replies
                // are read one byte late.
                m.faults().extra = {{ReplySpoil::MissingByte, 89}};
            }
        });
        const QString out = files.path(QStringLiteral("noisy.csv"));
        QFile::remove(out);
        QProcess process;
        startCliProcess(process, {QStringLiteral("record"), port, QStringLiteral("--tags"), tagList.join(QLatin1Char(',')),
                                  QStringLiteral("-o"), out});
        // The recording goes on through the noise until the test ends it: after five whole
        // rounds where they can come through, else after the drive has answered 25 rounds' reads.
        const std::size_t readsBefore = sim.readsAnswered();
        const auto wholeRounds = [&] {
            int whole = 0;
            QFile part(out + QStringLiteral(".part"));
            if (part.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : part.readAll().split('\n'))
                    whole += line.endsWith(QByteArray(",") + expected.join(QLatin1Char(',')).toUtf8());
            }
            return whole;
        };
        QElapsedTimer waited;
        waited.start();
        while (process.state() != QProcess::NotRunning && waited.elapsed() < 120'000 &&
               (c.rounds ? wholeRounds() < 5 : sim.readsAnswered() < readsBefore + 25 * tags.size()))
            process.waitForFinished(20);
        const CliRun run = interruptCliProcess(process);
        sim.withModel([](DriveModel& m) { m.faults() = {}; });
        EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();

        QStringList lines = QString::fromUtf8(fileBytes(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        lines.removeFirst();  // the header
        int rounds = 0;
        for (const QString& line : lines) {
            QStringList cells = line.split(QLatin1Char(','));
            ASSERT_EQ(cells.size(), static_cast<qsizetype>(tags.size()) + 1) << line.toStdString();
            const std::int64_t ms = std::llround(cells.takeFirst().toDouble() * 1000);
            if (cells == QStringList(static_cast<qsizetype>(tags.size()), QString()))
                continue;
            ++rounds;
            ASSERT_EQ(cells, expected) << "at " << ms << " ms";
        }
        if (c.rounds) {
            EXPECT_GE(rounds, 5) << lines.size() << " rows";
        }
    }
}

TEST_F(CliRecordTest, BadInputRecordsNothingAndKeepsAnExistingFile)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const QByteArray before = "time_s,107 I Proportional Gain\n0.000,1.00\n";  // an earlier recording
    ASSERT_TRUE(writeBytes(out, before));
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        QString err;  // the first line
        bool driveAsked;
    };
    const QString usage = QStringLiteral("vantrel-cli: ");
    const Case cases[] = {
        {"tags the drive lacks",
         {QStringLiteral("--tags"), QStringLiteral("107,500-501"), QStringLiteral("-o"), out},
         UsageOrFile,
         QStringLiteral("vantrel-cli: %1: the drive has no tags 500-501 (its highest tag is 433); nothing was recorded")
             .arg(port),
         true},
        {"no tags", {QStringLiteral("-o"), out}, UsageOrFile, usage + QStringLiteral("record: --tags LIST is required"), false},
        {"a bad tag list",
         {QStringLiteral("--tags"), QStringLiteral("107,x"), QStringLiteral("-o"), out},
         UsageOrFile,
         {},
         false},
        {"no time",
         {QStringLiteral("--tags"), QStringLiteral("107"), QStringLiteral("--seconds"), QStringLiteral("0"), QStringLiteral("-o"), out},
         UsageOrFile,
         usage + QStringLiteral("--seconds needs a number of seconds above 0 and up to 2000000, not '0'"),
         false},
        {"an output folder that does not exist",
         {QStringLiteral("--tags"), QStringLiteral("107"), QStringLiteral("-o"), files.path(QStringLiteral("none/run.csv"))},
         UsageOrFile,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype sentBefore = bytesFromProgram();
        const CliRun run = runCliProcess(QStringList{QStringLiteral("record"), port} + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (!c.err.isEmpty()) {
            EXPECT_EQ(run.err.section(QLatin1Char('\n'), 0, 0), c.err) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.startsWith(usage)) << run.err.toStdString();
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(fileBytes(out), before);
        EXPECT_EQ(filesInFolder().size(), 6) << filesInFolder().join(QLatin1Char(' ')).toStdString();
        if (!c.driveAsked) {
            EXPECT_EQ(bytesFromProgram(), sentBefore);
        }
        // None of the tags was read.
        sim.withModel([](DriveModel& m) { EXPECT_TRUE(m.reads().empty()); });
    }
}

// A recording ended by the system (kill, a timeout, systemctl stop, a closed SSH session) ends as
// Ctrl+C does. While it runs, the rows go to FILE.part and the earlier FILE stays as it was.
TEST_F(CliRecordTest, SigtermAndSighupEndTheFileWholeAsCtrlCDoes)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const QString part = out + QStringLiteral(".part");
    const QByteArray earlier = kRecordHeader.toUtf8() + "0.000,1.00,5.0,5.0,1.00\n";
    const std::pair<int, const char*> endings[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : endings) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(out, earlier));
        const std::size_t readsBefore = sim.readsAnswered();
        QProcess process;
        startCliProcess(process,
                        {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), out});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(sim.waitForReads(readsBefore + 200));
        EXPECT_TRUE(QFileInfo::exists(part));
        EXPECT_EQ(fileBytes(out), earlier);
        ::kill(static_cast<pid_t>(process.processId()), signal);
        const CliRun run = finishCliProcess(process);
        EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

        const std::vector<RecordRow> rows = recordRows(fileBytes(out));
        EXPECT_GE(rows.size(), 40u);
        EXPECT_FALSE(QFileInfo::exists(part));
        EXPECT_EQ(filesInFolder().size(), 6) << filesInFolder().join(QLatin1Char(' ')).toStdString();
    }
}

// A recording killed outright (a crash, a power cut) leaves its rows in FILE.part, whole, all
// but those of about the last second; the earlier FILE is as it was.
TEST_F(CliRecordTest, AKilledRecordingLeavesItsRowsInThePartFile)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const QString part = out + QStringLiteral(".part");
    const QByteArray earlier = kRecordHeader.toUtf8() + "0.000,1.00,5.0,5.0,1.00\n";
    ASSERT_TRUE(writeBytes(out, earlier));
    QProcess process;
    startCliProcess(process, {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), out});
    ASSERT_TRUE(process.waitForStarted());
    // Rounds reach the file once the line has proven them, every 512 reads at the most: a kill
    // after three times that finds proven rows.
    ASSERT_TRUE(sim.waitForReads(1600));
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    // Every round the drive answered is in the file but those of the last second: as many as
    // the file's own last second holds.
    const std::vector<RecordRow> rows = recordRows(fileBytes(part));
    ASSERT_FALSE(rows.empty());
    const std::size_t answered = sim.readsAnswered() / 4;
    const auto lastSecond = static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [&](const RecordRow& r) { return r.ms > rows.back().ms - 1000; }));
    EXPECT_GE(rows.size() + lastSecond, answered) << rows.size() << " rows of " << answered << " rounds";
    EXPECT_GE(rows.size(), 50u);
    EXPECT_EQ(fileBytes(out), earlier);

    // The rows are the user's: the next recording to that name does not replace them.
    const QByteArray kept = fileBytes(part);
    const qsizetype sentBefore = bytesFromProgram();
    const CliRun again = runCliInProcess(
        {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("-o"), out});
    EXPECT_EQ(again.exitCode, UsageOrFile);
    EXPECT_EQ(again.err, QStringLiteral("vantrel-cli: Could not write '%1': '%2' is there, left by a recording that did not "
                                        "finish; it may hold its rows. Move it away or choose another name.\n")
                             .arg(out, part));
    EXPECT_EQ(fileBytes(part), kept);
    EXPECT_EQ(fileBytes(out), earlier);
    EXPECT_EQ(bytesFromProgram(), sentBefore);
}

// A recording that cannot become its file (the rename refused) keeps its rows in FILE.part and
// the earlier FILE as it was, and says so.
TEST_F(CliRecordTest, ARecordingThatCannotReplaceItsFileKeepsThePartFile)
{
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString out = files.path(QStringLiteral("run.csv"));
    const QString part = out + QStringLiteral(".part");
    const QByteArray earlier = kRecordHeader.toUtf8() + "0.000,1.00,5.0,5.0,1.00\n";
    ASSERT_TRUE(writeBytes(out, earlier));
    cli::testing::setPartFileFailure([](cli::PartFileStep step) { return step == cli::PartFileStep::Rename; });
    // Ended as Ctrl+C ends it once FILE.part holds ten rows; --seconds only in case it never does.
    QTimer tenRows;
    QObject::connect(&tenRows, &QTimer::timeout, [&] {
        if (recordedRows(part) >= 10) {
            tenRows.stop();
            ::raise(SIGINT);
        }
    });
    tenRows.start(20);
    const CliRun run = runCliInProcess({QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags,
                                        QStringLiteral("--seconds"), QStringLiteral("600"), QStringLiteral("-o"), out});
    tenRows.stop();
    cli::testing::setPartFileFailure(nullptr);
    EXPECT_EQ(run.exitCode, UsageOrFile);
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: Could not replace '%1': Input/output error; the recording is kept in '%2' "
                                      "and '%1' was not changed.\n")
                           .arg(out, part));
    EXPECT_EQ(fileBytes(out), earlier);
    EXPECT_GE(recordRows(fileBytes(part)).size(), 10u);
}

// A file system that fills up while a command writes: a 64 KiB tmpfs in a mount namespace of the
// command's own (unshare -m), all but 8 KiB taken by a filler before it starts. What the file
// system held when the command ended is copied out for the test to read.
TEST_F(CliRecordTest, AFullFileSystemIsNamedWithTheSystemsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs of the test's own needs root";
    startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString disk = files.path(QStringLiteral("disk"));
    const QString kept = files.path(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString noSpace = QStringLiteral("No space left on device");
    struct Case {
        const char* what;
        QStringList args;  // the output named in disk
        QString message;   // the whole of standard error
    };
    const QString csv = disk + QStringLiteral("/run.csv");
    const QString part = csv + QStringLiteral(".part");
    const Case cases[] = {
        // The recording runs until the disk is full: no time limit ends it first.
        {"record -o",
         {QStringLiteral("record"), port, QStringLiteral("--tags"), kRecordTags, QStringLiteral("--seconds"),
          QStringLiteral("600"), QStringLiteral("-o"), csv},
         QStringLiteral("vantrel-cli: %1: %2; the recording was stopped. Its rows so far are in '%1' and '%3' was not "
                        "changed.\n")
             .arg(part, noSpace, csv)},
        {"read -o",
         {QStringLiteral("read"), port, QStringLiteral("-o"), disk + QStringLiteral("/drive.Qel")},
         QStringLiteral("vantrel-cli: Could not save '%1/drive.Qel': cannot write: %2.\n").arg(disk, noSpace)},
        {"print --pdf",
         {QStringLiteral("print"), QStringLiteral("presets"), QStringLiteral("--pdf"), disk + QStringLiteral("/presets.pdf")},
         QStringLiteral("vantrel-cli: Could not write '%1/presets.pdf': cannot write: %2.\n").arg(disk, noSpace)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(kept).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(kept));
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=64k vantrel-full '%1' && head -c 56k /dev/zero > '%1/filler' || exit 99; "
                           "\"$@\"; code=$?; cp -a '%1/.' '%2/' && exit $code")
                .arg(disk, kept);
        QProcess process;
        startCliProcess(process, c.args, {},
                        {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                         QStringLiteral("sh")});
        const CliRun run = finishCliProcess(process);
        EXPECT_EQ(run.exitCode, UsageOrFile);
        EXPECT_EQ(run.err.toStdString(), c.message.toStdString());
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Nothing but the filler and what a recording keeps: no file half written, no temporary.
        QStringList left = QDir(kept).entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("filler"));
        const bool recording = c.args.front() == QLatin1String("record");
        EXPECT_EQ(left, recording ? QStringList{QStringLiteral("run.csv.part")} : QStringList{});
        // The recording's rows are whole up to the last that fitted.
        if (recording) {
            EXPECT_GE(recordRows(fileBytes(kept + QStringLiteral("/run.csv.part"))).size(), 50u);
        }
    }
    EXPECT_TRUE(QDir(disk).isEmpty()) << "the tmpfs was the command's alone";
}

// ---------------------------------------------------------------------------------------------
// Files a command writes: refused before any work, the drive never opened

class CliOutputTest : public CliDriveTest {
protected:
    void SetUp() override
    {
        startDrive();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QDir().mkpath(programDir));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Presets.fil"),
                                programDir + QStringLiteral("/Presets.fil")));
        ASSERT_TRUE(QFile::copy(files.reference, keep));
        ASSERT_TRUE(writeBytes(csv, kRecordHeader.toUtf8() + "0.000,1.00,5.0,5.0,1.00\n"));
        ASSERT_TRUE(writeBytes(pdf, "%PDF-1.4 the listing of last week\n"));
        ASSERT_TRUE(writeBytes(notes, "Line 4: drive 2 commissioned on Monday\n"));
        ASSERT_TRUE(QFile::copy(files.reference, files.path(QStringLiteral("presets.FIL"))));
        ASSERT_TRUE(QDir().mkpath(locked));
    }
    // Every file of the test's folders, with its bytes.
    std::map<QString, QByteArray> everyFile() const
    {
        std::map<QString, QByteArray> all;
        for (const QString& folder : {files.dir.path(), programDir, locked}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                all[folder + QLatin1Char('/') + name] = fileBytes(folder + QLatin1Char('/') + name);
        }
        return all;
    }

    QString programDir = files.path(QStringLiteral("program"));
    QString keep = files.path(QStringLiteral("keep.Qel"));
    QString csv = files.path(QStringLiteral("run.csv"));
    QString pdf = files.path(QStringLiteral("listing.pdf"));
    QString notes = files.path(QStringLiteral("notes.txt"));
    QString locked = files.path(QStringLiteral("locked"));
};

TEST_F(CliOutputTest, EveryCommandThatWritesAFileRefusesWhatItMustNotReplaceBeforeItsWork)
{
    struct Writer {
        const char* name;
        std::function<QStringList(const QString& out)> args;
        QString own;     // an existing file of its kind, made read-only below
        QString anotherKind;  // what refusing the first other kind says
        QString otherKind;    // a second file of another kind
        QString anotherKindText;
        QString otherKindText;
    };
    const Writer writers[] = {
        {"read", [&](const QString& out) { return QStringList{QStringLiteral("read"), port, QStringLiteral("-o"), out}; }, keep,
         csv, pdf, QStringLiteral("it is a CSV file, not a parameter file. Choose another name."),
         QStringLiteral("it is a PDF file, not a parameter file. Choose another name.")},
        {"record",
         [&](const QString& out) {
             return QStringList{QStringLiteral("record"), port, QStringLiteral("--tags"), QStringLiteral("107"),
                                QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("-o"), out};
         },
         csv, keep, notes, QStringLiteral("it is a parameter file, not a CSV file. Choose another name."),
         QStringLiteral("it exists and is not a CSV file: its first line is not a CSV header. Choose another name.")},
        {"print",
         [&](const QString& out) { return QStringList{QStringLiteral("print"), files.reference, QStringLiteral("--pdf"), out}; },
         pdf, keep, notes, QStringLiteral("it is a parameter file, not a PDF file. Choose another name."),
         QStringLiteral("it exists and is not a PDF file. Choose another name.")},
    };
    const QString longName = files.path(QString(300, QLatin1Char('a')) + QStringLiteral(".out"));
    const QString noFolder = files.path(QStringLiteral("no-such-folder/out"));
    const std::map<QString, QByteArray> before = everyFile();
    for (const Writer& w : writers) {
        struct Case {
            QString out;
            QString reason;  // after "Could not write 'OUT': ", or its start
            bool whole = true;
        };
        const Case cases[] = {
            {w.anotherKind, w.anotherKindText},
            {w.otherKind, w.otherKindText},
            {programDir + QStringLiteral("/Presets.fil"), QStringLiteral("it is the program's Presets.fil. Choose another name.")},
            {files.path(QStringLiteral("presets.FIL")),
             QStringLiteral("Presets.fil is the name of the program's presets. Choose another name.")},
            {longName, QStringLiteral("the name is too long for the file system (304 bytes; at most "), false},
            {noFolder, QStringLiteral("the folder '%1' does not exist.").arg(QFileInfo(noFolder).path())},
            {w.own, QStringLiteral("the file is read-only.")},
            {files.path(QStringLiteral("locked")), QStringLiteral("it is a folder. Name a file in it.")},
        };
        ASSERT_EQ(::chmod(QFile::encodeName(w.own).constData(), 0444), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + " " + c.out.toStdString());
            const CliRun run = runCliInProcess(w.args(c.out), programDir);
            EXPECT_EQ(run.exitCode, UsageOrFile);
            const QString expected = QStringLiteral("vantrel-cli: Could not write '%1': %2").arg(c.out, c.reason);
            if (c.whole) {
                EXPECT_EQ(run.err, expected + QLatin1Char('\n'));
            } else {
                EXPECT_TRUE(run.err.startsWith(expected)) << run.err.toStdString();
            }
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_EQ(everyFile(), before);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(w.own).constData(), 0644), 0);

        // A folder the user may not write: as a user without rights when the tests run as root.
        SCOPED_TRACE(std::string(w.name) + " in a folder that cannot be written");
        ASSERT_EQ(::chmod(QFile::encodeName(files.dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        const QStringList runAs = ::geteuid() == 0 ? QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                                                 QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")}
                                                   : QStringList{};
        const QString inLocked = locked + QStringLiteral("/out");
        QProcess process;
        startCliProcess(process, w.args(inLocked), QDir::rootPath(), runAs);
        const CliRun run = finishCliProcess(process);
        EXPECT_EQ(run.exitCode, UsageOrFile);
        EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: Could not write '%1': the folder '%2' cannot be written: "
                                          "Permission denied.\n")
                               .arg(inLocked, locked));
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(everyFile(), before);
    }
    EXPECT_EQ(bytesFromProgram(), 0);
    sim.withModel([](DriveModel& m) { EXPECT_TRUE(m.reads().empty()); });
}

// A name that is not UTF-8 would be read with a replacement character: another name, one that
// may exist. Every command refuses it, naming the bytes, and writes nothing.
TEST_F(CliOutputTest, ANameThatIsNotUtf8IsRefusedNotWrittenUnderAnotherName)
{
    const QByteArray folder = QFile::encodeName(files.dir.path());
    const QByteArray port8 = QFile::encodeName(port);
    const QByteArray reference = QFile::encodeName(files.reference);
    struct Case {
        const char* what;
        QList<QByteArray> args;
        QByteArray named;  // the argument that is not UTF-8
    };
    const QByteArray run = folder + "/run\xFF.csv";
    const QByteArray drive = folder + "/drive\xFF.Qel";
    const QByteArray listing = folder + "/listing\xFF.pdf";
    const Case cases[] = {
        {"record", {"record", port8, "--tags", "107", "--seconds", "1", "-o", run}, run},
        {"read", {"read", port8, "-o", drive}, drive},
        {"print", {"print", reference, "--pdf", listing}, listing},
        {"show", {"show", folder + "/keep\xFF.Qel"}, folder + "/keep\xFF.Qel"},
        {"write", {"write", port8, folder + "/keep\xFF.Qel"}, folder + "/keep\xFF.Qel"},
    };
    // The files the names would become with a replacement character, each of the kind its
    // command writes or reads.
    ASSERT_TRUE(QFile::copy(csv, QFile::decodeName(folder + "/run\xEF\xBF\xBD.csv")));
    ASSERT_TRUE(QFile::copy(keep, QFile::decodeName(folder + "/drive\xEF\xBF\xBD.Qel")));
    ASSERT_TRUE(QFile::copy(pdf, QFile::decodeName(folder + "/listing\xEF\xBF\xBD.pdf")));
    ASSERT_TRUE(QFile::copy(keep, QFile::decodeName(folder + "/keep\xEF\xBF\xBD.Qel")));
    const std::map<QString, QByteArray> before = everyFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun result = runCliProcessWithBytes(c.args);
        EXPECT_EQ(result.exitCode, UsageOrFile);
        const QString shown = QString::fromUtf8(c.named).replace(QChar::ReplacementCharacter, QStringLiteral("\\xFF"));
        EXPECT_EQ(result.err, QStringLiteral("vantrel-cli: '%1' is not UTF-8 text: vantrel-cli takes file names and other "
                                             "arguments in UTF-8 only. Rename the file, or choose another name.\n")
                                  .arg(shown));
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(everyFile(), before);
    }
    EXPECT_EQ(bytesFromProgram(), 0);
}

}  // namespace
}  // namespace vantrel::test
