#include "link/DriveLink.h"

#include <QtGlobal>

#include <charconv>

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

QString writeErrorText(int tag, const ParamRecord& record)
{
    return QStringLiteral("Could not write value of ") + decimal(record.Value) + QStringLiteral(" to (") + decimal(tag) +
           QStringLiteral(") ") + record.Name;
}

std::uint8_t byteAt(const QByteArray& bytes, qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); }

}  // namespace

DriveLink::DriveLink(ParameterModel& model, SerialPort& port, DriveLinkTimers timers, DriveLinkEvents events)
    : model_(model), port_(port), timers_(timers), events_(std::move(events))
{
    timers_.scan.setTickHandler([this] { onScanTick(); });
    timers_.reply.setTickHandler([this] { onReplyTimeout(); });
    timers_.pause.setTickHandler([this] { onPauseEnd(); });
    port_.setReplyReadyHandler([this](const QByteArray& bytes) { onReplyReady(bytes); });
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
    clearLinkState();
    ReadProp = {};
    rearmScanTimer();
}

void DriveLink::stop()
{
    ++session_;
    timers_.scan.stop();
    timers_.reply.stop();
    timers_.pause.stop();
    clearLinkState();
}

void DriveLink::clearLinkState()
{
    Index = 0;
    GoOffLineFlag = false;
    PendingDriveCommand = 0;
    ReadPropsTag = 0;
    inFlight_ = {};
    pausing_ = false;
    port_.setExpectedLength(0);
}

// ---- Scheduler ------------------------------------------------------------------------------

void DriveLink::onScanTick()
{
    timers_.scan.stop();
    // Nothing may go out on a closed port, during the pause or while a reply is awaited.
    if (!port_.isOpen() || pausing_ || inFlight_.kind != RequestKind::None)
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
    if (tag > last) {
        rearmScanTimer();
        endPass();
        return;
    }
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
            send({RequestKind::Write, Index, r.Value}, BuildPacket(CommandWrite, Index, r.Value));
            return;
        }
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
    inFlight_ = {};
    port_.setExpectedLength(0);
    const qsizetype waiting = port_.discardInput();
    const bool alive = waiting == 0 ? HandleNoResponses() : HandlePacketSizeErrors();
    if (alive)
        rearmScanTimer();
}

void DriveLink::onPauseEnd()
{
    timers_.pause.stop();
    if (!pausing_)
        return;
    pausing_ = false;
    if (!port_.isOpen())
        return;
    port_.discardInput();
    rearmScanTimer();
}

// ---- Replies --------------------------------------------------------------------------------

void DriveLink::onReplyReady(const QByteArray& bytes)
{
    if (!port_.isOpen() || pausing_)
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
        if (!HandlePacketSizeErrors())
            return;
        // The rest of a spoilt reply may still be on its way: wait it out, then throw it all
        // away. Nothing is dispatched meanwhile and the scan timer stays off.
        pausing_ = true;
        timers_.pause.start(SizeErrorPauseMs);
        return;
    }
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
    case RequestKind::None:
        break;
    }
}

void DriveLink::ParseAckNak(const QByteArray& packet, std::int32_t sentValue)
{
    const int tag = Index;
    if (byteAt(packet, 0) == LinkAck) {
        Counters.WriteRetryCount = 0;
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
    if (replyCheckOk(packet)) {
        Counters.BccErrorCount = 0;
        ParamRecord* r = model_.writableRecord(tag);
        // A tag with a queued write keeps the value that waits to be written.
        if (r && r->WriteFlag == WriteFlagNone)
            r->Value = RetrieveData(byteAt(packet, 2), byteAt(packet, 3), (r->Attributes & AttrUnsigned) != 0);
    } else if (!HandleBCCErrors()) {
        return;
    }

    Index = static_cast<std::int16_t>(tag + 1);
    if (Index > model_.state().ParamsUB) {
        sendControl(LinkEot);
        rearmScanTimer();
        endPass();
    } else if (model_.record(Index).ReadFlag > 0) {
        // The drive streams the next tag; its reply is handled here again.
        send({RequestKind::Read, Index}, QByteArray(1, static_cast<char>(LinkAck)));
    } else {
        sendControl(LinkEot);
        ReadNext();
    }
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
    const bool isUnsigned = (model_.record(propertiesTag_).Attributes & AttrUnsigned) != 0;
    ReadProp = decodePropertiesReply(packet, isUnsigned);
    if (ReadPropsTag == propertiesTag_)
        ReadPropsTag = 0;
    rearmScanTimer();
    if (events_.propertiesReceived)
        events_.propertiesReceived(ReadProp);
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
    if (bytes.front() == static_cast<char>(LinkStx))
        port_.discardInput();
    // The expected length is set before the bytes go out, so the reply cannot outrun it.
    inFlight_ = request;
    port_.setExpectedLength(replyLength(request.kind));
    port_.write(bytes);
    timers_.reply.start(ReplyTimeoutMs);
}

void DriveLink::sendControl(std::uint8_t byte) { port_.write(QByteArray(1, static_cast<char>(byte))); }

void DriveLink::rearmScanTimer()
{
    if (port_.isOpen())
        timers_.scan.start(ScanIntervalMs);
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
    if (MessagePrompt* prompt = model_.seam().messages)
        prompt->message(title, text, icon, MessageButtons::Ok);
    return session == session_;
}

int DriveLink::replyLength(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Write:
        return WriteReplyLength;
    case RequestKind::Read:
        return ReadReplyLength;
    case RequestKind::Properties:
        return PropertiesReplyLength;
    case RequestKind::None:
        break;
    }
    return 0;
}

}  // namespace vantrel
