// The first two bytes of the drive's read replies, which it sends alike in every one (the start
// byte, then a byte the check covers), used as a mark of alignment.
//
// The check byte alone cannot tell a reply read one byte late: a byte left over in front of it
// (one too many on the line) pushes the drive's start byte into byte 1, and whenever the value's
// two bytes XOR to the start byte the check still passes. A later reply one byte short brings the
// stream back into step, so the count of bytes at the next quiet moment shows nothing either.
// Such a reply does show its start byte where the drive sends its second byte: as long as the two
// differ, every reply read one byte late fails this mark at once, whatever the values.
//
// Nothing in the protocol fixes the two bytes, so they are learnt: the first reply after a proof
// (a quiet moment that found the line in step) sets them for the replies after it, and the next
// proof makes them the drive's. A reply that does not fit is handled as a shifted stream. When the
// line then proves to be in step (the drive changed the bytes, or two faults cancelled out), the
// next reply decides again: the bytes proven before, or new ones that the next proof confirms.
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <utility>

namespace vantrel {

class ReplyFrame {
public:
    // Whether reply (at least two bytes) begins as the drive's aligned replies do.
    bool fits(QByteArrayView reply);
    // A quiet moment found the line in step, every reply since the last one having fitted.
    void proven();
    // The quiet moment after a reply that did not fit: the next reply is fresh. When the line was
    // in step (nothing left over), the bytes proven so far are in doubt and the next reply decides.
    void misfitSettled(bool lineInStep);
    // A new link: the next drive may send other bytes.
    void reset();

    // Proven bytes guard every reply: a reply read one byte late cannot pass unseen.
    bool guards() const { return proven_.has_value() && !reopened_; }

private:
    using Bytes = std::pair<std::uint8_t, std::uint8_t>;
    std::optional<Bytes> proven_;
    std::optional<Bytes> tentative_;  // set by the first reply since the last proof, while open
    bool reopened_ = false;
};

}  // namespace vantrel
