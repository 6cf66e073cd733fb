// A reader that takes the line while the scan waits for its next pass (the recorder): one
// single-tag read request at a time, the next sent as soon as the last reply has been handled.
// The scan keeps its pace: a pass that falls due while a spare read is on its way starts as soon
// as that reply is in, so the windows that poll keep their refresh and the reader has the rest.
//
// A spare value is handed over when its reply had the read reply's length and a good check byte,
// and no byte followed it (a byte left over may mean the reply was read one byte off). A failed
// read (no reply, a bad check byte, a reply of the wrong length, a byte left over, the link
// stopping) is reported; the link's error counters and messages are the scan's own, so three
// failures in a row take the link offline as they do for the scan.
#pragma once

#include <cstdint>

namespace vantrel {

class SpareLineReader {
public:
    virtual ~SpareLineReader() = default;
    // The tag to read next; below 0 when there is nothing to read now.
    virtual int nextSpareRead() = 0;
    // The value of the tag last asked for. Called from the link's event handling; the reader must
    // not call back into the link from here.
    virtual void spareValue(int tag, std::int32_t value) = 0;
    // The read of the tag last asked for gave no value.
    virtual void spareFailed(int tag) = 0;
    // The link has stopped (the port closed): what was read before belongs to the time before.
    // The reader is asked again once the link runs.
    virtual void spareLineStopped() = 0;
};

}  // namespace vantrel
