/*
 * Runs the drive's side of the link one byte at a time. receiveTimed() frames a request from its
 * 0x02 by the length its command byte implies, or answers a lone acknowledgement after a read
 * reply with the next tag. handleRequest() then builds a read, properties or write reply from the
 * image, and every non-empty reply passes through spoilt(), which counts it and applies the
 * configured faults. Time comes only from each call's nowMs, through which settleSave() ends a
 * running save; reads and writes are logged for the test to check.
 */
#include "support/drive/DriveModel.h"

#include "link/Codec.h"

namespace vantrel::test {

namespace {

// Request length from the 0x02 to the check byte; 0 for a command this drive does not take.
int requestLength(std::uint8_t command)
{
    switch (command) {
    case CommandRead:
    case CommandReadProperties:
        return ReadRequestLength;
    case CommandWrite:
        return WriteRequestLength;
    default:
        return 0;
    }
}

// Big-endian, low 16 bits only: 70000 (0x11170) goes out as 11 70, and -1 as FF FF.
void appendWord(QByteArray& bytes, std::int32_t value)
{
    const auto word = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
    bytes.append(static_cast<char>(word >> 8));
    bytes.append(static_cast<char>(word & 0xFF));
}

// XOR of every byte after the leading 0x02: for 02 00 FF FF the check is 00 ^ FF ^ FF = 00.
void appendCheck(QByteArray& bytes)
{
    std::uint8_t x = 0;
    for (qsizetype i = 1; i < bytes.size(); ++i)
        x ^= static_cast<std::uint8_t>(bytes[i]);
    bytes.append(static_cast<char>(x));
}

}  // namespace

// highestTag_ starts at the image's last tag, so an empty image reports -1 until setHighestTag().
DriveModel::DriveModel(std::vector<ParamRecord> image) : image_(std::move(image)), highestTag_(lastTag()) {}

QByteArray DriveModel::receive(QByteArrayView bytes, std::int64_t nowMs)
{
    QByteArray reply;
    for (char c : bytes)
        reply += receive(static_cast<std::uint8_t>(c), nowMs);
    return reply;
}

QByteArray DriveModel::receive(std::uint8_t byte, std::int64_t nowMs)
{
    QByteArray bytes;
    for (const TimedByte& b : receiveTimed(byte, nowMs))
        bytes.append(static_cast<char>(b.byte));
    return bytes;
}

std::vector<TimedByte> DriveModel::receiveTimed(std::uint8_t byte, std::int64_t nowMs)
{
    // While silent, bytes are neither framed nor answered, and a frame already begun stays as it
    // was.
    if (faults_.silent)
        return {};
    settleSave(nowMs);
    QByteArray reply;
    if (!frame_.isEmpty()) {
        frame_.append(static_cast<char>(byte));
        // frame_[1] exists here, because the 0x02 was stored first and this byte is at least the
        // second.
        const int length = requestLength(static_cast<std::uint8_t>(frame_[1]));
        if (length == 0)
            frame_.clear();  // unknown command: the PC will time out
        else if (frame_.size() == length)
            handleRequest(nowMs, reply);
    } else if (byte == LinkStx) {
        streamedTag_ = -1;
        frame_.append(static_cast<char>(byte));
    } else if (byte == LinkAck && streamedTag_ >= 0) {
        // Only an acknowledgement right after a read reply streams. Past the last tag nothing is
        // sent, and the sequence ends.
        const int next = streamedTag_ + 1;
        streamedTag_ = -1;
        if (knows(next)) {
            reply = readReply(next, nowMs);
            streamedTag_ = next;
            reads_.push_back({next, nowMs});
        }
    } else {
        streamedTag_ = -1;  // 0x04 ends the sequence; anything else is noise that ends it too
    }

    if (reply.isEmpty())
        return {};
    return spoilt(reply);
}

void DriveModel::handleRequest(std::int64_t nowMs, QByteArray& reply)
{
    // exchange empties frame_ before the check, so a frame with a bad check byte still leaves the
    // model waiting for the next 0x02.
    const QByteArray request = std::exchange(frame_, {});
    if (!replyCheckOk(request))
        return;
    const auto command = static_cast<std::uint8_t>(request[1]);
    const int tag = (static_cast<std::uint8_t>(request[2]) << 8) | static_cast<std::uint8_t>(request[3]);
    switch (command) {
    case CommandRead:
        if (knows(tag)) {
            reply = readReply(tag, nowMs);
            // Remembered so that a following 0x06 streams tag + 1.
            streamedTag_ = tag;
            reads_.push_back({tag, nowMs});
        }
        break;
    case CommandReadProperties:
        if (knows(tag))
            reply = propertiesReply(tag, nowMs);
        break;
    case CommandWrite: {
        const auto word = static_cast<std::uint16_t>((static_cast<std::uint8_t>(request[4]) << 8) |
                                                     static_cast<std::uint8_t>(request[5]));
        // A write always gets one byte back, even for an unknown tag.
        reply = QByteArray(1, static_cast<char>(acceptWrite(tag, word, nowMs) ? LinkAck : LinkNak));
        break;
    }
    default:
        break;
    }
}

QByteArray DriveModel::readReply(int tag, std::int64_t nowMs)
{
    QByteArray reply;
    reply.append(static_cast<char>(LinkStx));
    reply.append(static_cast<char>(CommandRead));
    appendWord(reply, value(tag, nowMs));
    appendCheck(reply);
    return reply;
}

QByteArray DriveModel::propertiesReply(int tag, std::int64_t nowMs)
{
    const ParamRecord& r = record(tag);
    QByteArray reply;
    reply.append(static_cast<char>(LinkStx));
    reply.append(static_cast<char>(CommandReadProperties));
    appendWord(reply, r.Min);
    // The reply is 12 bytes: 0x02, the command, five words and the check; Attributes goes out in
    // its low 16 bits only.
    appendWord(reply, tag == 1 ? highestTag_ : r.Max);
    appendWord(reply, static_cast<std::int32_t>(r.Attributes));
    appendWord(reply, r.Preset);
    appendWord(reply, value(tag, nowMs));
    appendCheck(reply);
    return reply;
}

bool DriveModel::acceptWrite(int tag, std::uint16_t word, std::int64_t nowMs)
{
    if (!knows(tag)) {
        // An unknown tag is logged with its raw word, since it has no unsigned bit to decode by.
        writes_.push_back({tag, word, false});
        return false;
    }
    const std::int32_t v = RetrieveData(static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF),
                                        isUnsigned(tag));
    ParamRecord& r = image_[static_cast<std::size_t>(tag)];
    bool accepted = true;
    // The refusal list is checked first, so it covers the save, load and drive-command tags too.
    if (faults_.refusedTags.count(tag) != 0) {
        accepted = false;
    } else if (tag == TagSaveParameters) {
        r.Value = v;
        // Only 1 starts a save, and any other value cancels a running one. Example: a save written
        // at 1000 ms with the default 500 ms reads 1 until nowMs reaches 1500.
        saveEndsAt_ = v == 1 ? nowMs + saveDurationMs_ : -1;
    } else if (tag == TagLoadParameters) {
        r.Value = 0;
    } else if (tag == TagDriveCommand) {
        // Taken; what the drive then does is no longer the link's business.
    } else {
        // Without a state tag in the image, the drive counts as stopped. Example: with Min -10 and
        // Max 10, a value of 11 is refused whatever the state.
        const std::int32_t state = knows(TagDriveState) ? record(TagDriveState).Value : 0;
        const bool stopped = state == 0 || state == 8;
        accepted = (r.Attributes & AttrReadOnly) == 0 && v >= r.Min && v <= r.Max &&
                   ((r.Attributes & AttrIcr) == 0 || stopped);
        if (accepted)
            r.Value = v;
    }
    writes_.push_back({tag, v, accepted});
    return accepted;
}

std::int32_t DriveModel::value(int tag, std::int64_t nowMs)
{
    settleSave(nowMs);
    return knows(tag) ? record(tag).Value : 0;
}

void DriveModel::setValue(int tag, std::int32_t value)
{
    if (knows(tag))
        image_[static_cast<std::size_t>(tag)].Value = value;
}

void DriveModel::settleSave(std::int64_t nowMs)
{
    // The end is noticed lazily, on the next byte or value() call after saveEndsAt_; -1 means no
    // save is running.
    if (saveEndsAt_ >= 0 && nowMs >= saveEndsAt_) {
        saveEndsAt_ = -1;
        setValue(TagSaveParameters, 0);
    }
}

std::vector<TimedByte> DriveModel::spoilt(const QByteArray& reply)
{
    // Every non-empty reply counts, one-byte write answers included, so spoilEvery 3 hits replies
    // 3, 6 and 9 of any kind.
    ++replies_;
    std::vector<TimedByte> bytes;
    for (char c : reply)
        bytes.push_back({static_cast<std::uint8_t>(c), 0});
    bool spoil = false;
    if (faults_.spoil != ReplySpoil::None) {
        // spoilEvery outranks the rest. Otherwise spoilAfter replies pass before spoilCount
        // replies are spoilt: with spoilAfter 2 and spoilCount 1, only reply 3 is spoilt.
        if (faults_.spoilEvery > 0) {
            spoil = replies_ % faults_.spoilEvery == 0;
        } else if (faults_.spoilAfter > 0) {
            --faults_.spoilAfter;
        } else if (faults_.spoilCount > 0) {
            --faults_.spoilCount;
            spoil = true;
        }
    }
    if (spoil)
        spoilBytes(bytes, faults_.spoil, faults_.position, faults_.surplusByte, faults_.lateUs);
    // Extras act on the bytes as the main fault left them, so two faults can stack on one reply.
    for (const DriveFaults::Extra& e : faults_.extra) {
        if ((e.every > 0 && replies_ % e.every == 0) || e.reply == replies_)
            spoilBytes(bytes, e.spoil, e.position, e.surplusByte, e.lateUs);
    }
    return bytes;
}

void DriveModel::spoilBytes(std::vector<TimedByte>& bytes, ReplySpoil spoil, int position, std::uint8_t surplusByte,
                            std::int64_t lateUs)
{
    const auto size = static_cast<int>(bytes.size());
    // An extra fault that follows a Drop finds no bytes here.
    if (size == 0)
        return;
    // A position out of range means the last byte; BadCheck ignores position and always flips the
    // last byte.
    const int at = position < 0 || position >= size ? size - 1 : position;
    const auto it = bytes.begin() + at;
    switch (spoil) {
    case ReplySpoil::BadCheck:
        bytes.back().byte ^= 0x01;
        break;
    case ReplySpoil::CorruptByte:
        it->byte ^= 0x01;
        break;
    case ReplySpoil::ExtraByte:
        if (position < 0 || position >= size)
            bytes.push_back({surplusByte, lateUs});
        else
            bytes.insert(it, {surplusByte, lateUs});
        break;
    case ReplySpoil::MissingByte:
        // On a one-byte write answer, this leaves nothing to send.
        bytes.erase(it);
        break;
    case ReplySpoil::LateByte:
        for (auto b = it; b != bytes.end(); ++b)
            b->lateUs = lateUs;
        break;
    case ReplySpoil::Drop:
        bytes.clear();
        break;
    case ReplySpoil::None:
        break;
    }
}

}  // namespace vantrel::test
