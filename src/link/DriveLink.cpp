#include "link/DriveLink.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vantrel {

namespace {

const QString kCommunicationError = QStringLiteral("Communication Error");
const QString kCommunicationsError = QStringLiteral("Communications Error");
const QString kWriteErrorTitle = QStringLiteral("Write Error");

QString decimal(long long n)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

std::uint8_t byteAt(const QByteArray& bytes, qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); }

// A read reply whose value holds the start byte (byte 0) can be the one reply that passes every
// check while the stream slips: a surplus start byte inside it passes the check when the reply's
// own check byte is the start byte too, and if the next reply lacks its start byte, the left-over
// check byte takes that place and the stream is back in step with the counts even. The left-over
// byte follows such a reply within a character, so a wait before the next request shows it.
bool valueHoldsStartByte(const QByteArray& reply)
{
    return byteAt(reply, 2) == byteAt(reply, 0) || byteAt(reply, 3) == byteAt(reply, 0);
}

// A stream read two or three bytes late (as many surplus bytes before) passes the first bytes and
// the check of a reply only where the reply before it ends in the drive's first two bytes, and then
// reads the value as the start byte followed by the second byte or the start byte again. Read again
// so, the tag gives the same value: the rest of the reply behind it is what shows the shift.
bool valueLooksLikeAMultiByteShift(const QByteArray& reply)
{
    return byteAt(reply, 2) == byteAt(reply, 0) && (byteAt(reply, 3) == byteAt(reply, 1) || byteAt(reply, 3) == byteAt(reply, 0));
}

constexpr int kNoSequenceLimit = 1 << 30;

}  // namespace

QString writeErrorText(int tag, const ParamRecord& record)
{
    return QStringLiteral("Could not write value of ") + decimal(record.Value) + QStringLiteral(" to (") + decimal(tag) +
           QStringLiteral(") ") + record.Name;
}

DriveLink::DriveLink(ParameterModel& model, SerialPort& port, DriveLinkTimers timers, DriveLinkEvents events)
    : model_(model), port_(port), timers_(timers), events_(std::move(events))
{
    // After every event the spare-line reader may take the line, if the event left it free.
    timers_.scan.setTickHandler([this] {
        onScanTick();
        serveSpare();
    });
    timers_.reply.setTickHandler([this] {
        onReplyTimeout();
        serveSpare();
    });
    timers_.pause.setTickHandler([this] {
        onPauseEnd();
        serveSpare();
    });
    port_.setReplyReadyHandler([this](const QByteArray& bytes) {
        onReplyReady(bytes);
        serveSpare();
    });
}

DriveLink::~DriveLink()
{
    for (OneShotTimer* timer : {&timers_.scan, &timers_.reply, &timers_.pause}) {
        timer->stop();
        timer->setTickHandler({});
    }
    port_.setReplyReadyHandler({});
}

void DriveLink::start()
{
    ++session_;
    loseSpare();
    // What the reader was handed before came from a line that may have been out of step since.
    spareOutOfStep();
    clearLinkState();
    ReadProp = {};
    // Another drive may be on the line now.
    frame_.reset();
    rearmScanTimer();
}

void DriveLink::stop()
{
    ++session_;
    timers_.scan.stop();
    timers_.reply.stop();
    timers_.pause.stop();
    loseSpare();
    clearLinkState();
    if (spare_)
        spare_->spareLineStopped();
    if (watcher_)
        watcher_->linkStopped();
}

void DriveLink::clearLinkState()
{
    Index = 0;
    GoOffLineFlag = false;
    PendingDriveCommand = 0;
    ReadPropsTag = 0;
    inFlight_ = {};
    pausing_ = false;
    settling_ = false;
    lingering_ = false;
    spareLingering_ = false;
    held_.clear();
    confirming_.reset();
    spareConfirming_.reset();
    badInRow_ = 0;
    sequenceLimit_ = kNoSequenceLimit;
    scanDue_ = false;
    spareUnproven_ = 0;
    spareLimit_ = SpareReadsPerProofMax;
    spareSinceFault_ = 0;
    spareLastDropped_ = false;
    spareSettling_ = false;
    spareResync_ = false;
    spareProofWanted_ = false;
    spareReplyLate_ = false;
    misfit_ = false;
    spareMisfit_ = false;
    propsReply_.clear();
    propsLast_.clear();
    propsDisagreed_ = 0;
    driveValues_.clear();
    spareHanded_.clear();
    spareLingeredLong_ = false;
    port_.setExpectedLength(0);
}

std::optional<std::int32_t> DriveLink::driveValue(int tag) const
{
    if (tag < 0 || static_cast<std::size_t>(tag) >= driveValues_.size())
        return std::nullopt;
    return driveValues_[static_cast<std::size_t>(tag)];
}

void DriveLink::noteDriveValue(int tag, std::int32_t value)
{
    if (tag < 0)
        return;
    if (driveValues_.size() <= static_cast<std::size_t>(tag))
        driveValues_.resize(static_cast<std::size_t>(tag) + 1);
    driveValues_[static_cast<std::size_t>(tag)] = value;
}

WriteNote DriveLink::writeNote(int tag, std::int32_t value) const
{
    return {tag, value, driveValue(tag), model_.state().Origins.of(tag)};
}

std::optional<WriteNote> DriveLink::nextQueuedWrite(int after) const
{
    for (int tag = after + 1; tag <= model_.state().ParamsUB; ++tag) {
        const ParamRecord& r = model_.record(tag);
        if (r.WriteFlag != WriteFlagQueued)
            continue;
        if ((r.Attributes & AttrUnsigned) == 0 && !fitsSignedWord(r.Value))
            return std::nullopt;
        return writeNote(tag, r.Value);
    }
    return std::nullopt;
}

void DriveLink::stopWrites()
{
    ModelState& s = model_.state();
    for (int tag = 0; tag <= s.ParamsUB; ++tag) {
        if (ParamRecord* r = model_.writableRecord(tag); r && r->WriteFlag == WriteFlagQueued)
            r->WriteFlag = WriteFlagNone;
    }
    s.WritesPending = false;
    rearmScanTimer();
    endPass();
    if (events_.writesStopped)
        events_.writesStopped();
}

// ---- Read-all -------------------------------------------------------------------------------

void DriveLink::beginReadAll(int lastTag)
{
    endReadAll();
    ++readAll_;
    owed_.assign(static_cast<std::size_t>(std::max(lastTag + 1, 0)), true);
}

int DriveLink::readAllRemaining() const
{
    int remaining = 0;
    for (std::size_t tag = 0; tag < owed_.size(); ++tag) {
        if (owed_[tag] && model_.record(static_cast<int>(tag)).WriteFlag == WriteFlagNone)
            ++remaining;
    }
    return remaining;
}

int DriveLink::readAllProgress() const
{
    int held = 0;
    for (const HeldValue& h : held_) {
        if (owedToReadAll(h))
            ++held;
    }
    return static_cast<int>(owed_.size()) - readAllRemaining() + held;
}

void DriveLink::endReadAll()
{
    for (std::size_t tag = 0; tag < owed_.size(); ++tag) {
        if (owed_[tag])
            model_.lowerReadFlag(static_cast<int>(tag));
    }
    owed_.clear();
}

// ---- Scheduler ------------------------------------------------------------------------------

void DriveLink::onScanTick()
{
    timers_.scan.stop();
    // The pass starts as soon as the spare read's reply is in, or the spare reader's quiet wait
    // has ended.
    if (port_.isOpen() && (inFlight_.kind == RequestKind::Spare || spareSettling_ || spareLingering_)) {
        scanDue_ = true;
        return;
    }
    scanDue_ = false;
    // Nothing may go out on a closed port, during a pause or while a reply is awaited.
    if (!port_.isOpen() || pausing_ || settling_ || lingering_ || inFlight_.kind != RequestKind::None)
        return;

    if (GoOffLineFlag) {
        GoOffLineFlag = false;
        if (events_.goOffline)
            events_.goOffline();
        return;
    }

    if (PendingDriveCommand != 0) {
        // The drive re-initialises or resets at once: nothing is awaited and nothing more is
        // sent, so neither timer is armed; the link goes down behind the command.
        const std::uint8_t command = PendingDriveCommand;
        PendingDriveCommand = 0;
        if (watcher_) {
            // On record like any other write; no answer comes, so its entry stays "sent,
            // result unknown". One the journal cannot record is not sent, and the link stays.
            const std::uint64_t session = session_;
            ++notifying_;
            const bool recorded = watcher_->aboutToSend(writeNote(TagDriveCommand, command));
            --notifying_;
            if (session != session_)
                return;
            if (!recorded) {
                rearmScanTimer();
                return;
            }
        }
        port_.setExpectedLength(0);
        port_.write(BuildPacket(CommandWrite, TagDriveCommand, command));
        if (events_.goOffline)
            events_.goOffline();
        return;
    }

    Index = 0;
    if (ReadPropsTag >= 1)
        ReadProps(ReadPropsTag);
    else if (!model_.state().WritesPending)
        ReadNext();
    else
        WriteNext();
}

void DriveLink::ReadNext()
{
    const int last = model_.state().ParamsUB;
    int tag = Index;
    while (tag <= last) {
        const ParamRecord& r = model_.record(tag);
        if (r.WriteFlag == WriteFlagNone && r.ReadFlag > 0)
            break;
        ++tag;
    }
    Index = static_cast<std::int16_t>(tag);
    // Values held across a gap wait for the quiet wait at the end of the pass; a byte waiting
    // before the fresh request is one left over from them, and is looked at there.
    if (!held_.empty() && (tag > last || port_.bytesWaiting() > 0)) {
        endSequence(tag > last);
        return;
    }
    if (tag > last) {
        rearmScanTimer();
        endPass();
        return;
    }
    if (held_.empty())
        holdStart_ = Index;
    sequenceStart_ = Index;
    send({RequestKind::Read, Index}, BuildPacket(CommandRead, Index, 0));
}

void DriveLink::WriteNext()
{
    const std::uint64_t session = session_;
    const int last = model_.state().ParamsUB;
    int tag = Index;
    for (;;) {
        while (tag <= last && model_.record(tag).WriteFlag != WriteFlagQueued)
            ++tag;
        Index = static_cast<std::int16_t>(tag);
        if (tag > last) {
            // A chain that started mid-table has not looked below its start: an edit queued
            // there while it ran waits for the next pass, which only comes while writes pend.
            if (!anyWriteQueued())
                model_.state().WritesPending = false;
            rearmScanTimer();
            endPass();
            return;
        }
        const ParamRecord& r = model_.record(tag);
        const bool isUnsigned = (r.Attributes & AttrUnsigned) != 0;
        if (isUnsigned || fitsSignedWord(r.Value)) {
            const std::int32_t value = r.Value;
            if (watcher_) {
                // The watcher may ask the user while nothing is on its way; the link sends
                // nothing of its own accord meanwhile.
                ++notifying_;
                const bool recorded = watcher_->aboutToSend(writeNote(tag, value));
                --notifying_;
                if (session != session_)
                    return;
                if (!recorded) {
                    stopWrites();
                    return;
                }
            }
            send({RequestKind::Write, Index, value}, BuildPacket(CommandWrite, Index, value));
            if (watcher_) {
                if (const std::optional<WriteNote> next = nextQueuedWrite(tag))
                    watcher_->upcoming(*next);
            }
            return;
        }
        if (watcher_)
            watcher_->notSent(writeNote(tag, r.Value));
        // A signed word cannot carry this value, and a clamped one would set the drive to a
        // value nobody chose: the change is dropped and the user told.
        const QString text = writeErrorText(tag, r);
        if (ParamRecord* w = model_.writableRecord(tag))
            w->WriteFlag = WriteFlagNone;
        if (events_.writeSettled)
            events_.writeSettled(tag, false);
        if (!notify(kWriteErrorTitle, text, MessageIcon::Exclamation) || session != session_)
            return;
        ++tag;
    }
}

bool DriveLink::anyWriteQueued() const
{
    for (int tag = 0; tag <= model_.state().ParamsUB; ++tag) {
        if (model_.record(tag).WriteFlag == WriteFlagQueued)
            return true;
    }
    return false;
}

void DriveLink::ReadProps(std::int16_t tag)
{
    send({RequestKind::Properties, tag}, BuildPacket(CommandReadProperties, tag, 0));
}

void DriveLink::onReplyTimeout()
{
    timers_.reply.stop();
    if (!port_.isOpen() || inFlight_.kind == RequestKind::None)
        return;
    const RequestKind kind = inFlight_.kind;
    const int tag = inFlight_.tag;
    inFlight_ = {};
    port_.setExpectedLength(0);
    const qsizetype waiting = port_.discardInput();
    // A value read again for want of proof is not taken on the first read alone.
    if (const std::optional<Confirming> c = std::exchange(confirming_, std::nullopt);
        c && kind == RequestKind::Read && !held_.empty() && held_.back().tag == c->tag)
        held_.pop_back();
    spareConfirming_.reset();
    // While an earlier reply may still be on its way, the spare values since may be replies to
    // the requests before theirs: dropped, not proven.
    if (spareReplyLate_ && spareUnproven_ > 0) {
        spareUnproven_ = 0;
        spareHanded_.clear();
        if (spare_)
            spare_->spareShifted();
    }
    // Nothing at all after 220 ms: nothing was left over, which proves the spare values before;
    // part of a reply may be the rest of a shifted one.
    spareLineQuiet(waiting);
    // This request's reply, or the rest of it, may come yet: waited out before the next spare read.
    spareReplyLate_ = true;
    spareResync_ = true;
    if (kind == RequestKind::Spare) {
        if (waiting == 0)
            spareError(tag, &LinkErrorCounters::NoResponseCount, &DriveLink::HandleNoResponses);
        else
            spareError(tag, &LinkErrorCounters::PacketSizeErrorCount, &DriveLink::HandlePacketSizeErrors);
        return;
    }
    if (kind == RequestKind::Read) {
        // Nothing at all after 220 ms: no byte was left over from the replies before, so they
        // were aligned. Part of a reply: it may be the rest of a shifted one.
        if (waiting != 0) {
            dropPending(Index - holdStart_ + 1);
        } else {
            if (!held_.empty())
                Counters.PacketSizeErrorCount = 0;
            commitPending();
        }
    }
    const bool alive = waiting == 0 ? HandleNoResponses() : HandlePacketSizeErrors();
    if (alive)
        rearmScanTimer();
}

void DriveLink::onPauseEnd()
{
    timers_.pause.stop();
    if (lingering_) {
        lingering_ = false;
        if (!port_.isOpen())
            return;
        if (confirming_)
            askAgain(confirming_->nextRead(Index));
        else
            continueSequence();
        return;
    }
    if (spareLingering_) {
        spareLingering_ = false;
        if (!port_.isOpen())
            return;
        if (spareConfirming_) {
            const std::int16_t tag = spareConfirming_->tag;
            if (port_.bytesWaiting() > 0) {
                // The rest of a reply read off: the value in doubt is not taken.
                spareConfirming_.reset();
                spareDiscarded(port_.discardInput());
                spareResync_ = true;
                spareError(tag, &LinkErrorCounters::PacketSizeErrorCount, &DriveLink::HandlePacketSizeErrors);
                return;
            }
            // As long as a quiet wait and as quiet: it proves the values handed over before.
            spareLineQuiet(0);
            send({RequestKind::Spare, tag}, BuildPacket(CommandRead, spareConfirming_->nextRead(tag), 0));
            return;
        }
        // A byte behind the reply: it was read off, and the line is brought back into step.
        if (port_.bytesWaiting() > 0) {
            spareDiscarded(port_.discardInput());
            spareResync_ = true;
        } else if (std::exchange(spareLingeredLong_, false)) {
            // As long as a quiet wait and as quiet: it proves the values before it.
            spareLineQuiet(0);
        }
        spareLingeredLong_ = false;
        startDuePass();
        return;
    }
    if (settling_) {
        onSettled();
        return;
    }
    if (spareSettling_) {
        onSpareSettled();
        return;
    }
    if (!pausing_)
        return;
    pausing_ = false;
    if (!port_.isOpen())
        return;
    spareDiscarded(port_.discardInput());
    rearmScanTimer();
}

// ---- Replies --------------------------------------------------------------------------------

void DriveLink::onReplyReady(const QByteArray& bytes)
{
    if (!port_.isOpen() || pausing_ || settling_ || lingering_)
        return;
    timers_.reply.stop();
    ParsePacket(bytes);
}

void DriveLink::ParsePacket(const QByteArray& packet)
{
    Counters.NoResponseCount = 0;
    const Request request = inFlight_;
    inFlight_ = {};
    port_.setExpectedLength(0);

    if (request.kind == RequestKind::None) {
        // The port delivers only while a request waits for its reply; a delivery without one
        // is a fault of the serial layer. Unsaved work must survive it, so the link only goes
        // down.
        Q_ASSERT_X(false, "DriveLink::ParsePacket", "reply without a request in flight");
        if (notify(kAppTitle, QStringLiteral("Invalid MSCOMM1.RTHRESHOLD Value in ParsePacket()"),
                   MessageIcon::Critical) &&
            events_.goOffline)
            events_.goOffline();
        return;
    }

    if (packet.size() != replyLength(request.kind)) {
        spareConfirming_.reset();
        // A surplus byte may as well be the rest of a reply read one byte off.
        spareOutOfStep();
        if (request.kind == RequestKind::Read)
            dropPending(Index - holdStart_ + 1);
        if (request.kind == RequestKind::Spare) {
            // The rest of a spoilt reply is waited out by the quiet wait before the next spare
            // read, far longer than a reply takes; the scan keeps its pace.
            spareResync_ = true;
            spareError(request.tag, &LinkErrorCounters::PacketSizeErrorCount, &DriveLink::HandlePacketSizeErrors);
            return;
        }
        if (!HandlePacketSizeErrors())
            return;
        // The rest of a spoilt reply may still be on its way: wait it out, then throw it all
        // away. Nothing is dispatched meanwhile and the scan timer stays off.
        pausing_ = true;
        timers_.pause.start(SizeErrorPauseMs);
        return;
    }
    // A read reply's length is proven only by the quiet wait at the end of its sequence, a spare
    // read's and a read-properties reply's by the line being quiet after it.
    if (request.kind == RequestKind::Write)
        Counters.PacketSizeErrorCount = 0;

    switch (request.kind) {
    case RequestKind::Write:
        ParseAckNak(packet, request.value);
        break;
    case RequestKind::Read:
        ParseReadPacket(packet);
        break;
    case RequestKind::Properties:
        propertiesTag_ = request.tag;
        ParseReadPropPacket(packet);
        break;
    case RequestKind::Spare:
        ParseSparePacket(packet, request.tag);
        break;
    case RequestKind::None:
        break;
    }
}

void DriveLink::ParseAckNak(const QByteArray& packet, std::int32_t sentValue)
{
    const int tag = Index;
    if (byteAt(packet, 0) == LinkAck) {
        Counters.WriteRetryCount = 0;
        noteDriveValue(tag, sentValue);
        if (watcher_)
            watcher_->answered(tag, true);
        // An edit made while the write was on its way stays queued: the drive has only the
        // older value, and the next pass sends the newer one.
        if (ParamRecord* r = model_.writableRecord(tag); r && r->Value == sentValue)
            r->WriteFlag = WriteFlagNone;
        if (events_.writeSettled)
            events_.writeSettled(tag, true);
        Index = static_cast<std::int16_t>(tag + 1);
        if (Index <= model_.state().ParamsUB) {
            WriteNext();
        } else {
            rearmScanTimer();
            endPass();
        }
        // The rules of the tag last edited, whichever tag the drive has just taken.
        model_.UpdateLinkedParameters(model_.state().ModifyTag);
        return;
    }

    bool alive = true;
    if (++Counters.WriteRetryCount >= 3) {
        alive = notify(kWriteErrorTitle, writeErrorText(tag, model_.record(tag)), MessageIcon::Exclamation);
        if (ParamRecord* r = model_.writableRecord(tag))
            r->WriteFlag = WriteFlagNone;
        Counters.WriteRetryCount = 0;
        if (watcher_)
            watcher_->answered(tag, false);
        if (events_.writeSettled)
            events_.writeSettled(tag, false);
        if (alive)
            Index = static_cast<std::int16_t>(tag + 1);
    }
    if (alive)
        rearmScanTimer();
}

void DriveLink::ParseReadPacket(const QByteArray& packet)
{
    const int tag = Index;
    // The reply to a read again of a value that holds the start byte, or any other reply, which
    // ends that doubt.
    const std::optional<Confirming> confirming = std::exchange(confirming_, std::nullopt);
    // The value in doubt is the one held last.
    const bool again = confirming && confirming->tag == tag && !held_.empty() && held_.back().tag == tag;
    if (again && confirming->probing) {
        // The reply of the tag read in between: its value is not needed, only its fit.
        const bool checkOk = replyCheckOk(packet);
        if (checkOk && frame_.fits(packet)) {
            Counters.BccErrorCount = 0;
            badInRow_ = 0;
            confirming_ = Confirming{confirming->tag, confirming->value, confirming->disagreements, confirming->probe};
            askAgain(Index);
            return;
        }
        spareOutOfStep();
        if (!checkOk) {
            ++badInRow_;
            if (!HandleBCCErrors())
                return;
            // A spoilt reply, or one read two bytes late: read once more, still late it does not
            // fit, and a line that spoils every other reply gets this read through.
            if (badInRow_ < 2 && port_.bytesWaiting() == 0) {
                confirming_ = confirming;
                askAgain(*confirming->probe);
                return;
            }
        }
        // The stream is late: the value in doubt and those held before it are read again.
        held_.pop_back();
        misfit_ = true;
        sendControl(LinkEot);
        endSequence(false);
        return;
    }
    if (replyCheckOk(packet) && !frame_.fits(packet)) {
        // Read one byte off (or the drive has changed its first bytes): the values held since the
        // last proof may be off as well. The quiet wait tells which, and the held tags and this
        // one are read again either way.
        spareOutOfStep();
        misfit_ = true;
        sendControl(LinkEot);
        endSequence(false);
        return;
    }
    if (replyCheckOk(packet)) {
        Counters.BccErrorCount = 0;
        badInRow_ = 0;
        const bool isUnsigned = (model_.record(tag).Attributes & AttrUnsigned) != 0;
        const std::int32_t value = RetrieveData(byteAt(packet, 2), byteAt(packet, 3), isUnsigned);
        const HeldValue held{static_cast<std::int16_t>(tag), byteAt(packet, 2), byteAt(packet, 3), readAll_};
        if (again)
            held_.back() = held;
        else
            held_.push_back(held);
        if (valueHoldsStartByte(packet) && !(again && value == confirming->value)) {
            const int disagreements = again ? confirming->disagreements + 1 : 0;
            if (driveValue(tag) != value && disagreements < kMostDisagreements) {
                confirming_ = Confirming{static_cast<std::int16_t>(tag), value, disagreements};
                if (valueLooksLikeAMultiByteShift(packet)) {
                    if (chooseProbe(*confirming_, packet)) {
                        askAgain(*confirming_->probe);
                        return;
                    }
                    // The rest of the reply would follow within characters: waited for first,
                    // also before the read in between while a stream one byte late could have
                    // passed unseen (the first bytes not proven yet).
                    lingering_ = true;
                    timers_.pause.start(SettleMs + port_.roundTripMs());
                    return;
                }
                askAgain(Index);
                return;
            }
            Index = static_cast<std::int16_t>(tag + 1);
            lingering_ = true;
            timers_.pause.start(trailingByteWaitMs(tag, value));
            return;
        }
    } else {
        // As for a spare reply: the spare values before it are not proven by the count.
        spareOutOfStep();
        ++badInRow_;
        if (!HandleBCCErrors())
            return;
        if (again) {
            // The value in doubt is asked for again while the line allows, else left for the
            // next pass: a line that spoils every other reply would spoil each second read.
            const int disagreements = confirming->disagreements + 1;
            if (disagreements < kMostDisagreements && badInRow_ < 2 && port_.bytesWaiting() == 0) {
                confirming_ = Confirming{static_cast<std::int16_t>(tag), confirming->value, disagreements};
                askAgain(Index);
                return;
            }
            if (!held_.empty() && held_.back().tag == tag)
                held_.pop_back();
        }
    }

    Index = static_cast<std::int16_t>(tag + 1);
    continueSequence();
}

void DriveLink::askAgain(std::int16_t readTag)
{
    sendControl(LinkEot);
    if (port_.bytesWaiting() > 0) {
        // A byte behind the reply has come already: the stream is off.
        confirming_.reset();
        if (!held_.empty())
            held_.pop_back();
        endSequence(false);
        return;
    }
    // Asked for in the value in doubt's name, whichever tag is read.
    send({RequestKind::Read, Index}, BuildPacket(CommandRead, readTag, 0));
}

bool DriveLink::chooseProbe(Confirming& c, const QByteArray& reply) const
{
    c.probe = probeTag(c.tag, byteAt(reply, 0));
    c.probing = c.probe.has_value() && frame_.guards();
    return c.probing;
}

std::optional<std::int16_t> DriveLink::probeTag(int tag, std::uint8_t startByte) const
{
    const auto holdsNone = [startByte](std::uint16_t word) {
        return (word >> 8) != startByte && (word & 0xFF) != startByte;
    };
    // Read two or three bytes late, every reply that passes holds the start byte in its value: a
    // value that holds none was read in step, and the drive's reply to it ends in no first bytes.
    // The latest read is the likeliest to read so still.
    for (auto h = held_.rbegin(); h != held_.rend(); ++h) {
        if (h->tag != tag && holdsNone(static_cast<std::uint16_t>((h->high << 8) | h->low)))
            return h->tag;
    }
    for (auto h = spareHanded_.rbegin(); h != spareHanded_.rend(); ++h) {
        if (h->first != tag && holdsNone(static_cast<std::uint16_t>(h->second)))
            return static_cast<std::int16_t>(h->first);
    }
    std::optional<std::int16_t> nearest;
    for (std::size_t t = 0; t < driveValues_.size() && t <= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()); ++t) {
        const std::optional<std::int32_t>& v = driveValues_[t];
        const int candidate = static_cast<int>(t);
        if (!v || candidate == tag || !holdsNone(static_cast<std::uint16_t>(*v)))
            continue;
        if (!nearest || std::abs(candidate - tag) < std::abs(*nearest - tag))
            nearest = static_cast<std::int16_t>(candidate);
    }
    return nearest;
}

void DriveLink::continueSequence()
{
    // The drive sends nothing before our next byte: anything waiting now is surplus, and the
    // stream may already be off by it. Two bad check bytes in a row are most likely a stream read
    // one byte off: it is ended before a third takes the link down.
    if (port_.bytesWaiting() > 0 || badInRow_ >= 2) {
        sendControl(LinkEot);
        endSequence(false);
    } else if (Index > model_.state().ParamsUB) {
        sendControl(LinkEot);
        endSequence(true);
    } else if (Index - sequenceStart_ >= sequenceLimit_) {
        // A line that has just shifted gets shorter sequences, each proven before the next.
        sendControl(LinkEot);
        endSequence(false);
    } else if (model_.record(Index).ReadFlag > 0) {
        // The drive streams the next tag; its reply is handled here again.
        send({RequestKind::Read, Index}, QByteArray(1, static_cast<char>(LinkAck)));
    } else {
        sendControl(LinkEot);
        ReadNext();
    }
}

void DriveLink::endSequence(bool passOver)
{
    if (passOver && spare_ && heldChangesNothing()) {
        // Storing what was read would change nothing: a shifted stream has nothing to spoil, and
        // the reader has the line at once. The next pass falls due as after a quiet wait.
        held_.clear();
        badInRow_ = 0;
        rearmScanTimer();
        endPass();
        return;
    }
    // Quiet for a moment: what arrives now was left over from a shifted stream.
    settling_ = true;
    passOverAfterSettle_ = passOver;
    // On a network the bytes of a reply may come in several pieces, as far apart as a round trip.
    timers_.pause.start(SettleMs + port_.roundTripMs());
}

void DriveLink::onSettled()
{
    if (!propsReply_.isEmpty()) {
        onPropertiesSettled();
        return;
    }
    settling_ = false;
    if (!port_.isOpen())
        return;
    const qsizetype leftOver = port_.discardInput();
    const bool misfit = std::exchange(misfit_, false);
    if (misfit)
        frame_.misfitSettled(leftOver == 0);
    // The line is back in step for the spare reader too.
    spareLineQuiet(leftOver);
    spareResync_ = false;
    const bool shifted = leftOver > 0 || misfit;
    const int length = Index - holdStart_;
    badInRow_ = 0;
    if (!shifted) {
        // Only now is every reply of the sequence known to have had the expected length.
        Counters.PacketSizeErrorCount = 0;
        commitPending();
        sequenceLimit_ = sequenceLimit_ >= kNoSequenceLimit / 2 ? kNoSequenceLimit : sequenceLimit_ * 2;
    } else {
        // Where the shift began is unknown: everything held is read again, from a fresh request
        // for the first tag it came from, in shorter sequences.
        dropPending(length);
        Index = holdStart_;
        // Bytes beyond the replies: a reply of the wrong length, counted as such. A reply that did
        // not fit on a line that then was quiet had its length.
        if (leftOver > 0 && !HandlePacketSizeErrors())
            return;
    }
    // A link that is going down finishes its sequence but reads nothing again.
    if ((shifted && GoOffLineFlag) || (passOverAfterSettle_ && !shifted)) {
        // The quiet wait was part of the gap between passes.
        rearmScanTimer(ScanIntervalMs - SettleMs);
        endPass();
        return;
    }
    ReadNext();
}

bool DriveLink::owedToReadAll(const HeldValue& h) const
{
    return h.readAll == readAll_ && h.tag >= 0 && static_cast<std::size_t>(h.tag) < owed_.size() &&
           owed_[static_cast<std::size_t>(h.tag)];
}

bool DriveLink::heldChangesNothing() const
{
    for (const HeldValue& h : held_) {
        // A value a read-all waits for is proven before it counts as read.
        if (owedToReadAll(h))
            return false;
        const ParamRecord& r = model_.record(h.tag);
        if (r.WriteFlag == WriteFlagNone && RetrieveData(h.high, h.low, (r.Attributes & AttrUnsigned) != 0) != r.Value)
            return false;
    }
    return true;
}

void DriveLink::commitPending()
{
    for (const HeldValue& h : held_) {
        if (ParamRecord* r = model_.writableRecord(h.tag)) {
            const std::int32_t value = RetrieveData(h.high, h.low, (r->Attributes & AttrUnsigned) != 0);
            noteDriveValue(h.tag, value);
            // A tag with a queued write keeps the value that waits to be written.
            if (r->WriteFlag == WriteFlagNone)
                r->Value = value;
        }
        if (owedToReadAll(h)) {
            owed_[static_cast<std::size_t>(h.tag)] = false;
            model_.lowerReadFlag(h.tag);
        }
    }
    held_.clear();
    confirming_.reset();
}

void DriveLink::dropPending(int replies)
{
    held_.clear();
    confirming_.reset();
    // The next sequences are shorter, so that a line with a fault every few replies still gets
    // clean sequences through.
    sequenceLimit_ = std::max(1, replies / 2);
}

void DriveLink::ParseReadPropPacket(const QByteArray& packet)
{
    if (!replyCheckOk(packet)) {
        // ReadPropsTag stays set: the next tick asks again.
        if (HandleBCCErrors())
            rearmScanTimer();
        return;
    }
    Counters.BccErrorCount = 0;
    // A reply read one byte late passes its check when its check byte equals the start byte; its
    // last byte is then left over, which a quiet moment shows.
    propsReply_ = packet;
    settling_ = true;
    timers_.pause.start(SettleMs + port_.roundTripMs());
}

void DriveLink::onPropertiesSettled()
{
    settling_ = false;
    const QByteArray reply = std::exchange(propsReply_, {});
    if (!port_.isOpen())
        return;
    const qsizetype leftOver = port_.discardInput();
    spareLineQuiet(leftOver);
    if (leftOver > 0) {
        // ReadPropsTag stays set: the next tick asks again.
        if (HandlePacketSizeErrors())
            rearmScanTimer();
        return;
    }
    // A byte too many in front and one too few within a reply leave nothing over, and pass the
    // check when the byte lost equals the start byte: the values are then read one byte off.
    // Whatever the values, such a reply differs from an aligned one in its first bytes, so a
    // reply is taken only when the next one agrees with it in all but the live value. (Two
    // replies in a row spoilt by the same two faults alike would still agree.)
    const bool agrees = propsLast_.size() == reply.size() && propsLast_.first(10) == reply.first(10);
    if (!agrees) {
        const bool hadOne = !propsLast_.isEmpty();
        propsLast_ = reply;
        // Replies that keep disagreeing are a line that spoils them: counted as such.
        if (hadOne && ++propsDisagreed_ >= 2 && !HandlePacketSizeErrors())
            return;
        rearmScanTimer(0);
        return;
    }
    propsLast_.clear();
    propsDisagreed_ = 0;
    Counters.PacketSizeErrorCount = 0;
    const bool isUnsigned = (model_.record(propertiesTag_).Attributes & AttrUnsigned) != 0;
    ReadProp = decodePropertiesReply(reply, isUnsigned);
    if (ReadPropsTag == propertiesTag_)
        ReadPropsTag = 0;
    rearmScanTimer();
    if (events_.propertiesReceived)
        events_.propertiesReceived(ReadProp);
}

// ---- The spare line -------------------------------------------------------------------------

void DriveLink::setSpareReader(SpareLineReader* reader)
{
    if (reader == spare_)
        return;
    // A read on its way is handled as any other (the line stays aligned), but its value is no
    // longer the reader's that asked, nor the new one's.
    loseSpare();
    spare_ = reader;
    spareAsker_ = nullptr;
    // The values the reader that let go was handed are its own to drop.
    spareUnproven_ = 0;
    spareHanded_.clear();
    spareProofWanted_ = false;
    serveSpare();
}

void DriveLink::proveSpareValues()
{
    spareProofWanted_ = true;
    serveSpare();
}

void DriveLink::serveSpare()
{
    // Only between passes (the scan timer runs), with nothing awaited, no pause or quiet wait,
    // no message open and the link not on its way down.
    if (!spare_ || notifying_ > 0 || !port_.isOpen() || inFlight_.kind != RequestKind::None || pausing_ || settling_ ||
        lingering_ || spareSettling_ || spareLingering_ || GoOffLineFlag || !timers_.scan.isActive())
        return;
    // A quiet wait first: after a spoilt reply, when a byte waits that nobody asked for, after
    // the reads allowed between proofs (at the end of the reader's unit, or at once when a shift
    // has just been found, so that the counters are cleared by a clean proof soon), or when the
    // reader wants its values proven.
    const bool proofDue =
        spareUnproven_ >= spareLimit_ && (spareLimit_ < SpareReadsPerProofMax || spare_->spareAtUnitEnd());
    if (spareResync_ || spareReplyLate_ || port_.bytesWaiting() > 0 || (spareUnproven_ > 0 && (proofDue || spareProofWanted_))) {
        startSpareSettle();
        return;
    }
    const int tag = spare_->nextSpareRead();
    if (tag < 0 || tag > std::numeric_limits<std::int16_t>::max())
        return;
    spareAsker_ = spare_;
    send({RequestKind::Spare, static_cast<std::int16_t>(tag)}, BuildPacket(CommandRead, static_cast<std::int16_t>(tag), 0));
}

void DriveLink::ParseSparePacket(const QByteArray& packet, int tag)
{
    // A read again of a value that holds the start byte ends its doubt whatever the reply.
    const std::optional<Confirming> confirming = std::exchange(spareConfirming_, std::nullopt);
    // A bad check byte may be the one reply that brought a shifted stream back into step (one
    // byte too many before it, one too few in it): the count of bytes no longer shows the shift.
    if (!replyCheckOk(packet)) {
        spareOutOfStep();
        // A spoilt reply while a value is in doubt: the same read once more before the reader is
        // told, else a line that spoils every other reply meets it at the same place each time and
        // the value never comes through. Read two bytes late, the next reply does not fit either.
        if (confirming && confirming->tag == tag && !confirming->spoilt && port_.bytesWaiting() == 0 &&
            Counters.BccErrorCount + 1 < 3) {
            ++Counters.BccErrorCount;
            spareConfirming_ = confirming;
            spareConfirming_->spoilt = true;
            const std::int16_t read = confirming->probing ? *confirming->probe : static_cast<std::int16_t>(tag);
            send({RequestKind::Spare, static_cast<std::int16_t>(tag)}, BuildPacket(CommandRead, read, 0));
            return;
        }
        spareResync_ = true;
        spareError(tag, &LinkErrorCounters::BccErrorCount, &DriveLink::HandleBCCErrors);
        return;
    }
    if (!frame_.fits(packet)) {
        // Read one byte off, or new first bytes from the drive: the quiet wait tells which.
        spareOutOfStep();
        spareResync_ = true;
        spareMisfit_ = true;
        spareError(tag, &LinkErrorCounters::PacketSizeErrorCount, &DriveLink::HandlePacketSizeErrors);
        return;
    }
    Counters.BccErrorCount = 0;
    // The drive sends nothing unasked: a byte waiting now is surplus, and the reply may have been
    // read one byte off.
    if (port_.bytesWaiting() > 0) {
        spareDiscarded(port_.discardInput());
        spareResync_ = true;
        spareError(tag, &LinkErrorCounters::PacketSizeErrorCount, &DriveLink::HandlePacketSizeErrors);
        return;
    }
    // The reply's length is proven only with the rest, by the next quiet wait.
    const bool isUnsigned = (model_.record(tag).Attributes & AttrUnsigned) != 0;
    const std::int32_t value = RetrieveData(byteAt(packet, 2), byteAt(packet, 3), isUnsigned);
    const bool again = confirming && confirming->tag == tag;
    if (again && confirming->probing) {
        // The reply of the tag read in between fitted, and nothing came behind it: now the second
        // read.
        spareConfirming_ = Confirming{confirming->tag, confirming->value, confirming->disagreements, confirming->probe};
        send({RequestKind::Spare, static_cast<std::int16_t>(tag)}, BuildPacket(CommandRead, static_cast<std::int16_t>(tag), 0));
        return;
    }
    if (valueHoldsStartByte(packet) && driveValue(tag) != value && !(again && value == confirming->value)) {
        // Held back from the reader until a second read agrees; the reader's read is still on its
        // way, and a pass that falls due waits for it.
        const int disagreements = again ? confirming->disagreements + 1 : 0;
        if (disagreements < kMostDisagreements) {
            spareConfirming_ = Confirming{static_cast<std::int16_t>(tag), value, disagreements};
            if (valueLooksLikeAMultiByteShift(packet)) {
                if (chooseProbe(*spareConfirming_, packet)) {
                    send({RequestKind::Spare, static_cast<std::int16_t>(tag)}, BuildPacket(CommandRead, *spareConfirming_->probe, 0));
                    return;
                }
                // The rest of the reply would follow within characters: waited for first (and
                // before the read in between while the first bytes are not proven).
                spareLingering_ = true;
                timers_.pause.start(SettleMs + port_.roundTripMs());
                return;
            }
            send({RequestKind::Spare, static_cast<std::int16_t>(tag)},
                 BuildPacket(CommandRead, static_cast<std::int16_t>(tag), 0));
            return;
        }
    }
    if (SpareLineReader* reader = std::exchange(spareAsker_, nullptr); reader && reader == spare_) {
        ++spareUnproven_;
        ++spareSinceFault_;
        spareLastDropped_ = false;
        spareHanded_.emplace_back(tag, value);
        reader->spareValue(tag, value);
        // Proven soon, so that the next rounds read it once: until then each would read the tag in
        // between and the second read again.
        if (again && confirming->probe && value == confirming->value)
            spareProofWanted_ = true;
    }
    if (valueHoldsStartByte(packet) && !(again && value == confirming->value)) {
        spareLingering_ = true;
        const int waitMs = trailingByteWaitMs(tag, value);
        spareLingeredLong_ = waitMs > TrailingByteWaitMs;
        timers_.pause.start(waitMs);
        return;
    }
    if (scanDue_) {
        scanDue_ = false;
        onScanTick();
    }
}

void DriveLink::spareError(int tag, std::uint8_t LinkErrorCounters::*counter, bool (DriveLink::*handle)())
{
    if (SpareLineReader* reader = std::exchange(spareAsker_, nullptr); reader && reader == spare_)
        reader->spareFailed(tag);
    // Only the third error of a kind in a row shows a message: the scan timer is held while it may
    // be open, and the next pass comes a scan interval later, as after the scan's own errors.
    // Before that the scan keeps its pace, however often a noisy line spoils a spare reply.
    // A pass that fell due meanwhile goes out now, or after the quiet wait that brings the line
    // back into step, so that it does not read the rest of a spoilt reply.
    if (Counters.*counter + 1 < 3) {
        (this->*handle)();
        startDuePass();
        return;
    }
    timers_.scan.stop();
    scanDue_ = false;
    if ((this->*handle)())
        rearmScanTimer();
}

void DriveLink::startDuePass()
{
    if (scanDue_ && spareResync_) {
        startSpareSettle();
    } else if (scanDue_) {
        scanDue_ = false;
        onScanTick();
    }
}

void DriveLink::startSpareSettle()
{
    spareSettling_ = true;
    // Through a device server a byte left over may still be on its way a round trip later; a
    // reply that did not come in time may come as late again.
    timers_.pause.start((spareReplyLate_ ? ReplyTimeoutMs : SettleMs) + port_.roundTripMs());
}

void DriveLink::onSpareSettled()
{
    spareSettling_ = false;
    spareProofWanted_ = false;
    const bool resync = std::exchange(spareResync_, false);
    if (!port_.isOpen())
        return;
    const int unproven = spareUnproven_;
    const qsizetype leftOver = port_.discardInput();
    if (std::exchange(spareMisfit_, false))
        frame_.misfitSettled(leftOver == 0);
    spareLineQuiet(leftOver);
    // Whatever was late has come, or was waited out as long as a reply may take.
    spareReplyLate_ = false;
    if (leftOver == 0) {
        // Every reply since the last proof had its length: the scan's rule for its own quiet wait.
        Counters.PacketSizeErrorCount = 0;
        if (unproven > 0 && !resync)
            spareLimit_ = std::min(SpareReadsPerProofMax, spareLimit_ * 2);
    } else if (!resync) {
        // Bytes beyond the replies: a reply of the wrong length, counted as such. (After a spoilt
        // reply they are its rest, and it was counted already.)
        if (!HandlePacketSizeErrors())
            return;
    }
    if (scanDue_) {
        scanDue_ = false;
        onScanTick();
    }
}

void DriveLink::spareLineQuiet(qsizetype leftOver)
{
    if (leftOver > 0) {
        spareOutOfStep();
        return;
    }
    frame_.proven();
    for (const auto& [tag, value] : spareHanded_)
        noteDriveValue(tag, value);
    spareHanded_.clear();
    if (spareUnproven_ == 0)
        return;
    spareUnproven_ = 0;
    if (spare_)
        spare_->spareProven();
}

int DriveLink::trailingByteWaitMs(int tag, std::int32_t value) const
{
    // A value read one byte late differs from the one the drive holds; one the drive was proven
    // to hold cannot be such a reading of it.
    if (driveValue(tag) == value)
        return TrailingByteWaitMs;
    return SettleMs + port_.roundTripMs();
}

void DriveLink::spareOutOfStep()
{
    // Where the shift began is unknown: the next proofs come after half as many reads as came
    // clean before this fault, so that a line with a fault every few replies still gets clean
    // ones through, and a fault seldom costs many values.
    if (spareSinceFault_ > 0) {
        spareLimit_ = std::clamp(spareSinceFault_ / 2, 1, SpareReadsPerProofMax);
        spareSinceFault_ = 0;
    }
    if (spareUnproven_ == 0)
        return;
    if (frame_.guards() && !spareReplyLate_) {
        // A shift shows at the first reply it reaches, by its first bytes or by a byte left over
        // before the next request: only the reply before that one can have been read off. The
        // same fault found again (the rest of the reply at the quiet wait) drops nothing more.
        if (!spareLastDropped_) {
            spareLastDropped_ = true;
            --spareUnproven_;
            if (!spareHanded_.empty())
                spareHanded_.pop_back();
            if (spare_)
                spare_->spareLastShifted();
        }
        return;
    }
    spareUnproven_ = 0;
    spareHanded_.clear();
    if (spare_)
        spare_->spareShifted();
}

void DriveLink::spareDiscarded(qsizetype count)
{
    if (count > 0)
        spareOutOfStep();
}

void DriveLink::loseSpare()
{
    spareConfirming_.reset();
    if (SpareLineReader* reader = std::exchange(spareAsker_, nullptr);
        reader && reader == spare_ && inFlight_.kind == RequestKind::Spare)
        reader->spareFailed(inFlight_.tag);
}

bool DriveLink::HandleBCCErrors()
{
    return countError(Counters.BccErrorCount, kCommunicationError,
                      QStringLiteral("Invalid BCC. Check connections and power. Switching OffLine."));
}

bool DriveLink::HandlePacketSizeErrors()
{
    return countError(Counters.PacketSizeErrorCount, kCommunicationsError,
                      QStringLiteral("Incorrect Packet Size! Check connections and power. Switching OffLine."));
}

bool DriveLink::HandleNoResponses()
{
    return countError(Counters.NoResponseCount, kCommunicationsError,
                      QStringLiteral("Drive not Responding! Check connections and power. Switching OffLine."));
}

bool DriveLink::countError(std::uint8_t& counter, const QString& title, const QString& text)
{
    if (++counter < 3)
        return true;
    counter = 0;
    // Once the link is going down, one message has said so: a line that spoils every reply of a
    // long read sequence would otherwise raise a box every third tag.
    if (!GoOffLineFlag && !notify(title, text, MessageIcon::Exclamation))
        return false;
    GoOffLineFlag = true;
    return true;
}

// ---- Helpers --------------------------------------------------------------------------------

QByteArray DriveLink::BuildPacket(std::int16_t command, std::int16_t tag, std::int32_t newValue) const
{
    // A tag beyond the table reads as a zero record, so it goes out signed.
    const bool isUnsigned = (model_.record(tag).Attributes & AttrUnsigned) != 0;
    return vantrel::BuildPacket(command, tag, newValue, isUnsigned);
}

void DriveLink::send(Request request, const QByteArray& bytes)
{
    // A reply that came after its request had timed out still waits in the input. Taken for the
    // answer to a fresh request, it would shift every value of a read sequence by one tag.
    // Thrown away, bytes may also have been the rest of a shifted stream: the spare values since
    // the last proof go with them.
    if (bytes.front() == static_cast<char>(LinkStx))
        spareDiscarded(port_.discardInput());
    // The expected length is set before the bytes go out, so the reply cannot outrun it.
    inFlight_ = request;
    port_.setExpectedLength(replyLength(request.kind));
    port_.write(bytes);
    // Through a device server the reply comes a round trip later than on the line itself.
    timers_.reply.start(ReplyTimeoutMs + port_.roundTripMs());
    if (request.kind == RequestKind::Write && events_.writeSent)
        events_.writeSent(request.tag);
}

void DriveLink::sendControl(std::uint8_t byte) { port_.write(QByteArray(1, static_cast<char>(byte))); }

void DriveLink::rearmScanTimer(int ms)
{
    if (port_.isOpen())
        timers_.scan.start(ms);
}

void DriveLink::endPass()
{
    ++PassCount;
    if (events_.passEnded)
        events_.passEnded(PassCount);
}

bool DriveLink::notify(const QString& title, const QString& text, MessageIcon icon)
{
    const std::uint64_t session = session_;
    ++notifying_;
    if (MessagePrompt* prompt = model_.seam().messages)
        prompt->message(title, text, icon, MessageButtons::Ok);
    --notifying_;
    return session == session_;
}

int DriveLink::replyLength(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Write:
        return WriteReplyLength;
    case RequestKind::Read:
    case RequestKind::Spare:
        return ReadReplyLength;
    case RequestKind::Properties:
        return PropertiesReplyLength;
    case RequestKind::None:
        break;
    }
    return 0;
}

}  // namespace vantrel
