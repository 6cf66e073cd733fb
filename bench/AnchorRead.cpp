/*
 * Finds and times one read-all of tags 0..lastTag in the paced pseudo-terminal drive's log, and
 * runs the programs being measured against that drive. measuredRead first clears the port with
 * discardStaleInput, notes the log's size, runs the program to completion, then hands that log
 * index to loggedReadAllMs. loggedReadAllMs polls readAllElapsedUs until the read-all's closing
 * 0x04 shows up in the log. wireMinimumMs gives the line-bound floor for comparison, and
 * anchorProgram locates the program to compare against.
 */
#include "AnchorRead.h"

#include "link/Codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vantrel::bench {

std::optional<std::int64_t> readAllElapsedUs(const std::vector<test::SimLogEntry>& log, std::size_t from, int lastTag)
{
    // Only bytes the program sent are scanned; entries keeps each one's log entry so a byte index
    // in sent maps back to its timestamps.
    QByteArray sent;
    std::vector<const test::SimLogEntry*> entries;
    for (std::size_t i = from; i < log.size(); ++i) {
        if (log[i].kind == test::SimLogEntry::FromProgram) {
            sent.append(static_cast<char>(log[i].byte));
            entries.push_back(&log[i]);
        }
    }
    // Walks the requests: a read request names its tag, each 0x06 asks for the next, a 0x04 ends
    // a sequence. The read-all starts at the request for tag 0 and ends at the first 0x04 by which
    // every tag has been asked for; a tag asked for again (a value read twice) is part of it.
    std::vector<bool> asked(static_cast<std::size_t>(lastTag) + 1, false);
    // Counts the tags in 0..lastTag not yet asked for; asking for a tag again does not lower it,
    // so the read-all ends only once every tag has been asked for.
    int left = lastTag + 1;
    std::optional<qsizetype> start;
    int current = -1;
    auto ask = [&](int tag) {
        current = tag;
        if (tag >= 0 && tag <= lastTag && !asked[static_cast<std::size_t>(tag)]) {
            asked[static_cast<std::size_t>(tag)] = true;
            --left;
        }
    };
    for (qsizetype i = 0; i < sent.size();) {
        const auto byte = static_cast<std::uint8_t>(sent[i]);
        // The length check comes before bytes 2 and 3 are read, so a request cut off at the end of
        // the log is never decoded.
        if (byte == LinkStx && i + ReadRequestLength <= sent.size()) {
            const auto tag = static_cast<std::int16_t>((static_cast<std::uint8_t>(sent[i + 2]) << 8) |
                                                       static_cast<std::uint8_t>(sent[i + 3]));
            // A 0x02 whose bytes differ from the packet BuildPacket makes for that tag is not a
            // request; it falls through and is scanned as a single byte.
            if (sent.mid(i, ReadRequestLength) == BuildPacket(CommandRead, tag, 0, false)) {
                if (!start && tag == 0)
                    start = i;
                // Requests before the one for tag 0 are skipped.
                if (start)
                    ask(tag);
                i += ReadRequestLength;
                continue;
            }
        }
        // With lastTag 2: a request for tag 0, then 0x06 and 0x06, ask for tags 0, 1 and 2, so
        // left goes 3, 2, 1, 0 and the next 0x04 ends the read-all.
        if (start && byte == LinkAck && current >= 0)
            ask(current + 1);
        if (start && byte == LinkEot && left == 0)
            return entries[static_cast<std::size_t>(i)]->receivedUs - entries[static_cast<std::size_t>(*start)]->atUs;
        ++i;
    }
    return std::nullopt;
}

std::optional<double> loggedReadAllMs(test::PtyDriveSimulator& sim, std::size_t from, int lastTag, const QString& who)
{
    // The closing 0x04 is logged once the modelled line has carried it.
    std::optional<std::int64_t> us;
    QElapsedTimer waited;
    waited.start();
    // Each pass rescans the log from `from`, every 5 ms, for at most one second.
    while (!(us = readAllElapsedUs(sim.log(), from, lastTag)) && waited.elapsed() < 1000)
        QThread::msleep(5);
    if (!us)
        std::fprintf(stderr, "  no clean read-all of %s in the drive's log\n", qPrintable(who));
    return us ? std::optional<double>(static_cast<double>(*us) / 1000.0) : std::nullopt;
}

std::optional<double> measuredRead(test::PtyDriveSimulator& sim, const QString& program, const QStringList& args,
                                   int lastTag)
{
    // Cleared before the log size is taken, so only the new program's bytes are scanned.
    discardStaleInput(sim.devicePath());
    const std::size_t from = sim.log().size();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    // A run that passes 30 s, crashes or exits nonzero gives nothing, and the log is not scanned.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "  %s did not finish cleanly\n", qPrintable(QFileInfo(program).fileName()));
        return std::nullopt;
    }
    return loggedReadAllMs(sim, from, lastTag, QFileInfo(program).fileName());
}

double wireMinimumMs(int lastTag)
{
    // One request, then for each of the lastTag + 1 tags ReadReplyLength + 1 characters, times one
    // character's time in ns, over 1e6 for ms.
    return static_cast<double>((lastTag + 1) * (ReadReplyLength + 1) + ReadRequestLength) *
           static_cast<double>(test::PtyDriveSimulator::CharacterTimeNs) / 1e6;
}

void discardStaleInput(const QString& devicePath)
{
    // O_NONBLOCK keeps the open from blocking; if the port cannot be opened, nothing is discarded.
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    // A reply the drive was still sending when the last program closed is in by now.
    QThread::msleep(20);
    ::tcflush(fd, TCIOFLUSH);
    ::close(fd);
}

QString anchorProgram(const QString& name)
{
    QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    const QStringList arguments = QCoreApplication::arguments();
    // Index 0 is this program's own path, hence at > 0; at + 1 must exist to hold PATH.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--") + name); at > 0 && at + 1 < arguments.size())
        program = arguments[at + 1];
    if (QFileInfo(program).isExecutable())
        return program;
    std::printf("  no anchor at %s: build it (cmake -DVANTREL_ANCHORS_DIR=.../anchors) or name it with --%s PATH\n",
                qPrintable(program), qPrintable(name));
    return {};
}

}  // namespace vantrel::bench
