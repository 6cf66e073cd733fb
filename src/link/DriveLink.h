// The drive link engine: the scan scheduler and the reply handling over one serial port and
// three one-shot timers. It is driven by events (scan tick, reply-timer tick, end of the pause,
// reply ready) and answers with bytes on the port, changes to the parameter table and reports.
//
// One request is in flight at most. Replies are matched against it by kind, so a reply can only
// reach the handler of the request that asked for it. The port's expected length is above 0
// only while a request waits for its reply: while a handler runs (a message box may be open)
// and during the pause after a reply of the wrong length, nothing is delivered.
//
// Read replies carry no tag: a value belongs to a tag only because the stream of replies is
// aligned with the requests. One byte too many (noise, a drive that sends one more) that
// arrives after a reply was handed over becomes the first byte of the next "reply", and every
// reply after it is read one byte off; such a reply still passes the check whenever the true
// check byte equals the drive's first byte. So the values read are held back and stored only
// once the stream is known to have been aligned: after the closing 0x04 of a pass the drive
// sends nothing, so a short quiet wait that finds no byte left over proves it. A byte waiting
// before a 0x06 or a fresh request, or two bad check bytes in a row (which a shift causes), end
// the sequence at once and lead to the same quiet wait. When bytes are left over, the held values
// are dropped, counted as a reply of the wrong length, and read again from a fresh addressed
// request for the first of them, in shorter sequences until one ends clean.
// Bytes 0 and 1 of a read reply are held to those of the drive's aligned replies, learnt rather
// than assumed (ReplyFrame.h), so that a drive that carries other bytes there is still read.
//
// Between passes the line may be lent to a spare-line reader (the recorder, SpareLineReader.h):
// its single-tag reads go out only while the scan timer waits, and a pass that falls due meanwhile
// starts as soon as the read on its way is answered. While it has the line, a pass whose values
// are all those the table holds already ends without the quiet wait: a shifted stream could only
// have stored a wrong value, and nothing is stored. A pass that read anything new, or a value a
// read-all waits for, still ends with it.
//
// The spare reader's values are proven by the same rule, counted in bytes: from one quiet moment
// to the next, every byte must have been taken as part of a reply of the expected length. So no
// input is thrown away unnoticed: a byte discarded before a fresh request, found waiting after a
// spare reply or left over at a quiet wait, a reply of the wrong length or the rest of one at a
// time-out drop every spare value since the last proof. A quiet wait that finds nothing, or a
// time-out with nothing waiting, proves them, whoever's it was, unless a reply that did not come
// in time may still come: then only a quiet wait as long as a reply's time limit proves them, and
// the spare reader asks nothing until it has passed (a whole reply late shifts every reply after
// it by whole replies, which neither the count nor their first bytes show). Between passes the
// spare reader gets a quiet wait of its own every so many reads (after a fault half as many as came clean
// before it, twice as many after each clean proof, up to SpareReadsPerProofMax, then at the end of
// one of its rounds), and one after any spoilt spare reply, which brings the line back into step
// before the next request.
// Two faults that cancel out in bytes within one proof (one byte too many, then a reply one byte
// short) are not seen by the count, and the replies between them can pass their check. Each of
// them has a byte left over in front of it, which pushes the drive's start byte into the place of
// its second byte: the first bytes of every read reply are held to those of the drive's aligned
// replies (ReplyFrame.h), and a reply that does not fit them is handled as a shifted stream.
#pragma once

#include "link/Codec.h"
#include "link/OneShotTimer.h"
#include "link/ReplyFrame.h"
#include "link/SerialPort.h"
#include "link/SpareLineReader.h"
#include "link/WriteWatcher.h"
#include "model/ParameterModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

inline constexpr int ScanIntervalMs = 300;
inline constexpr int ReplyTimeoutMs = 220;
inline constexpr int SizeErrorPauseMs = 1000;
// The quiet wait after a read sequence's closing 0x04: far longer than the one character in
// which a left-over byte would follow the last reply, with room for the operating system's and
// a USB adapter's delivery delays.
inline constexpr int SettleMs = 20;
// The most spare reads between two proofs: about a second of the line, so the quiet wait costs
// some 2% of it.
inline constexpr int SpareReadsPerProofMax = 512;
// A read reply whose value holds the start byte, and that the drive was not proven to hold, is
// taken only when a second read of its tag agrees. Such a reply can be a reply with a surplus start
// byte inside it that still passes its check; the byte pushed out behind it then stands in for
// the start byte of the next reply if that one lacks its own, and the stream is back in step with
// nothing left over. The second read shows it, however late the byte behind comes: read after
// it, its start byte sits in the place of the drive's second byte; read in step, it gives the
// drive's value. A value that keeps changing (a live reading) gets kMostDisagreements reads in a
// row that differ, then the wait of a quiet moment for the byte behind it instead. The two values a
// stream read two or three bytes late can give (0x0200 and 0x0202) read alike again, since the
// reply read before the second is the tag's own: for them a tag whose value holds no start byte is
// read in between. Still late, the reply to it fails its check, or the second read, read behind
// it, fails the first bytes. Where no such tag is known, a quiet moment's wait comes instead.
inline constexpr int kMostDisagreements = 2;
// The wait before the next request after a read reply whose value holds the start byte, when the
// drive was proven to hold it already: room for a byte left behind it, so that a shift shows at
// once. A value that is still in doubt after kMostDisagreements waits as long as a quiet wait.
inline constexpr int TrailingByteWaitMs = 1;

// What the engine tells the online switching. Every member may be empty.
struct DriveLinkEvents {
    // Go offline with error code 2: prompts as needed, closes the port and calls stop().
    std::function<void()> goOffline;
    std::function<void(const ReadProperties&)> propertiesReceived;
    // A queued write left the queue: accepted by the drive, or dropped after refusals or
    // because its value cannot be sent.
    std::function<void(int tag, bool accepted)> writeSettled;
    // A queued write has gone out to the drive (again on each retry).
    std::function<void(int tag)> writeSent;
    std::function<void(std::uint32_t pass)> passEnded;
    // The write watcher could not record a write: it and every other queued write were dropped
    // unsent.
    std::function<void()> writesStopped;
};

// The consecutive-error counters; they survive going offline and online.
struct LinkErrorCounters {
    std::uint8_t NoResponseCount = 0;
    std::uint8_t PacketSizeErrorCount = 0;
    std::uint8_t WriteRetryCount = 0;
    std::uint8_t BccErrorCount = 0;

    friend bool operator==(const LinkErrorCounters&, const LinkErrorCounters&) = default;
};

// The drive's refusal of a write as the link reports it: the value the record holds (the one sent)
// and the tag with its name.
QString writeErrorText(int tag, const ParamRecord& record);

struct DriveLinkTimers {
    OneShotTimer& scan;   // starts a pass, 300 ms after the last one ended
    OneShotTimer& reply;  // watches the request in flight
    OneShotTimer& pause;  // the one-second pause after a reply of the wrong length, and the quiet
                          // wait after a read sequence
};

class DriveLink {
public:
    // Spare: a single-tag read for the spare-line reader, between passes.
    enum class RequestKind { None, Write, Read, Properties, Spare };

    DriveLink(ParameterModel& model, SerialPort& port, DriveLinkTimers timers, DriveLinkEvents events = {});
    ~DriveLink();
    DriveLink(const DriveLink&) = delete;
    DriveLink& operator=(const DriveLink&) = delete;

    // The port has just opened: clear the link state and arm the scan timer.
    void start();
    // The port has closed: stop every timer, end the pause and clear the link state.
    void stop();
    bool isOnline() const { return port_.isOpen(); }

    void setReadPropsTag(std::int16_t tag)
    {
        ReadPropsTag = tag;
        propsLast_.clear();
        propsDisagreed_ = 0;
    }
    // 1 re-initialises the drive, 2 resets it; sent at the next scan tick.
    void setPendingDriveCommand(std::uint8_t command) { PendingDriveCommand = command; }

    std::int16_t index() const { return Index; }
    bool goOffLineFlag() const { return GoOffLineFlag; }
    std::uint8_t pendingDriveCommand() const { return PendingDriveCommand; }
    std::int16_t readPropsTag() const { return ReadPropsTag; }
    const ReadProperties& readProperties() const { return ReadProp; }
    const LinkErrorCounters& counters() const { return Counters; }
    std::uint32_t passCount() const { return PassCount; }
    RequestKind requestInFlight() const { return inFlight_.kind; }
    bool isPausing() const { return pausing_; }
    bool isSettling() const { return settling_; }
    // A pass has started and not yet ended: a request of it is on its way, or its values wait
    // for the quiet wait that ends it.
    bool passUnderWay() const
    {
        return inFlight_.kind == RequestKind::Read || inFlight_.kind == RequestKind::Write || settling_ || lingering_;
    }
    // Some tag up to ParamsUB waits to be sent.
    bool anyWriteQueued() const;

    // The watcher of every write sent (null for none); told before each write goes out.
    void setWriteWatcher(WriteWatcher* watcher) { watcher_ = watcher; }
    WriteWatcher* writeWatcher() const { return watcher_; }
    // The drive's value of tag as last read from it or taken by it since the link started.
    std::optional<std::int32_t> driveValue(int tag) const;

    // A read-all: the caller has raised the poll count of every tag up to lastTag. Each tag's count
    // is lowered as soon as its value has been stored from a reply with a good check in an aligned
    // sequence, so later passes read only what is still missing.
    void beginReadAll(int lastTag);
    // Tags of the read-all not read yet (a tag with a queued write keeps its own value and does
    // not count).
    int readAllRemaining() const;
    int readAllSize() const { return static_cast<int>(owed_.size()); }
    // Tags of the read-all read so far, those of the sequence under way included (their values
    // are stored once it has ended aligned).
    int readAllProgress() const;
    // Lowers the counts of the tags still unread; the read-all is over. Safe to repeat.
    void endReadAll();

    // Lends the line between passes to the reader (null takes it back; a read in flight is then
    // reported failed to the reader that let go).
    void setSpareReader(SpareLineReader* reader);
    SpareLineReader* spareReader() const { return spare_; }
    // The reader has stopped asking and wants what it was handed proven: a quiet wait as soon as
    // the line is free (or the next proof of the scan's, whichever comes first).
    void proveSpareValues();
    // Spare reads before the next quiet wait of the spare reader's own.
    int spareReadsPerProof() const { return spareLimit_; }
    bool isSpareSettling() const { return spareSettling_; }

    // Events.
    void onScanTick();
    void onReplyTimeout();
    void onPauseEnd();
    void onReplyReady(const QByteArray& bytes);

private:
    struct Request {
        RequestKind kind = RequestKind::None;
        std::int16_t tag = 0;
        std::int32_t value = 0;  // a write's raw value as it went out
    };

    void ReadNext();
    void WriteNext();
    void ReadProps(std::int16_t tag);
    void ParsePacket(const QByteArray& packet);
    void ParseAckNak(const QByteArray& packet, std::int32_t sentValue);
    void ParseReadPacket(const QByteArray& packet);
    // The next step of a read sequence once a reply has been handled.
    void continueSequence();
    // Ends the sequence when a byte came behind the reply; else reads readTag, from a fresh
    // request, for the value in doubt.
    void askAgain(std::int16_t readTag);
    // A tag to read between the two reads of a value a stream two or three bytes late would give
    // (0x0200, 0x0202), none where no tag qualifies.
    std::optional<std::int16_t> probeTag(int tag, std::uint8_t startByte) const;
    void ParseReadPropPacket(const QByteArray& packet);
    void onPropertiesSettled();
    // The wait after a read reply whose value holds the start byte (see TrailingByteWaitMs).
    int trailingByteWaitMs(int tag, std::int32_t value) const;
    void ParseSparePacket(const QByteArray& packet, int tag);
    // Sends the spare reader's next read when the line is free until the next pass.
    void serveSpare();
    // The spare read under way is lost.
    void loseSpare();
    // A spare read failed with an error the scan counts in counter and handle reports.
    void spareError(int tag, std::uint8_t LinkErrorCounters::*counter, bool (DriveLink::*handle)());
    // A pass that fell due during a spare read goes out now, or after the quiet wait that brings
    // the line back into step when a spare reply was spoilt.
    void startDuePass();
    // The spare reader's quiet wait, on the pause timer.
    void startSpareSettle();
    void onSpareSettled();
    // A moment with nothing asked and nothing on its way: leftOver bytes were waiting.
    void spareLineQuiet(qsizetype leftOver);
    // Bytes were taken or thrown away outside a reply of the expected length.
    void spareOutOfStep();
    void spareDiscarded(qsizetype count);
    void endSequence(bool passOver);
    void onSettled();
    // Every value held is the one the table holds already (or one it would not store).
    bool heldChangesNothing() const;
    struct HeldValue;
    // The held value is one the read-all under way still waits for.
    bool owedToReadAll(const HeldValue& h) const;
    void commitPending();
    void dropPending(int replies);
    // Each returns false when the link was stopped or restarted while its message was open.
    bool HandleBCCErrors();
    bool HandlePacketSizeErrors();
    bool HandleNoResponses();

    QByteArray BuildPacket(std::int16_t command, std::int16_t tag, std::int32_t newValue) const;
    void send(Request request, const QByteArray& bytes);
    void sendControl(std::uint8_t byte);
    void rearmScanTimer(int ms = ScanIntervalMs);
    void endPass();
    void clearLinkState();
    bool countError(std::uint8_t& counter, const QString& title, const QString& text);
    // Shows an OK message; false when the link was stopped or restarted while it was open.
    bool notify(const QString& title, const QString& text, MessageIcon icon);
    static int replyLength(RequestKind kind);

    ParameterModel& model_;
    SerialPort& port_;
    DriveLinkTimers timers_;
    DriveLinkEvents events_;

    std::int16_t Index = 0;
    bool GoOffLineFlag = false;
    std::uint8_t PendingDriveCommand = 0;
    std::int16_t ReadPropsTag = 0;
    ReadProperties ReadProp;
    LinkErrorCounters Counters;
    std::uint32_t PassCount = 0;

    Request inFlight_;
    std::int16_t propertiesTag_ = 0;  // the tag of the read-properties reply being handled
    // A read-properties reply waiting for the quiet moment that proves its length, the last one
    // so proven, which the next must agree with before either is taken, and the replies in a row
    // that did not agree.
    QByteArray propsReply_;
    QByteArray propsLast_;
    int propsDisagreed_ = 0;
    bool pausing_ = false;

    // The read sequence: values with a good check waiting for the quiet wait that proves the
    // sequence aligned, the tag its fresh request asked for, and the longest sequence allowed
    // (shortened after a shift, lengthened again after each clean one).
    struct HeldValue {
        std::int16_t tag;
        std::uint8_t high;
        std::uint8_t low;
        std::uint32_t readAll;  // the read-all under way when the reply came
    };
    std::vector<HeldValue> held_;
    std::int16_t sequenceStart_ = 0;
    std::int16_t holdStart_ = 0;  // the tag of the first fresh request since values were last stored
    int badInRow_ = 0;
    int sequenceLimit_ = 0;
    bool settling_ = false;
    bool lingering_ = false;       // the wait after a value that holds the start byte
    // A value that holds the start byte, read again before it counts (kMostDisagreements): the
    // value read last and how many reads of it in a row differed from the one before.
    struct Confirming {
        std::int16_t tag;
        std::int32_t value;
        int disagreements;
        // A tag to read before the second read (probeTag), and whether the reply awaited is its.
        std::optional<std::int16_t> probe = std::nullopt;
        bool probing = false;
        bool spoilt = false;  // the recorder's read of it was spoilt once and read again

        // The tag to read next: the one in between where there is one, whose reply is then
        // awaited, else own.
        std::int16_t nextRead(std::int16_t own)
        {
            probing = probe.has_value();
            return probe.value_or(own);
        }
    };
    // For a value a stream two or three bytes late would give: chooses the tag to read in between,
    // and whether it is read at once (true) or after a quiet moment's wait, as while the first
    // bytes are not proven.
    bool chooseProbe(Confirming& c, const QByteArray& reply) const;
    std::optional<Confirming> confirming_;       // the scan's, whose value is held last
    std::optional<Confirming> spareConfirming_;  // the spare reader's, not handed over yet
    bool spareLingering_ = false;  // the same after a spare reply
    bool passOverAfterSettle_ = false;

    // The spare-line reader, and a pass that fell due while a spare read was on its way.
    SpareLineReader* spare_ = nullptr;
    SpareLineReader* spareAsker_ = nullptr;  // the reader whose read is on its way
    bool scanDue_ = false;
    // Values handed to the reader since the last proof, the reads allowed before the next quiet
    // wait, and that wait: under way, owed after a spoilt reply, or asked for by the reader.
    int spareUnproven_ = 0;
    int spareLimit_ = SpareReadsPerProofMax;
    int spareSinceFault_ = 0;  // spare values handed over since the last fault
    bool spareLastDropped_ = false;  // the value handed over last was dropped for a fault
    bool spareSettling_ = false;
    bool spareResync_ = false;
    bool spareProofWanted_ = false;
    // A request got no reply in time, and its reply may still come: a drive or a machine too busy
    // for the line. Arriving once the next request is out, it would be taken for that one's, and
    // every reply after it for the one after: whole replies, so neither their count of bytes nor
    // their first bytes show the shift. Until a quiet wait as long as a reply's time limit has
    // passed, the spare reader asks nothing, and a shift found drops every value not proven.
    bool spareReplyLate_ = false;
    int notifying_ = 0;  // a message is open: the link sends nothing new of its own accord

    std::vector<bool> owed_;  // the read-all's tags not read yet
    std::uint32_t readAll_ = 0;  // counts the read-alls begun: a reply from before one is no part of it

    // The first bytes of the drive's read replies (ReplyFrame.h), and a reply that did not fit
    // them, waiting for the quiet wait of the scan or of the spare reader.
    ReplyFrame frame_;
    bool misfit_ = false;
    bool spareMisfit_ = false;
    WriteWatcher* watcher_ = nullptr;
    std::vector<std::optional<std::int32_t>> driveValues_;
    // The spare values handed over since the last proof, by tag: proven, they are the drive's.
    std::vector<std::pair<int, std::int32_t>> spareHanded_;
    bool spareLingeredLong_ = false;  // the wait after a spare reply is as long as a quiet wait
    void noteDriveValue(int tag, std::int32_t value);
    WriteNote writeNote(int tag, std::int32_t value) const;
    // The next queued write after tag that can be sent, as WriteNext would find it.
    std::optional<WriteNote> nextQueuedWrite(int after) const;
    // The watcher cannot record: every queued write is dropped.
    void stopWrites();

    // Changes at every start and stop, so a handler resuming after a message box can tell that
    // the link it was working for is gone.
    std::uint64_t session_ = 0;
};

}  // namespace vantrel
