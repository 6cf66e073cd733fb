// record PORT --tags LIST [--seconds N] [-o FILE.csv] [--mqtt URL] [--sparkplug URL]: the tags
// read round after round at the line's pace into a CSV file (or standard output) and to MQTT
// brokers (plain JSON, Sparkplug B), until the time is up, Ctrl+C (or SIGTERM, SIGHUP) or the
// link is lost.
#include "cli/Arguments.h"
#include "cli/BrokerOptions.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/DriveSession.h"
#include "cli/Interrupt.h"
#include "cli/OutputTarget.h"
#include "cli/PartFile.h"
#include "cli/Progress.h"

#include "publish/BrokerPublication.h"
#include "record/RecordCsv.h"
#include "record/Recorder.h"

#include "model/ParamRecord.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

#include <unistd.h>

namespace vantrel::cli {

const char* const kRecordHelp =
    "Reads the tags of LIST from the drive on PORT round after round, as fast as the drive\n"
    "answers (one read request a tag, the next sent when the last reply is in), and writes one\n"
    "CSV row per round. The handshake of going online comes first, with the program's protocol,\n"
    "retries, error counters and messages.\n"
    "\n"
    "The CSV: a header line \"time_s\" then one column per tag, named \"TAG NAME\"; each row the\n"
    "round's time in seconds from the start of the recording with millisecond resolution, then\n"
    "each value as the value editor enters it (decimal places applied, no unit, a list's choice\n"
    "as its number). A round in which a read failed is not written: a row with its time and\n"
    "empty values marks the gap.\n"
    "\n"
    "Options:\n"
    "  --tags LIST         the tags to record, in this order: tags and ranges, e.g.\n"
    "                      101,230-233,305 (required). Tags the drive lacks are named and\n"
    "                      nothing is recorded.\n"
    "  --seconds N         stop after N seconds (decimals allowed); without it the recording\n"
    "                      runs until Ctrl+C\n"
    "  -o, --output FILE   the CSV file; standard output without it\n"
    "  --quiet             no progress on standard error\n"
    "\n"
    "Publishing to an MQTT broker (QoS 1); with --mqtt the rows go to -o's file only:\n"
    "  --mqtt URL          mqtt://HOST[:PORT]/PREFIX, or mqtts://HOST[:PORT]/PREFIX for TLS\n"
    "                      (ports 1883 and 8883 by default). Topics under PREFIX:\n"
    "                        rounds   one JSON message a round: {\"time\":\"2026-12-14T23:58:21.123Z\",\n"
    "                                 \"time_s\":12.345,\"values\":{\"101\":12.34,...}}, the clock time\n"
    "                                 (UTC), the time as in the CSV and each value as the CSV\n"
    "                                 writes it; a gap has \"values\":{}\n"
    "                        meta     the tags' names and units (retained, on each\n"
    "                                 connection)\n"
    "                        tag/TAG  the tag's latest value (retained)\n"
    "                        status   online while recording, offline at the end and as the\n"
    "                                 client's last will (retained)\n"
    "  --mqtt-client-id ID the client id; HOSTNAME:PORT without it\n"
    "  --mqtt-user NAME    log in as NAME, with the password from --mqtt-password-file FILE\n"
    "                      or else from the variable VANTREL_MQTT_PASSWORD, or else, in a\n"
    "                      service, from systemd's credential mqtt-password\n"
    "  --mqtt-ca FILE      the CA that signed the broker's certificate (mqtts); without it\n"
    "                      the system's CAs. The certificate and its name are always checked.\n"
    "  --mqtt-queue N      while the broker is away, keep at most N rounds (64 MB without it);\n"
    "                      when full, the oldest are dropped and named\n"
    "The broker is reached before the drive is opened: a broker that cannot be reached or\n"
    "refuses the login ends the command (exit 3). Recording never waits for the broker; at\n"
    "the end the command waits up to 10 s for the rounds still queued and names what was left\n"
    "unsent.\n"
    "\n"
    "While recording, the rows go to FILE.part beside FILE, each row to the system as it is\n"
    "written and the file synced to the disk every 5 seconds: a crash or kill -9 leaves every\n"
    "row written there (a power cut: all but the last seconds'). When the recording ends,\n"
    "FILE.part replaces FILE in one step; until then an existing FILE is kept as it was. When\n"
    "FILE cannot be replaced, it is kept and the rows stay in FILE.part, and the message says\n"
    "so. An existing FILE.part, left by a recording that did not finish, is never replaced.\n"
    "\n"
    "Refused before the drive is opened, naming the file: Presets.fil, an existing FILE that\n"
    "is not a CSV file (a parameter file, or any file whose first line is not a CSV header),\n"
    "a read-only FILE, a folder that does not exist or cannot be written, and a name too long\n"
    "for the file system.\n"
    "\n"
    "Ctrl+C, SIGTERM (kill, a timeout, systemctl stop) and SIGHUP (the terminal or SSH session\n"
    "closed) end the recording: the rows so far, each whole, become FILE. When the drive stops\n"
    "answering, the link goes offline with the program's message and the rows so far are kept\n"
    "likewise.\n"
    "\n"
    "Exit codes: 0 success (also after Ctrl+C, SIGTERM or SIGHUP); 2 usage error, tags the\n"
    "drive lacks, or an output or password file that cannot be read or written; 3 link error:\n"
    "the port cannot open, the drive does not answer, or the link was lost during the\n"
    "recording; or the broker cannot be reached or refuses the login at the start.\n";

namespace {

const QString kTagsOption = QStringLiteral("tags");
const QString kSecondsOption = QStringLiteral("seconds");
const QString kOutputOption = QStringLiteral("output");

// A QTimer's longest interval, in whole seconds.
constexpr double kLongestSeconds = 2'000'000;

std::optional<double> secondsOf(const QString& text)
{
    bool ok = false;
    const double seconds = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestSeconds)
        return std::nullopt;
    return seconds;
}

// The CSV of the recording: -o's file, written as it goes to FILE.part and renamed over FILE
// at the end, or standard output, each row sent on at once.
class RecordOutput {
public:
    explicit RecordOutput(const QString& path) : path_(path)
    {
        if (path_.isEmpty()) {
            stdout_.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
            device_ = &stdout_;
        } else {
            part_.emplace(outputFileOf(path_));
        }
    }

    // Creates FILE.part (stdout is open already); false after the message naming the file.
    bool open(CliContext& cx)
    {
        if (!part_)
            return true;
        QString error;
        if (!part_->create(&error)) {
            printError(cx, error);
            return false;
        }
        device_ = &part_->device();
        return true;
    }

    bool toStandardOutput() const { return path_.isEmpty(); }
    QIODevice& device() { return *device_; }
    // The file for messages.
    QString name() const { return path_.isEmpty() ? QStringLiteral("standard output") : path_; }
    // Where the rows are while the recording runs, and after a failure to finish.
    QString rowsName() const { return part_ ? part_->partPath() : name(); }

    // A row the file took whole; a write refused half way is cut back to it.
    void rowDone() { wholeSize_ = device_->pos(); }
    void dropTornRow()
    {
        if (part_)
            part_->truncate(wholeSize_);
    }
    // Nothing was recorded: FILE.part goes, FILE stays as it was.
    void discard()
    {
        if (part_)
            part_->discard();
    }

    // The rows written so far become FILE; false after the message (FILE.part then stays).
    bool commit(CliContext& cx)
    {
        QString error;
        if (part_ ? part_->commit(&error) : stdout_.flush())
            return true;
        printError(cx, part_ ? error : QStringLiteral("standard output: %1").arg(stdout_.errorString()));
        return false;
    }

private:
    QString path_;
    QFile stdout_;
    std::optional<PartFile> part_;
    QIODevice* device_ = nullptr;
    qint64 wholeSize_ = 0;
};

// Where the rounds go: the CSV and the broker, and the end of the recording when a row cannot be
// written.
class RecordSink : public record::RoundSink {
public:
    RecordSink(record::RecordCsv* csv, RecordOutput* output, std::function<void()> onWriteFailed)
        : csv_(csv), output_(output), onWriteFailed_(std::move(onWriteFailed))
    {
    }
    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override
    {
        if (closed)
            return;
        if (csv_)
            csv_->round(timeMs, values);
        for (record::RoundSink* p : publish)
            p->round(timeMs, values);
        ++rounds;
        check();
    }
    void gap(std::int64_t timeMs) override
    {
        if (closed)
            return;
        if (csv_)
            csv_->gap(timeMs);
        for (record::RoundSink* p : publish)
            p->gap(timeMs);
        check();
    }

    bool closed = false;  // the recording has ended: what still comes is not written
    std::uint64_t rounds = 0;
    std::vector<record::RoundSink*> publish;  // the brokers' publishers, with --mqtt and --sparkplug

private:
    void check()
    {
        if (csv_ && csv_->failed())
            onWriteFailed_();
        else if (output_)
            output_->rowDone();
    }

    record::RecordCsv* csv_;
    RecordOutput* output_;
    std::function<void()> onWriteFailed_;
};

}  // namespace

int runRecord(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("record"));
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(kTagsOption, QStringLiteral("the tags to record"), QStringLiteral("LIST")));
    parser.addOption(QCommandLineOption(kSecondsOption, QStringLiteral("how long"), QStringLiteral("N")));
    parser.addOption(QCommandLineOption({QStringLiteral("o"), kOutputOption}, QStringLiteral("the CSV file"),
                                        QStringLiteral("FILE")));
    addBrokerOptions(parser);
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const QString portText = parser.positionalArguments().at(0);
    QString error;
    if (!DriveSession::portOf(portText, &error)) {
        printError(cx, error);
        return ExitCode::Link;
    }
    if (!parser.isSet(kTagsOption)) {
        usageError(cx, self, QStringLiteral("record: --tags LIST is required"));
        return ExitCode::UsageOrFile;
    }
    const TagListParse list = parseTagList(parser.value(kTagsOption));
    if (!list.ok()) {
        usageError(cx, self, list.error);
        return ExitCode::UsageOrFile;
    }
    std::optional<double> seconds;
    if (parser.isSet(kSecondsOption)) {
        seconds = secondsOf(parser.value(kSecondsOption));
        if (!seconds) {
            usageError(cx, self,
                       QStringLiteral("--seconds needs a number of seconds above 0 and up to %1, not '%2'")
                           .arg(kLongestSeconds, 0, 'f', 0)
                           .arg(parser.value(kSecondsOption)));
            return ExitCode::UsageOrFile;
        }
    }
    if (parser.isSet(kOutputOption) && parser.value(kOutputOption).isEmpty()) {
        usageError(cx, self, QStringLiteral("record: -o needs a file name"));
        return ExitCode::UsageOrFile;
    }
    const BrokerOptionsParse brokerOptions = brokerTargetOf(parser, DriveSession::portOf(portText)->devicePath());
    if (!brokerOptions.ok()) {
        usageError(cx, self, brokerOptions.error);
        return ExitCode::UsageOrFile;
    }
    for (const QString& warning : brokerOptions.warnings)
        printError(cx, warning);
    // With a broker, the rows go to standard output no longer: a service's log would take them.
    const bool csvWanted = !brokerOptions.any() || parser.isSet(kOutputOption);

    // The output is checked first: a file that cannot be written costs no drive traffic and no
    // recording.
    const QString outPath = parser.value(kOutputOption);
    if (csvWanted && !outPath.isEmpty() && refuseOutput(outPath, OutputKind::Csv, kPartFileNameExtra, cx))
        return ExitCode::UsageOrFile;
    // Then the broker: one that cannot be reached or refuses the login costs no drive traffic
    // either.
    std::vector<std::unique_ptr<publish::BrokerPublication>> brokers;
    const auto noticeOf = [&cx](const QString& url) {
        return [&cx, url](const QString& notice) { printError(cx, url + QStringLiteral(": ") + notice); };
    };
    if (brokerOptions.target)
        brokers.push_back(std::make_unique<publish::BrokerPublication>(*brokerOptions.target, noticeOf(brokerOptions.target->url)));
    if (brokerOptions.sparkplug) {
        brokers.push_back(
            std::make_unique<publish::BrokerPublication>(*brokerOptions.sparkplug, noticeOf(brokerOptions.sparkplug->broker.url)));
    }
    for (auto& broker : brokers) {
        const QString url = broker->target().url;
        QString reason;
        bool usage = false;
        if (!broker->connect(&reason, &usage)) {
            printError(cx, QStringLiteral("%1: %2; nothing was recorded").arg(url, reason));
            return usage ? ExitCode::UsageOrFile : ExitCode::Link;
        }
    }

    QEventLoop loop;
    std::optional<int> ended;  // the exit code once the recording has ended
    auto end = [&](int code) {
        if (ended)
            return;
        ended = code;
        loop.quit();
    };
    InterruptWatch interrupt([&] { end(ExitCode::Success); });
    // FILE.part is made after the watch, so that no signal can end the program between the two
    // and leave an empty one.
    std::optional<RecordOutput> output;
    if (csvWanted) {
        output.emplace(outPath);
        if (!output->open(cx))
            return ExitCode::UsageOrFile;
    }
    // Until the recording starts, FILE.part holds nothing of the user's.
    bool started = false;
    const auto notStarted = [&](int code) {
        if (!started && output)
            output->discard();
        return code;
    };

    bool recording = false;
    DriveSession drive(cx);
    drive.setInterruptWatch(&interrupt);
    OnlineHooks hooks;
    hooks.comStatusChanged = [&](bool online) {
        if (!online && recording)
            end(ExitCode::Link);
    };
    drive.setHooks(std::move(hooks));
    if (const int code = drive.open(portText); code != ExitCode::Success)
        return notStarted(code);
    std::vector<int> lacking;
    for (int tag : list.tags) {
        if (tag > drive.state().ParamsUB)
            lacking.push_back(tag);
    }
    if (!lacking.empty()) {
        printError(cx, QStringLiteral("%1: the drive has no %2 (its highest tag is %3); nothing was recorded")
                           .arg(drive.portText(), tagsNamed(lacking))
                           .arg(drive.state().ParamsUB));
        return notStarted(ExitCode::UsageOrFile);
    }

    // The program polls the drive state for its status bar and its checks before writes; a
    // recording shows and writes nothing, so the line between the scan's passes is all the
    // recorder's (a polled tag costs each pass its quiet wait). Recorded, the state is read as
    // any other tag.
    drive.model().lowerReadFlag(TagDriveState);

    std::optional<record::RecordCsv> csv;
    if (output)
        csv.emplace(output->device(), record::recordColumns(drive.model(), list.tags), output->toStandardOutput());
    RecordSink sink(csv ? &*csv : nullptr, output ? &*output : nullptr, [&] { end(ExitCode::UsageOrFile); });
    QElapsedTimer clock;
    clock.start();
    record::Recorder recorder(drive.link(), list.tags, [&clock] { return clock.elapsed(); }, sink);

    // A bar of the seconds when the recording has an end.
    const int totalSeconds = seconds ? static_cast<int>(std::ceil(*seconds)) : 0;
    std::optional<Progress> bar;
    if (seconds)
        bar.emplace(cx, QStringLiteral("Recording ") + drive.portText(), totalSeconds);
    QTimer barTimer;
    QTimer stopTimer;
    stopTimer.setSingleShot(true);
    stopTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stopTimer, &QTimer::timeout, [&] { end(ExitCode::Success); });

    if (!drive.isOnline())
        ended = ExitCode::Link;
    started = !csv || csv->writeHeader();
    if (started && output)
        output->rowDone();
    if (started && !interrupt.interrupted() && !ended) {
        if (seconds)
            stopTimer.start(static_cast<int>(std::llround(*seconds * 1000)));
        if (bar && bar->shown()) {
            QObject::connect(&barTimer, &QTimer::timeout,
                             [&] { bar->update(static_cast<int>(recorder.elapsedMs() / 1000)); });
            barTimer.start(250);
        }
        recording = true;
        const QString model = drive.state().ParamsUB >= TagDriveModel ? ModelName(drive.model().record(TagDriveModel).Value) : QString();
        for (auto& broker : brokers)
            sink.publish.push_back(&broker->begin(record::recordColumns(drive.model(), list.tags), model));
        recorder.start();
        // A round's clock time is its time from the start on the clock time of the recorder's
        // own time 0, read here with it (after the births, which take a while to go out).
        const std::int64_t startWallMs = QDateTime::currentMSecsSinceEpoch() - recorder.elapsedMs();
        for (auto& broker : brokers)
            broker->setStartTime(startWallMs);
        loop.exec();
        recording = false;
        recorder.finish(drive.waiter());
    }
    sink.closed = true;
    barTimer.stop();
    if (bar) {
        if (ended == ExitCode::Success)
            bar->update(totalSeconds);
        bar->finish();
    }
    const double elapsed = static_cast<double>(recorder.elapsedMs()) / 1000;
    drive.close();
    for (auto& broker : brokers) {
        const QString summary = broker->end();
        if (!summary.isEmpty() && (broker->lostRounds() || (!cx.quiet && cx.io.errIsTerminal())))
            printError(cx, QStringLiteral("%1: %2").arg(broker->target().url, summary));
    }

    if (csv && csv->failed()) {
        if (output->toStandardOutput()) {
            printError(cx, QStringLiteral("%1: %2; the recording was stopped").arg(output->name(), csv->errorString()));
        } else if (!started) {
            printError(cx, QStringLiteral("Could not write '%1': %2.").arg(output->rowsName(), csv->errorString()));
            output->discard();
        } else {
            output->dropTornRow();
            printError(cx, QStringLiteral("%1: %2; the recording was stopped. Its rows so far are in '%1' and '%3' was "
                                          "not changed.")
                               .arg(output->rowsName(), csv->errorString(), output->name()));
        }
        return ExitCode::UsageOrFile;
    }
    if (output && !output->commit(cx))
        return ExitCode::UsageOrFile;
    if (recorder.roundCount() == 0 && recorder.readCount() > 0 && ended != ExitCode::Link) {
        // The drive answered, but the line spoilt a reply in every round, however often it was tried.
        printError(cx, QStringLiteral("%1: no round could be proven the drive's: the line spoilt %2 of the %3 replies "
                                      "read; nothing was recorded")
                           .arg(drive.portText())
                           .arg(recorder.spoiltCount())
                           .arg(recorder.readCount()));
        return ExitCode::Link;
    }
    if (csv && csv->rowCount() == 0)
        printError(cx, QStringLiteral("%1: no row was recorded: the recording ended before its first round").arg(output->name()));
    const QString counts = QStringLiteral("%1 rounds of %2 in %3 s").arg(sink.rounds).arg(tagsNamed(list.tags)).arg(elapsed, 0, 'f', 1);
    if (ended == ExitCode::Link) {
        printError(cx, QStringLiteral("%1: the link was lost; %2 kept in %3")
                           .arg(drive.portText(), counts, output ? output->name() : brokers.front()->target().url));
        return ExitCode::Link;
    }
    if (!cx.quiet && cx.io.errIsTerminal())
        cx.io.err(QStringLiteral("Recorded %1\n").arg(counts));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
