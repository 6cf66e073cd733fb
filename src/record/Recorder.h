// The recorder: reads a set of tags round after round at the line's pace, one single-tag read
// request at a time, the next sent as soon as the last reply is in. It borrows the line from the
// link engine between scan passes (SpareLineReader), so the scan and the windows that poll keep
// their pace and the recorder takes the rest of the line.
//
// A round is handed to the sink only when every one of its tags was read and the link has proven
// each value the drive's for its tag (SpareLineReader.h): whole rounds wait for the proof and then
// go to the sink in order, with the times they were read at. A failed read is tried again, and a
// shift drops only the values not proven yet: the round under way reads its unproven tags again,
// so that a noisy line costs retries, not rounds. A round whose retries fail, whole rounds read on
// a line that turned out to be out of step, and the link stopping are gaps for the sink. The
// recorder never fills in a value it did not read.
#pragma once

#include "link/SpareLineReader.h"
#include "record/RoundSink.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace vantrel {
class DriveLink;
class Waiter;
}

namespace vantrel::record {

// Milliseconds on a monotonic clock (QElapsedTimer in the program, the manual clock in tests).
using MonotonicClock = std::function<std::int64_t()>;

class Recorder : public SpareLineReader {
public:
    // tags: at least one, each read once per round in this order.
    Recorder(DriveLink& link, std::vector<int> tags, MonotonicClock clock, RoundSink& sink);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<int>& tags() const { return tags_; }

    // Time 0 is now. Reads whenever the link is online; while it is not, the recorder waits.
    void start();
    // Gives the line back. A round under way is dropped, and so are whole rounds still waiting for
    // their proof.
    void stop();
    // Stops asking, waits (at most limitMs) for the rounds read to be proven or dropped, then
    // stops: the end of a recording keeps its last rounds.
    void finish(Waiter& waiter, int limitMs = 1000);
    bool isRecording() const { return recording_; }

    // Milliseconds since start().
    std::int64_t elapsedMs() const { return clock_() - startMs_; }
    std::uint64_t roundCount() const { return rounds_; }
    std::uint64_t gapCount() const { return gaps_; }
    // Replies the drive gave the recorder, and those among them that failed or were dropped as
    // unproven.
    std::uint64_t readCount() const { return reads_; }
    std::uint64_t spoiltCount() const { return spoilt_; }

    // Failed reads and shifts a round may meet before it is given up as a gap.
    static constexpr int RetriesPerRound = 4;

    // SpareLineReader
    int nextSpareRead() override;
    bool spareAtUnitEnd() const override { return next_ == 0; }
    void spareValue(int tag, std::int32_t value) override;
    void spareFailed(int tag) override;
    void spareProven() override;
    void spareShifted() override;
    void spareLastShifted() override;
    void spareLineStopped() override;

private:
    // A whole round waiting for its proof, or a gap after the rounds before it.
    struct Held {
        std::int64_t timeMs = 0;
        bool gap = false;
        std::vector<std::int32_t> values;
    };
    void breakRound();
    // One more retry for the round under way; false when it has had them all.
    bool retryRound();
    // The time the round under way began, or now.
    std::int64_t lostRoundMs() const;
    void reportGap(std::int64_t timeMs);

    DriveLink& link_;
    std::vector<int> tags_;
    MonotonicClock clock_;
    RoundSink& sink_;

    bool recording_ = false;
    std::int64_t startMs_ = 0;
    std::vector<std::int32_t> values_;  // the round under way
    std::size_t next_ = 0;               // its next tag
    std::size_t proven_ = 0;             // its values proven so far, from the first
    int retries_ = 0;                    // its failed reads and shifts
    bool asked_ = false;                 // a read of tags_[next_] is on its way
    std::int64_t roundMs_ = 0;           // when the round's first read was asked
    bool gapOpen_ = false;               // a gap was reported and no round has followed
    bool finishing_ = false;             // no more reads are asked for
    std::deque<Held> held_;              // not proven yet, in order; a round first
    std::uint64_t rounds_ = 0;
    std::uint64_t gaps_ = 0;
    std::uint64_t reads_ = 0;
    std::uint64_t spoilt_ = 0;
};

}  // namespace vantrel::record
