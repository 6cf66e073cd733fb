// A reader that takes the line while the scan waits for its next pass (the recorder): one
// single-tag read request at a time, the next sent as soon as the last reply has been handled.
// The scan keeps its pace: a pass that falls due while a spare read is on its way starts as soon
// as that reply is in, so the windows that poll keep their refresh and the reader has the rest.
//
// Read replies carry no tag, and a reply read one byte off can pass its check: a spare value is
// handed over on the reply's length and check byte, but it is only provisional until the link
// proves the line was in step. The link proves it at a quiet moment (nothing asked, nothing on
// its way) that finds no byte left over, when no byte was thrown away since the last proof: the
// line then carried exactly the replies asked for, every one of them aligned. Until then the
// reader keeps what it was handed; spareProven() lets it keep it, spareShifted() drops it.
// A failed read (no reply, a bad check byte, a reply of the wrong length, a byte left over, the
// link stopping) is reported; the link's error counters and messages are the scan's own, so three
// failures of one kind in a row take the link offline as they do for the scan.
#pragma once

#include <cstdint>

namespace vantrel {

class SpareLineReader {
public:
    virtual ~SpareLineReader() = default;
    // The tag to read next; below 0 when there is nothing to read now.
    virtual int nextSpareRead() = 0;
    // What was handed over so far ends a unit the reader keeps only whole (a round of a
    // recording): a quiet wait now proves whole units, where one in the middle of a unit would
    // leave it to the next.
    virtual bool spareAtUnitEnd() const { return true; }
    // The value of the tag last asked for, provisional until proven. Called from the link's event
    // handling; the reader must not call back into the link from here, nor from the calls below.
    virtual void spareValue(int tag, std::int32_t value) = 0;
    // The read of the tag last asked for gave no value. The values handed over before it are
    // still provisional: a proof or a shift follows.
    virtual void spareFailed(int tag) = 0;
    // Every value handed over since the last proof was the drive's for its tag.
    virtual void spareProven() = 0;
    // The line may have been out of step since the last proof: every value handed over since
    // then may belong to another tag, and is dropped.
    virtual void spareShifted() = 0;
    // Only the value handed over last may belong to another tag (a reply left a byte over, and the
    // replies before it were shown in step by their first bytes): it is dropped, the ones before it
    // stay provisional. A reader that cannot drop one value drops them all.
    virtual void spareLastShifted() { spareShifted(); }
    // The link has stopped (the port closed): what was read before belongs to the time before,
    // and what was not proven is dropped. The reader is asked again once the link runs.
    virtual void spareLineStopped() = 0;
};

}  // namespace vantrel
