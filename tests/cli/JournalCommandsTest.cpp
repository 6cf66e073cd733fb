// The change journal of vantrel-cli: write run as a script runs it against the paced drive
// simulator, and the journal's entries checked against the writes the drive itself logged; a
// write killed in the middle, writers side by side, and the journals that cannot record.
#include "cli/CliFiles.h"
#include "cli/CliFixture.h"

#include "cli/CliRecording.h"
#include "journal/JournalStore.h"
#include "support/broker/MosquittoBroker.h"
#include "model/ParameterFileFormat.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <memory>
#include <numeric>

#include <unistd.h>

namespace vantrel::test {
namespace {

using cli::ExitCode::Link;
using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

QJsonArray listJournal(const QString& journal, const QStringList& more = {})
{
    const CliRun run = runCliProcess(QStringList{QStringLiteral("journal"), QStringLiteral("--journal"), journal,
                                                 QStringLiteral("--format"), QStringLiteral("json")} +
                                     more);
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

class CliJournalTest : public ::testing::Test {
protected:
    std::unique_ptr<PtyDriveSimulator> startDrive(const std::function<void(DriveModel&)>& setup = {})
    {
        auto sim = std::make_unique<PtyDriveSimulator>(shippedPresets());
        if (setup)
            sim->withModel(setup);
        QString error;
        EXPECT_TRUE(sim->start(&error)) << error.toStdString();
        return sim;
    }
    CliFiles files;
    QString journal = files.path(QStringLiteral("journal.sqlite"));
};

TEST_F(CliJournalTest, EveryValueTheDriveLoggedHasItsEntryWithTheValueBeforeAndTheDrivesAnswer)
{
    // The drive refuses Stop Mode (232): the file's value for it is refused, the rest taken.
    auto sim = startDrive([](DriveModel& m) { m.faults().refusedTags = {232}; });
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::int32_t> before = sim->values();
    const QString port = sim->devicePath();

    const CliRun write = runCliProcess({QStringLiteral("write"), port, files.different, QStringLiteral("--journal"), journal,
                                        QStringLiteral("--drive-name"), QStringLiteral("Line 4 drive 2"), QStringLiteral("--quiet")});
    EXPECT_EQ(write.exitCode, Link) << write.err.toStdString();  // the refused value
    EXPECT_TRUE(write.out.contains(QStringLiteral("refused 1 (232)"))) << write.out.toStdString();

    const std::vector<DriveWrite> drive = sim->writes();
    const QJsonArray entries = listJournal(journal);
    // The drive is asked three times for a value it refuses: one entry.
    std::vector<DriveWrite> distinct;
    for (const DriveWrite& w : drive) {
        if (distinct.empty() || distinct.back().tag != w.tag || distinct.back().value != w.value)
            distinct.push_back(w);
    }
    ASSERT_EQ(static_cast<std::size_t>(entries.size()), distinct.size());
    ASSERT_GT(distinct.size(), 250u);
    const qint64 action = entries[0].toObject()[QStringLiteral("action")].toInteger();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject e = entries[i].toObject();
        const DriveWrite& w = distinct[static_cast<std::size_t>(i)];
        SCOPED_TRACE(QStringLiteral("entry %1, tag %2").arg(i).arg(w.tag).toStdString());
        EXPECT_EQ(e[QStringLiteral("tag")].toInt(), w.tag);
        EXPECT_EQ(e[QStringLiteral("raw_sent")].toInt(), w.value);
        EXPECT_EQ(e[QStringLiteral("raw_before")].toInt(), before[static_cast<std::size_t>(w.tag)]);
        EXPECT_EQ(e[QStringLiteral("result")].toString(), w.tag == 232 ? QStringLiteral("refused") : QStringLiteral("confirmed"));
        EXPECT_EQ(e[QStringLiteral("action")].toInteger(), action) << "one write, one action";
        EXPECT_EQ(e[QStringLiteral("source")].toString(), QStringLiteral("vantrel-cli write"));
        EXPECT_EQ(e[QStringLiteral("port")].toString(), port);
        EXPECT_EQ(e[QStringLiteral("drive_name")].toString(), QStringLiteral("Line 4 drive 2"));
    }
    // The columns, in the order the listing promises.
    const CliRun csv = runCliProcess({QStringLiteral("journal"), QStringLiteral("--journal"), journal, QStringLiteral("--tags"),
                                      QStringLiteral("100"), QStringLiteral("--format"), QStringLiteral("csv")});
    const QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << csv.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("id,action,time,port,drive_name,model,user,host,source,tag,name,raw_before,before,"
                                       "raw_sent,sent,result"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",100,Negative Current Limit,-15000,-150.00 %,-10000,-100.00 %,confirmed")))
        << lines[1].toStdString();

    // --tags: one more action of its own, named so; a tag the drive holds already is not sent.
    const qsizetype listed = entries.size();
    const CliRun tags = runCliProcess({QStringLiteral("write"), port, files.reference, QStringLiteral("--tags"),
                                       QStringLiteral("100,101"), QStringLiteral("--journal"), journal, QStringLiteral("--quiet")});
    EXPECT_EQ(tags.exitCode, Success) << tags.err.toStdString();
    const QJsonArray after = listJournal(journal, {QStringLiteral("--source"), QStringLiteral("--tags")});
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].toObject()[QStringLiteral("tag")].toInt(), 100);
    EXPECT_EQ(after[0].toObject()[QStringLiteral("raw_before")].toInt(), -10000);
    EXPECT_EQ(after[0].toObject()[QStringLiteral("raw_sent")].toInt(), -15000);
    EXPECT_EQ(listJournal(journal).size(), listed + 1);
}

// kill -9 in the middle of a whole-file write: every value the drive received has its entry,
// and what has no answer on record is "sent, result unknown", never missing.
TEST_F(CliJournalTest, AWriteKilledMidwayLeavesAnEntryForEveryValueTheDriveReceived)
{
    auto sim = startDrive();
    ASSERT_FALSE(HasFatalFailure());
    QProcess process;
    startCliProcess(process, {QStringLiteral("write"), sim->devicePath(), files.different, QStringLiteral("--journal"),
                              journal, QStringLiteral("--quiet")});
    ASSERT_TRUE(process.waitForStarted());
    for (int i = 0; i < 3000 && sim->writes().size() < 120; ++i)
        QThread::msleep(5);
    ASSERT_GE(sim->writes().size(), 120u);
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished();
    // A write on the line when the process died is still taken by the drive.
    QThread::msleep(100);
    // A write whose answer came too late for the link (a busy machine) went out again and the
    // drive took it twice: one value, one entry, as the journal keeps a retry's entry.
    std::vector<DriveWrite> drive;
    for (const DriveWrite& w : sim->writes()) {
        if (drive.empty() || drive.back().tag != w.tag || drive.back().value != w.value)
            drive.push_back(w);
    }

    const QJsonArray entries = listJournal(journal);
    ASSERT_GE(static_cast<std::size_t>(entries.size()), drive.size());
    ASSERT_LE(static_cast<std::size_t>(entries.size()), drive.size() + 1) << "one entry may be made ahead of its request";
    for (std::size_t i = 0; i < drive.size(); ++i) {
        const QJsonObject e = entries[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(e[QStringLiteral("tag")].toInt(), drive[i].tag) << i;
        EXPECT_EQ(e[QStringLiteral("raw_sent")].toInt(), drive[i].value) << i;
    }
    // Confirmed ones first; after the first without an answer on record, none is confirmed.
    int unknown = 0;
    for (const QJsonValue& v : entries) {
        const QString result = v.toObject()[QStringLiteral("result")].toString();
        if (result == QStringLiteral("unconfirmed"))
            ++unknown;
        else
            EXPECT_EQ(unknown, 0) << "a confirmed entry after an unknown one";
    }
    EXPECT_GE(unknown, 0);
    // The last one answered may not be on record yet, the one on the line, and the next.
    EXPECT_LE(unknown, 3);
    EXPECT_EQ(entries.last().toObject()[QStringLiteral("result")].toString(), QStringLiteral("unconfirmed"));
}

// Four writes at once on one journal, beside another program adding entries of its own the
// whole time: no entry is lost, each write's entries one action.
TEST_F(CliJournalTest, WritersSideBySideLoseNoEntry)
{
    std::vector<std::unique_ptr<PtyDriveSimulator>> sims;
    for (int i = 0; i < 4; ++i) {
        sims.push_back(startDrive());
        ASSERT_FALSE(HasFatalFailure());
    }
    {
        auto store = journal::JournalStore::open(journal, nullptr);
        ASSERT_TRUE(store);
    }
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const auto& sim : sims) {
        writers.push_back(std::make_unique<QProcess>());
        startCliProcess(*writers.back(), {QStringLiteral("write"), sim->devicePath(), files.different,
                                          QStringLiteral("--journal"), journal, QStringLiteral("--quiet")});
    }
    // The program: its own entries, one after the other, while the writes run.
    auto store = journal::JournalStore::open(journal, nullptr);
    ASSERT_TRUE(store);
    int own = 0;
    const qint64 action = store->newAction(QStringLiteral("Value Editor"), 1);
    auto running = [&] {
        return std::any_of(writers.begin(), writers.end(), [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    while (running()) {
        journal::JournalEntry e;
        e.action = action;
        e.source = QStringLiteral("Value Editor");
        e.tag = own % 400;
        e.rawSent = own;
        ASSERT_GT(store->addEntry(e), 0) << store->lastError().toStdString();
        ++own;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    for (auto& p : writers) {
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), Success) << p->readAllStandardError().toStdString();
    }
    const QJsonArray entries = listJournal(journal);
    std::map<QString, std::vector<std::pair<int, std::int32_t>>> byPort;  // tag and value sent
    std::map<QString, std::set<qint64>> actions;
    int program = 0;
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        if (e[QStringLiteral("source")].toString() == QStringLiteral("Value Editor")) {
            ++program;
            continue;
        }
        byPort[e[QStringLiteral("port")].toString()].emplace_back(e[QStringLiteral("tag")].toInt(),
                                                                  e[QStringLiteral("raw_sent")].toInt());
        actions[e[QStringLiteral("port")].toString()].insert(e[QStringLiteral("action")].toInteger());
        EXPECT_EQ(e[QStringLiteral("result")].toString(), QStringLiteral("confirmed"));
    }
    EXPECT_EQ(program, own);
    ASSERT_EQ(byPort.size(), 4u);
    for (const auto& sim : sims) {
        // A request the link sent again (its reply lost or late) is one value written once: one
        // entry. Every value the drive took is on record, in the drive's order.
        std::vector<std::pair<int, std::int32_t>> drive;
        for (const DriveWrite& w : sim->writes()) {
            EXPECT_TRUE(w.accepted) << w.tag;
            if (drive.empty() || drive.back() != std::pair{w.tag, w.value})
                drive.emplace_back(w.tag, w.value);
        }
        EXPECT_EQ(byPort[sim->devicePath()], drive) << sim->devicePath().toStdString();
        EXPECT_EQ(actions[sim->devicePath()].size(), 1u);
    }
}

// A journal that cannot record: exit 2 and no value sent without its entry. The read-only and
// the full file systems are tmpfs mounts in a mount namespace of the command's own (root only).
TEST_F(CliJournalTest, AJournalThatCannotRecordStopsTheWriteWithExitTwo)
{
    // Newer schema: refused before the drive is opened.
    {
        auto sim = startDrive();
        ASSERT_FALSE(HasFatalFailure());
        {
            auto store = journal::JournalStore::open(journal, nullptr);
            ASSERT_TRUE(store);
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(journal).constData(), &db);
        sqlite3_exec(db, "PRAGMA user_version=9", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const CliRun run = runCliProcess({QStringLiteral("write"), sim->devicePath(), files.different,
                                          QStringLiteral("--journal"), journal, QStringLiteral("--quiet")});
        EXPECT_EQ(run.exitCode, UsageOrFile);
        EXPECT_TRUE(run.err.contains(QStringLiteral("newer version of Vantrel"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--no-journal"))) << run.err.toStdString();
        EXPECT_TRUE(sim->writes().empty());
        EXPECT_TRUE(sim->log().empty()) << "the drive was not even opened";

        // --no-journal writes without it and leaves it as it was.
        const CliRun without = runCliProcess({QStringLiteral("write"), sim->devicePath(), files.different,
                                              QStringLiteral("--journal"), journal, QStringLiteral("--no-journal"),
                                              QStringLiteral("--quiet")});
        EXPECT_EQ(without.exitCode, Success) << without.err.toStdString();
        EXPECT_FALSE(sim->writes().empty());
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs of the test's own needs root";
    const QString disk = files.path(QStringLiteral("disk"));
    const QString kept = files.path(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(disk));
    struct Case {
        const char* what;
        const char* mount;  // after mounting disk: a shell line
        const char* says;
        bool sendsSome;     // the write starts, then stops when the disk is full
    };
    const Case cases[] = {
        {"read-only", "mount -o remount,ro '%1'", "read-only", false},
        // Room for the new journal and a few dozen entries, not for the whole file.
        {"full", "head -c 100k /dev/zero > '%1/filler'", "the disk is full", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sim = startDrive();
        ASSERT_FALSE(HasFatalFailure());
        QDir(kept).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(kept));
        const QString script = QStringLiteral("mount -t tmpfs -o size=256k vantrel-journal '%1' && %3 || exit 99; "
                                              "\"$@\"; code=$?; cp -a '%1/.' '%2/'; exit $code")
                                   .arg(disk, kept, QString::fromLatin1(c.mount).arg(disk));
        QProcess process;
        startCliProcess(process,
                        {QStringLiteral("write"), sim->devicePath(), files.different, QStringLiteral("--journal"),
                         disk + QStringLiteral("/journal.sqlite"), QStringLiteral("--quiet")},
                        {}, {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                             QStringLiteral("sh")});
        const CliRun run = finishCliProcess(process);
        EXPECT_EQ(run.exitCode, UsageOrFile) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(disk + QStringLiteral("/journal.sqlite"))) << run.err.toStdString();
        const std::vector<DriveWrite> drive = sim->writes();
        if (!c.sendsSome) {
            EXPECT_TRUE(drive.empty());
            continue;
        }
        ASSERT_FALSE(drive.empty());
        EXPECT_LT(drive.size(), 250u);
        // What the journal holds, copied out of the namespace: an entry for each value sent.
        const QJsonArray entries = listJournal(kept + QStringLiteral("/journal.sqlite"));
        ASSERT_GE(static_cast<std::size_t>(entries.size()), drive.size());
        for (std::size_t i = 0; i < drive.size(); ++i)
            EXPECT_EQ(entries[static_cast<qsizetype>(i)].toObject()[QStringLiteral("tag")].toInt(), drive[i].tag) << i;
    }
}

// A whole-file write taken back leaves the drive holding what it held before (its own read-all
// says so), but for a tag another action changed since, which is named and left alone; the
// take-back is an action of its own naming what it took back.
TEST_F(CliJournalTest, ATakeBackOnlineLeavesTheDriveAsItWasButForWhatWasChangedLater)
{
    auto sim = startDrive();
    ASSERT_FALSE(HasFatalFailure());
    const QString port = sim->devicePath();
    const std::vector<std::int32_t> before = sim->values();
    auto write = [&](const QStringList& extra) {
        const CliRun run = runCliProcess(QStringList{QStringLiteral("write"), port} + extra +
                                         QStringList{QStringLiteral("--journal"), journal, QStringLiteral("--quiet")});
        EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    };
    write({files.different});
    const qint64 action = listJournal(journal).first().toObject()[QStringLiteral("action")].toInteger();
    // Someone sets the Negative Current Limit (100) again afterwards.
    const QString later = files.path(QStringLiteral("later.Qel"));
    std::vector<ParamRecord> rows = shippedPresets();
    rows[100].Value = -5000;
    CliFiles::write(later, rows, QStringLiteral("later"));
    write({later, QStringLiteral("--tags"), QStringLiteral("100")});
    ASSERT_NE(sim->values(), before);

    // The plan alone: nothing sent.
    const std::size_t writes = sim->writes().size();
    const CliRun dry = runCliProcess({QStringLiteral("journal"), QStringLiteral("take-back"), QString::number(action), port,
                                      QStringLiteral("--journal"), journal, QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, Success) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("  232 Stop Mode: back to"))) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("  100 Negative Current Limit: left as it is: changed again later by "
                                                "vantrel-cli write --tags")))
        << dry.out.toStdString();
    EXPECT_EQ(sim->writes().size(), writes);

    const CliRun back = runCliProcess({QStringLiteral("journal"), QStringLiteral("take-back"), QString::number(action), port,
                                       QStringLiteral("--journal"), journal, QStringLiteral("--quiet")});
    EXPECT_EQ(back.exitCode, Success) << back.err.toStdString() << back.out.toStdString();
    // The drive's own read-all: every tag as before but 100, which keeps the later change.
    const QString read = files.path(QStringLiteral("after.Qel"));
    const CliRun readAll = runCliProcess({QStringLiteral("read"), port, QStringLiteral("-o"), read});
    ASSERT_EQ(readAll.exitCode, Success) << readAll.err.toStdString();
    const ParameterFileRead file = readParameterFile(read);
    ASSERT_TRUE(file.ok());
    for (std::size_t tag = 0; tag < before.size(); ++tag) {
        const ParamRecord& r = file.Content->Settings[tag];
        if (tag == 100) {
            EXPECT_EQ(r.Value, -5000);
        } else if (!(r.Attributes & AttrReadOnly) && (tag < 256 || tag > 262)) {
            EXPECT_EQ(r.Value, before[tag]) << "tag " << tag;
        }
    }
    const QJsonArray taken = listJournal(journal, {QStringLiteral("--source"), QStringLiteral("take-back")});
    ASSERT_FALSE(taken.isEmpty());
    for (const QJsonValue& v : taken)
        EXPECT_EQ(v.toObject()[QStringLiteral("result")].toString(), QStringLiteral("confirmed"));

    // A drive of another model: nothing sent, the models named.
    auto other = startDrive([](DriveModel& m) { m.setValue(411, 3); });
    ASSERT_FALSE(HasFatalFailure());
    const CliRun wrong = runCliProcess({QStringLiteral("journal"), QStringLiteral("take-back"), QString::number(action),
                                        other->devicePath(), QStringLiteral("--journal"), journal, QStringLiteral("--quiet")});
    EXPECT_EQ(wrong.exitCode, UsageOrFile) << wrong.out.toStdString();
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("the changes were made to a"))) << wrong.err.toStdString();
    EXPECT_TRUE(other->writes().empty());
}

// The follower publishes every entry to a real mosquitto, in order, across a stop and start of
// the broker and a restart of its own, from the place it keeps in the journal.
TEST_F(CliJournalTest, TheFollowerPublishesEveryEntryAcrossABrokerRestartAndItsOwn)
{
    auto store = journal::JournalStore::open(journal, nullptr);
    ASSERT_TRUE(store);
    const qint64 action = store->newAction(QStringLiteral("Compare: Apply"), 1);
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            journal::JournalEntry e;
            e.action = action;
            e.timeMs = QDateTime::currentMSecsSinceEpoch() - 10'000;
            e.drive.port = QStringLiteral("/dev/ttyUSB0");
            e.source = QStringLiteral("Compare: Apply");
            e.tag = 100 + i % 50;
            e.rawSent = i;
            e.result = journal::JournalResult::Confirmed;
            ASSERT_GT(store->addEntry(e), 0);
        }
    };
    add(40);
    MosquittoBroker broker(files.path(QStringLiteral("broker")));
    QString error;
    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    const QString prefix = QStringLiteral("plant/line4/pc1");
    const QString topic = prefix + QStringLiteral("/journal");
    MqttSubscriber reader;
    ASSERT_TRUE(reader.start({QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
                              QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("-i"),
                              QStringLiteral("reader"), QStringLiteral("-t"), topic}));
    ASSERT_TRUE(broker.waitForLog(QStringLiteral("Sending SUBACK to reader")));
    // The ids that reached the reader, in order, QoS 1's repeats left out; false on one out of order.
    auto ids = [&](const QStringList& lines, bool* inOrder = nullptr) {
        std::vector<qint64> seen;
        for (const QString& line : lines) {
            if (!line.startsWith(topic + QLatin1Char(' ')))
                continue;
            const qint64 id = QJsonDocument::fromJson(line.mid(topic.size() + 1).toUtf8()).object()[QStringLiteral("id")].toInteger();
            if (!seen.empty() && id <= seen.back()) {
                if (inOrder && std::find(seen.begin(), seen.end(), id) == seen.end())
                    *inOrder = false;
                continue;
            }
            seen.push_back(id);
        }
        return seen;
    };
    const QStringList follow = {QStringLiteral("journal"), QStringLiteral("--follow"), QStringLiteral("--journal"), journal,
                                QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.port()).arg(prefix)};
    QProcess follower;
    startCliProcess(follower, follow);
    ASSERT_TRUE(reader.waitFor([&](const QStringList& l) { return ids(l).size() >= 40; }, 60'000))
        << follower.readAllStandardError().toStdString();

    // The broker goes; entries are written meanwhile; it comes back.
    broker.stop();
    add(30);
    QThread::msleep(1500);
    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    ASSERT_TRUE(reader.waitFor([&](const QStringList& l) { return ids(l).size() >= 70; }, 60'000))
        << follower.readAllStandardError().toStdString();
    const CliRun first = interruptCliProcess(follower);
    EXPECT_EQ(first.exitCode, Success) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("entries wait in the journal until the broker is back"))) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("the broker is back"))) << first.err.toStdString();

    // Started again, it goes on from its place: only the new entries follow.
    add(5);
    const qsizetype linesBefore = reader.lines().size();
    QProcess again;
    startCliProcess(again, follow);
    ASSERT_TRUE(reader.waitFor([&](const QStringList& l) { return ids(l).size() >= 75; }, 60'000));
    const CliRun second = interruptCliProcess(again);
    EXPECT_EQ(second.exitCode, Success) << second.err.toStdString();

    bool inOrder = true;
    const std::vector<qint64> seen = ids(reader.lines(), &inOrder);
    EXPECT_TRUE(inOrder);
    std::vector<qint64> expected(75);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(seen, expected);
    int afterRestart = 0;
    for (qsizetype i = linesBefore; i < reader.lines().size(); ++i)
        afterRestart += reader.lines()[i].startsWith(topic + QLatin1Char(' '));
    EXPECT_EQ(afterRestart, 5) << "nothing old again";
    EXPECT_EQ(store->place(QStringLiteral("mqtt://127.0.0.1:%1/%2 %3").arg(broker.port()).arg(prefix,
                                                                                                QSysInfo::machineHostName() + QStringLiteral(":journal"))),
              75);
}

TEST_F(CliJournalTest, ListingOptionsThatDoNotParseAreUsageErrors)
{
    {
        auto store = journal::JournalStore::open(journal, nullptr);
        ASSERT_TRUE(store);
    }
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {{QStringLiteral("--since"), QStringLiteral("yesterday")}, "--since yesterday is not a time"},
        {{QStringLiteral("--until"), QStringLiteral("2026-13-40")}, "--until 2026-13-40 is not a time"},
        {{QStringLiteral("--tags"), QStringLiteral("5-")}, ""},
        {{QStringLiteral("--format"), QStringLiteral("xml")}, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = runCliProcess(QStringList{QStringLiteral("journal"), QStringLiteral("--journal"), journal} + c.args);
        EXPECT_EQ(run.exitCode, UsageOrFile) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.says))) << run.err.toStdString();
    }
    const CliRun missing = runCliProcess({QStringLiteral("journal"), QStringLiteral("--journal"), files.path(QStringLiteral("none.sqlite"))});
    EXPECT_EQ(missing.exitCode, UsageOrFile);
    EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("none.sqlite")))) << "a listing makes no journal";
}

// The listing, take-back and the follower meet a journal file that is not there, or is no
// journal, alike: a missing one is refused by the listing and take-back and started by the
// follower; one that is no journal is kept aside, said on standard error, and a new one started.
TEST_F(CliJournalTest, EachJournalCommandMeetsAMissingOrForeignJournalAsTheOthersDo)
{
    // The follower gets as far as its broker, which takes no connection.
    const QString broker = QStringLiteral("mqtt://127.0.0.1:%1/plant").arg(freeLocalPort());
    struct Case {
        const char* what;
        QStringList args;  // after journal --journal FILE
        int missingExit;
        bool startsMissing;
        int foreignExit;
    };
    const Case cases[] = {
        {"listing", {}, UsageOrFile, false, Success},
        {"take-back", {QStringLiteral("take-back"), QStringLiteral("1"), QStringLiteral("/dev/null")}, UsageOrFile, false,
         UsageOrFile},
        {"follow", {QStringLiteral("--follow"), QStringLiteral("--mqtt"), broker}, Link, true, Link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = files.path(QStringLiteral("%1.sqlite").arg(QString::fromLatin1(c.what)));
        const QStringList args = QStringList{QStringLiteral("journal"), QStringLiteral("--journal"), file} + c.args;

        const CliRun missing = runCliProcess(args);
        EXPECT_EQ(missing.exitCode, c.missingExit) << missing.err.toStdString();
        EXPECT_EQ(QFile::exists(file), c.startsMissing);
        if (!c.startsMissing) {
            EXPECT_EQ(missing.err, QStringLiteral("vantrel-cli: The change journal %1 does not exist: nothing has been written "
                                                  "with it.\n")
                                       .arg(file));
        }

        QFile::remove(file);
        {
            QFile text(file);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("line4 drive2 settings\n");
        }
        const CliRun foreign = runCliProcess(args);
        EXPECT_EQ(foreign.exitCode, c.foreignExit) << foreign.err.toStdString();
        EXPECT_TRUE(foreign.err.startsWith(QStringLiteral("vantrel-cli: The change journal %1 is not a journal (not an SQLite "
                                                          "database): it was kept as %1.damaged-")
                                               .arg(file)))
            << foreign.err.toStdString();
        auto started = journal::JournalStore::open(file, nullptr);
        ASSERT_TRUE(started) << "a new journal in its place";
        EXPECT_TRUE(started->entries({}).empty());
    }
}

}  // namespace
}  // namespace vantrel::test
