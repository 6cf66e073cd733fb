// The drive on a pseudo-terminal, for trying the serial path without a drive: the program opens
// devicePath() like any serial port. The drive model (support/drive/DriveModel.h, which documents
// how this drive answers) runs in the simulator's own thread.
//
// Pacing models the 38400 baud line at 10 bits per character: a byte from the program counts as
// received one character time after it arrived or after the previous one was received, whichever
// is later, and reply bytes leave one character time apart, each written on its own. Without
// pacing, bytes are taken as they arrive and replies leave at once, or one byte at a time a set
// gap apart (setByteGapUs). A byte the drive model holds back (a late surplus byte, a delayed
// byte) leaves that much later, and the bytes after it follow it.
//
// The pair is put in raw mode through the master at creation (no echo, every byte passes). The
// simulator never keeps the slave open: while the program has it closed, the master reports
// hang-up and the simulator checks every few milliseconds for the next open. Every byte, open and
// close is logged with its time (the program's first open shows nothing on the master, so
// the log starts with the first byte).
#pragma once

#include "support/drive/DriveModel.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel::test {

struct SimLogEntry {
    enum Kind { FromProgram, ToProgram, Opened, Closed, Dropped };
    Kind kind;
    std::int64_t atUs;        // from the simulator's start: arrival, or the time the byte left
    std::int64_t receivedUs;  // FromProgram: when the modelled line delivered it
    std::uint8_t byte;
};

class PtyDriveSimulator {
public:
    static constexpr std::int64_t CharacterTimeNs = 260417;  // 10 bits at 38400 baud

    explicit PtyDriveSimulator(std::vector<ParamRecord> image, bool paced = true);
    ~PtyDriveSimulator();
    PtyDriveSimulator(const PtyDriveSimulator&) = delete;
    PtyDriveSimulator& operator=(const PtyDriveSimulator&) = delete;

    // Creates the pair and starts the thread; false with the system's reason on failure.
    bool start(QString* error);
    void stop();
    QString devicePath() const { return devicePath_; }

    // Unpaced only: reply bytes leave one at a time, this far apart. Call before start().
    void setByteGapUs(std::int64_t us) { byteGapNs_ = us * 1000; }

    // Runs f on the drive model under the simulator's lock.
    void withModel(const std::function<void(DriveModel&)>& f);
    std::vector<SimLogEntry> log() const;
    // Snapshots of the model, taken under the lock: a tag's record, the writes so far, every
    // tag's value from 0 to the last, and how often the drive has answered a read of a tag.
    ParamRecord record(int tag) const;
    std::vector<DriveWrite> writes() const;
    std::vector<std::int32_t> values() const;
    int readsOf(int tag) const;
    // The reads the drive has answered so far, and a wait of up to timeoutMs until it has
    // answered count of them.
    std::size_t readsAnswered() const;
    bool waitForReads(std::size_t count, int timeoutMs = 20'000) const;
    // Called from the simulator's thread for each entry, under its lock (keep it short).
    void setLogListener(std::function<void(const SimLogEntry&)> listener);

private:
    struct Pending {
        std::uint8_t byte;
        std::int64_t arrivedNs;
        std::int64_t dueNs;
    };

    void run();
    std::int64_t nowNs() const;
    void record(SimLogEntry::Kind kind, std::int64_t atNs, std::int64_t receivedNs, std::uint8_t byte);

    DriveModel model_;
    const bool paced_;
    std::int64_t byteGapNs_ = 0;
    int master_ = -1;
    QString devicePath_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<SimLogEntry> log_;
    std::function<void(const SimLogEntry&)> listener_;
    std::int64_t startNs_ = 0;

    std::vector<Pending> input_;   // bytes on their way in, in order
    std::vector<Pending> output_;  // reply bytes waiting for their departure time
};

// The log as text, one line per entry: time in seconds, direction, byte.
QString formatSimLog(const std::vector<SimLogEntry>& log);

}  // namespace vantrel::test
