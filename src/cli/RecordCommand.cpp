// record PORT --tags LIST [--seconds N] [-o FILE.csv]: the tags read round after round at the
// line's pace into a CSV file (or standard output), until the time is up, Ctrl+C or the link
// is lost.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/DriveSession.h"
#include "cli/Interrupt.h"
#include "cli/Progress.h"

#include "record/RecordCsv.h"
#include "record/Recorder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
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
    "PORT is a serial device path or Com1 to Com16, as for read.\n"
    "\n"
    "Options:\n"
    "  --tags LIST         the tags to record, in this order: tags and ranges, e.g.\n"
    "                      101,230-233,305 (required). Tags the drive lacks are named and\n"
    "                      nothing is recorded.\n"
    "  --seconds N         stop after N seconds (decimals allowed); without it the recording\n"
    "                      runs until Ctrl+C\n"
    "  -o, --output FILE   the CSV file; standard output without it. FILE is replaced when the\n"
    "                      recording ends; until then an existing FILE is kept as it was, and\n"
    "                      it is kept when the new one cannot be written.\n"
    "  --quiet             no progress on standard error\n"
    "\n"
    "Ctrl+C ends the recording: the rows so far, each whole, are written and the file closed.\n"
    "When the drive stops answering, the link goes offline with the program's message and the\n"
    "rows so far are kept likewise.\n"
    "\n"
    "Exit codes: 0 success (also after Ctrl+C); 2 usage error, tags the drive lacks, or an\n"
    "output that cannot be written; 3 link error: the port cannot open, the drive does not\n"
    "answer, or the link was lost during the recording.\n";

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

// The CSV file of the recording: -o's file, replaced only when the recording ends, or standard
// output, each row sent on at once.
class RecordOutput {
public:
    explicit RecordOutput(const QString& path) : path_(path)
    {
        if (path_.isEmpty()) {
            auto out = std::make_unique<QFile>();
            out->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
            device_ = std::move(out);
        } else {
            auto file = std::make_unique<QSaveFile>(path_);
            file->open(QIODevice::WriteOnly);
            saveFile_ = file.get();
            device_ = std::move(file);
        }
    }

    bool isOpen() const { return device_->isOpen(); }
    bool toStandardOutput() const { return path_.isEmpty(); }
    QIODevice& device() { return *device_; }
    // The file for messages.
    QString name() const { return path_.isEmpty() ? QStringLiteral("standard output") : path_; }
    QString errorString() const { return device_->errorString(); }

    // The rows written so far become the file; false with the reason when it cannot be.
    bool commit()
    {
        if (saveFile_)
            return saveFile_->commit();
        return static_cast<QFile&>(*device_).flush();
    }

private:
    QString path_;
    std::unique_ptr<QFileDevice> device_;
    QSaveFile* saveFile_ = nullptr;
};

// Where the rounds go: the CSV, and the end of the recording when a row cannot be written.
class RecordSink : public record::RoundSink {
public:
    RecordSink(record::RecordCsv& csv, std::function<void()> onWriteFailed)
        : csv_(csv), onWriteFailed_(std::move(onWriteFailed))
    {
    }
    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override
    {
        if (closed)
            return;
        csv_.round(timeMs, values);
        ++rounds;
        check();
    }
    void gap(std::int64_t timeMs) override
    {
        if (closed)
            return;
        csv_.gap(timeMs);
        check();
    }

    bool closed = false;  // the recording has ended: what still comes is not written
    std::uint64_t rounds = 0;

private:
    void check()
    {
        if (csv_.failed())
            onWriteFailed_();
    }

    record::RecordCsv& csv_;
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
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const QString portText = parser.positionalArguments().at(0);
    QString error;
    if (!DriveSession::portOf(portText, &error)) {
        usageError(cx, self, error);
        return ExitCode::UsageOrFile;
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

    // The output is opened first: a file that cannot be written costs no drive traffic.
    RecordOutput output(parser.value(kOutputOption));
    if (!output.isOpen()) {
        printError(cx, QStringLiteral("%1: %2").arg(output.name(), output.errorString()));
        return ExitCode::UsageOrFile;
    }

    QEventLoop loop;
    std::optional<int> ended;  // the exit code once the recording has ended
    auto end = [&](int code) {
        if (ended)
            return;
        ended = code;
        loop.quit();
    };
    bool recording = false;
    InterruptWatch interrupt([&] { end(ExitCode::Success); });
    DriveSession drive(cx);
    drive.setInterruptWatch(&interrupt);
    OnlineHooks hooks;
    hooks.comStatusChanged = [&](bool online) {
        if (!online && recording)
            end(ExitCode::Link);
    };
    drive.setHooks(std::move(hooks));
    if (const int code = drive.open(portText); code != ExitCode::Success)
        return code;
    std::vector<int> lacking;
    for (int tag : list.tags) {
        if (tag > drive.state().ParamsUB)
            lacking.push_back(tag);
    }
    if (!lacking.empty()) {
        printError(cx, QStringLiteral("%1: the drive has no %2 (its highest tag is %3); nothing was recorded")
                           .arg(drive.portText(), tagsNamed(lacking))
                           .arg(drive.state().ParamsUB));
        return ExitCode::UsageOrFile;
    }

    // The program polls the drive state for its status bar and its checks before writes; a
    // recording shows and writes nothing, so the line between the scan's passes is all the
    // recorder's (a polled tag costs each pass its quiet wait). Recorded, the state is read as
    // any other tag.
    drive.model().lowerReadFlag(TagDriveState);

    record::RecordCsv csv(output.device(), record::recordColumns(drive.model(), list.tags), output.toStandardOutput());
    RecordSink sink(csv, [&] { end(ExitCode::UsageOrFile); });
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
    if (csv.writeHeader() && !interrupt.interrupted() && !ended) {
        if (seconds)
            stopTimer.start(static_cast<int>(std::llround(*seconds * 1000)));
        if (bar && bar->shown()) {
            QObject::connect(&barTimer, &QTimer::timeout,
                             [&] { bar->update(static_cast<int>(recorder.elapsedMs() / 1000)); });
            barTimer.start(250);
        }
        recording = true;
        recorder.start();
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

    if (csv.failed()) {
        printError(cx, QStringLiteral("%1: %2; the recording was stopped").arg(output.name(), csv.errorString()));
        return ExitCode::UsageOrFile;
    }
    if (!output.commit()) {
        printError(cx, QStringLiteral("%1: %2").arg(output.name(), output.errorString()));
        return ExitCode::UsageOrFile;
    }
    const QString counts = QStringLiteral("%1 rounds of %2 in %3 s").arg(sink.rounds).arg(tagsNamed(list.tags)).arg(elapsed, 0, 'f', 1);
    if (ended == ExitCode::Link) {
        printError(cx, QStringLiteral("%1: the link was lost; %2 kept in %3").arg(drive.portText(), counts, output.name()));
        return ExitCode::Link;
    }
    if (!cx.quiet && cx.io.errIsTerminal())
        cx.io.err(QStringLiteral("Recorded %1\n").arg(counts));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
