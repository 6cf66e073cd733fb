// What the link tells a watcher of its writes (the change journal) about each value it sends to
// the drive. The watcher sees every write where it goes out and changes neither what is sent nor
// when; it can only stop a write it cannot record.
#pragma once

#include "model/WriteOrigin.h"

#include <cstdint>
#include <optional>

namespace vantrel {

struct WriteNote {
    int tag = 0;
    std::int32_t value = 0;               // the raw value sent
    std::optional<std::int32_t> before;   // the drive's value as last read from it, or taken by it
    WriteOrigin origin;
};

class WriteWatcher {
public:
    virtual ~WriteWatcher() = default;
    // The write is about to go out (again on each retry, with the same note). False when it
    // cannot be recorded: the write is dropped and nothing is sent. The watcher may ask the user
    // meanwhile.
    virtual bool aboutToSend(const WriteNote& note) = 0;
    // The drive answered the write last announced for tag: it took the value or refused it for
    // good (after the link's retries).
    virtual void answered(int tag, bool accepted) = 0;
    // A queued write that cannot be sent (a signed word cannot carry its value): dropped.
    virtual void notSent(const WriteNote& note) = 0;
    // The write that goes out next, as the queue stands when a write has just gone out: the
    // watcher may record it while the line carries the one before, so that its own entry costs
    // the line nothing. It may yet change, or never go out.
    virtual void upcoming(const WriteNote& note) { (void)note; }
    // The link has stopped: nothing more goes out until it starts again.
    virtual void linkStopped() {}
};

}  // namespace vantrel
