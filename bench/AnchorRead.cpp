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
    const QByteArray pass = BuildPacket(CommandRead, 0, 0, false) + QByteArray(lastTag, static_cast<char>(LinkAck)) +
                            QByteArray(1, static_cast<char>(LinkEot));
    QByteArray sent;
    std::vector<const test::SimLogEntry*> entries;
    for (std::size_t i = from; i < log.size(); ++i) {
        if (log[i].kind == test::SimLogEntry::FromProgram) {
            sent.append(static_cast<char>(log[i].byte));
            entries.push_back(&log[i]);
        }
    }
    const qsizetype at = sent.indexOf(pass);
    if (at < 0)
        return std::nullopt;
    const auto first = static_cast<std::size_t>(at);
    return entries[first + static_cast<std::size_t>(pass.size()) - 1]->receivedUs - entries[first]->atUs;
}

std::optional<double> loggedReadAllMs(test::PtyDriveSimulator& sim, std::size_t from, int lastTag, const QString& who)
{
    // The closing 0x04 is logged once the modelled line has carried it.
    std::optional<std::int64_t> us;
    QElapsedTimer waited;
    waited.start();
    while (!(us = readAllElapsedUs(sim.log(), from, lastTag)) && waited.elapsed() < 1000)
        QThread::msleep(5);
    if (!us)
        std::fprintf(stderr, "  no clean read-all of %s in the drive's log\n", qPrintable(who));
    return us ? std::optional<double>(static_cast<double>(*us) / 1000.0) : std::nullopt;
}

std::optional<double> measuredRead(test::PtyDriveSimulator& sim, const QString& program, const QStringList& args,
                                   int lastTag)
{
    discardStaleInput(sim.devicePath());
    const std::size_t from = sim.log().size();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "  %s did not finish cleanly\n", qPrintable(QFileInfo(program).fileName()));
        return std::nullopt;
    }
    return loggedReadAllMs(sim, from, lastTag, QFileInfo(program).fileName());
}

double wireMinimumMs(int lastTag)
{
    return static_cast<double>((lastTag + 1) * (ReadReplyLength + 1) + ReadRequestLength) *
           static_cast<double>(test::PtyDriveSimulator::CharacterTimeNs) / 1e6;
}

void discardStaleInput(const QString& devicePath)
{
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
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--") + name); at > 0 && at + 1 < arguments.size())
        program = arguments[at + 1];
    if (QFileInfo(program).isExecutable())
        return program;
    std::printf("  no anchor at %s: build it (cmake -DVANTREL_ANCHORS_DIR=.../anchors) or name it with --%s PATH\n",
                qPrintable(program), qPrintable(name));
    return {};
}

}  // namespace vantrel::bench
