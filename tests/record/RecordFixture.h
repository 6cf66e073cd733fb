// The recorder on the link engine's test bench: the manual clock, the fake drive, and a sink
// that keeps every round and gap it is handed.
#pragma once

#include "link/LinkFixture.h"
#include "record/Recorder.h"
#include "support/link/ClockWaiter.h"

#include <span>
#include <vector>

namespace vantrel::test {

struct SinkEvent {
    std::int64_t timeMs = 0;
    bool gap = false;
    std::vector<std::int32_t> values;
};

class KeptRounds : public record::RoundSink {
public:
    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override
    {
        events.push_back({timeMs, false, {values.begin(), values.end()}});
    }
    void gap(std::int64_t timeMs) override { events.push_back({timeMs, true, {}}); }

    std::vector<SinkEvent> rounds() const
    {
        std::vector<SinkEvent> r;
        for (const SinkEvent& e : events)
            if (!e.gap)
                r.push_back(e);
        return r;
    }
    int gaps() const
    {
        int n = 0;
        for (const SinkEvent& e : events)
            n += e.gap ? 1 : 0;
        return n;
    }
    std::vector<SinkEvent> events;
};

class RecordFixture : public LinkFixture {
protected:
    KeptRounds sink;
    std::unique_ptr<record::Recorder> recorder;
    ClockWaiter waiter{clock};

    void record(std::vector<int> tags)
    {
        recorder = std::make_unique<record::Recorder>(*link, std::move(tags), [this] { return clock.now(); }, sink);
        recorder->start();
    }
    // Ends the recording as the program does: the rounds read wait for their proof.
    void finish() { recorder->finish(waiter); }
    void TearDown() override { recorder.reset(); }
};

}  // namespace vantrel::test
