// The drive's side of the link protocol, as bytes in and bytes out: no I/O and no clock (the
// caller passes the time with every byte). The in-process fake drive and the pseudo-terminal
// simulator both run this one model.
//
// How this drive behaves where the protocol leaves it open:
// - Framing by length: 0x02 starts a request in any sequence state, even in the middle of a
//   read sequence; byte 1 gives the length (5 for commands 0 and 4, 7 for command 1). Inside a
//   request every byte is data, whatever its value (reading tag 4 is 02 00 00 04 04). A request
//   with an unknown command or a bad check byte is ignored, so the PC times out.
// - A lone 0x06 or 0x04 counts only right after a read reply: 0x06 sends the next tag's read
//   reply (nothing past the last tag of the image), 0x04 ends the sequence quietly. Any other
//   lone byte is ignored and ends the sequence.
// - Replies: byte 0 = 0x02, byte 1 = 0x00 for a read reply, 0x04 for a properties reply; an
//   unknown tag's read or properties request gets nothing.
// - Properties: the tag's Min, Max, Attributes, Preset and Value; for tag 1, Max is the drive's
//   highest tag (by default the image's last tag).
// - Writes: 0x06 accepted, 0x15 refused when the tag is unknown, read-only, outside Min..Max
//   (the word decoded by the tag's unsigned bit), ICR while tag 422 is neither 0 nor 8, or on
//   the refusal list. Tags 406 to 408 take any write whatever their attributes: 406 = 1 reads 1
//   for the save time (500 ms by default), then 0; 407 returns to 0 at once; 408 is taken.
// - Fault switches: silence; a bad check byte, one byte too many, one too few, a corrupted byte,
//   a byte held back, or no answer at all, on the next N replies or on every Nth reply, at a
//   chosen byte position (a spoilt check byte turns a 0x06 acknowledgement into 0x07, a
//   refusal); refusal of chosen tags' writes; the highest tag reported.
// - Timing: receiveTimed() gives every reply byte with the extra time it is held back beyond its
//   place on the line, so a transport can deliver a reply byte by byte and a surplus or held-back
//   byte late. receive() gives the same bytes at once.
#pragma once

#include "model/ParamRecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <set>
#include <vector>

namespace vantrel::test {

enum class ReplySpoil { None, BadCheck, ExtraByte, MissingByte, Drop, CorruptByte, LateByte };

struct DriveFaults {
    bool silent = false;
    ReplySpoil spoil = ReplySpoil::None;
    int spoilCount = 0;           // replies still to spoil
    int spoilEvery = 0;           // above 0: spoil every Nth reply instead (counting every reply)
    int spoilAfter = 0;           // replies to let pass untouched before the next N are spoilt
    // The byte the fault concerns: ExtraByte inserts the surplus before it, MissingByte leaves it
    // out, CorruptByte flips its lowest bit, LateByte holds it (and all after it) back. -1 is the
    // end of the reply: a surplus after the last byte, the last byte missing, the check byte.
    int position = -1;
    std::uint8_t surplusByte = 0x00;
    std::int64_t lateUs = 0;      // ExtraByte and LateByte: how long the byte is held back
    std::set<int> refusedTags;    // writes to these are always refused

    // Faults beside the one above, each on every Nth reply or on one reply by its number (the
    // first reply is 1): two faults close together, as noise on a line makes them. Applied in
    // order, after the one above.
    struct Extra {
        ReplySpoil spoil = ReplySpoil::None;
        int every = 0;
        int reply = 0;
        int position = -1;
        std::uint8_t surplusByte = 0x00;
        std::int64_t lateUs = 0;
    };
    std::vector<Extra> extra;
};

// A reply byte and how long it is held back beyond its place on the line.
struct TimedByte {
    std::uint8_t byte = 0;
    std::int64_t lateUs = 0;
};

struct DriveRead {
    int tag = 0;
    std::int64_t atMs = 0;
};

struct DriveWrite {
    int tag = 0;
    std::int32_t value = 0;
    bool accepted = false;
};

class DriveModel {
public:
    explicit DriveModel(std::vector<ParamRecord> image);

    // One byte from the PC, received at nowMs; returns what the drive answers (often nothing).
    QByteArray receive(std::uint8_t byte, std::int64_t nowMs);
    QByteArray receive(QByteArrayView bytes, std::int64_t nowMs);
    std::vector<TimedByte> receiveTimed(std::uint8_t byte, std::int64_t nowMs);

    int lastTag() const { return static_cast<int>(image_.size()) - 1; }
    bool knows(int tag) const { return tag >= 0 && tag <= lastTag(); }
    std::int32_t value(int tag, std::int64_t nowMs);
    void setValue(int tag, std::int32_t value);
    const ParamRecord& record(int tag) const { return image_.at(static_cast<std::size_t>(tag)); }

    void setHighestTag(int tag) { highestTag_ = tag; }
    int highestTag() const { return highestTag_; }
    void setSaveDurationMs(std::int64_t ms) { saveDurationMs_ = ms; }
    DriveFaults& faults() { return faults_; }

    const std::vector<DriveWrite>& writes() const { return writes_; }
    // Every read reply sent, streamed or requested, in order (spoilt ones included).
    const std::vector<DriveRead>& reads() const { return reads_; }
    int repliesSent() const { return replies_; }

private:
    void handleRequest(std::int64_t nowMs, QByteArray& reply);
    QByteArray readReply(int tag, std::int64_t nowMs);
    QByteArray propertiesReply(int tag, std::int64_t nowMs);
    bool acceptWrite(int tag, std::uint16_t word, std::int64_t nowMs);
    void settleSave(std::int64_t nowMs);
    std::vector<TimedByte> spoilt(const QByteArray& reply);
    static void spoilBytes(std::vector<TimedByte>& bytes, ReplySpoil spoil, int position, std::uint8_t surplusByte,
                           std::int64_t lateUs);
    bool isUnsigned(int tag) const { return (record(tag).Attributes & AttrUnsigned) != 0; }

    std::vector<ParamRecord> image_;
    int highestTag_;
    std::int64_t saveDurationMs_ = 500;
    std::int64_t saveEndsAt_ = -1;   // while a save to EE runs, when tag 406 returns to 0
    DriveFaults faults_;
    std::vector<DriveWrite> writes_;
    std::vector<DriveRead> reads_;
    int replies_ = 0;

    QByteArray frame_;               // the request being received, from its 0x02
    int streamedTag_ = -1;           // the tag of the read reply just sent, else -1
};

}  // namespace vantrel::test
