// A read-all as the paced pseudo-terminal drive sees it, for the benchmarks that hold a read
// against anchor-link's bare loop on the same drive: found in the drive's log and timed from the
// request's first byte to the closing 0x04 on the modelled line.
#pragma once

#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::bench {

// The read-all in the drive's log from entry `from` on: from the request for tag 0 to the 0x04 by
// which every tag up to lastTag has been asked for (by a 0x06 or a fresh request). Its elapsed time
// in microseconds; nothing when the log holds no such read.
std::optional<std::int64_t> readAllElapsedUs(const std::vector<test::SimLogEntry>& log, std::size_t from, int lastTag);

// The same, waiting up to a second for the closing 0x04 to be logged, in milliseconds.
std::optional<double> loggedReadAllMs(test::PtyDriveSimulator& sim, std::size_t from, int lastTag, const QString& who);

// Runs a program against the drive and measures its read-all; nothing when it failed.
std::optional<double> measuredRead(test::PtyDriveSimulator& sim, const QString& program, const QStringList& args,
                                   int lastTag);

// The least a read-all of the tags can take on the drive's line.
double wireMinimumMs(int lastTag);

// The anchor program `name` ("anchor-link", "anchor-record"): the path given with --NAME PATH on
// this program's command line, else the one beside this program, where the build makes it from
// VANTREL_ANCHORS_DIR. Empty, after saying how to get it, when it cannot run.
QString anchorProgram(const QString& name);

// Throws away what waits in the drive's port from the program that had it last. A program that
// closes the port with a reply on its way leaves the reply's bytes there, and the anchors do not
// check their replies: a stale byte frames every reply after it off by one, so that each request
// goes out before the last reply is whole, faster than the line allows.
void discardStaleInput(const QString& devicePath);

}  // namespace vantrel::bench
