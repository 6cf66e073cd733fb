/*
 * Turns queued rounds and gaps into Sparkplug messages on the MQTT connection. round() and gap()
 * queue each round as raw int32 bytes, with an empty payload for a gap. pump() sends while the
 * broker is connected, the host is online and fewer than kInFlightWindow messages are unsettled:
 * first the births when they are pending, then one DDATA per queued round, then the deaths once
 * finishing. handed_ tracks what the host knows after every message handed over, and confirmed_
 * after those settled. brokerLost() puts handed_ back to confirmed_ and returns unsettled rounds
 * to the front of the queue.
 */
#include "publish/SparkplugPublisher.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace vantrel::publish {

namespace {

// Wall-clock milliseconds, used as the timestamp of births and deaths.
std::int64_t now() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

// Without a STATE topic the host counts as online from the start, so pump() never waits for one;
// handed_ and confirmed_ start with one null value per column.
SparkplugPublisher::SparkplugPublisher(MessageOut& out, SparkplugMessages messages, std::size_t queueRounds,
                                       std::size_t queueBytes, Notice notice)
    : QueuedPublisher(out, queueRounds, queueBytes, std::move(notice)),
      messages_(std::move(messages)),
      hostOnline_(messages_.stateTopic().isEmpty())
{
    handed_.values.resize(messages_.columns().size());
    confirmed_ = handed_;
    hostTimer_.setSingleShot(true);
    // Fires once, kHostWaitMs after a connection on which the host has not yet said it is online.
    hostTimer_.callOnTimeout([this] { hostSilent(); });
}

std::uint64_t SparkplugPublisher::nextSeq()
{
    const std::uint64_t seq = seq_;
    // Wraps after 255: a call with seq_ 255 returns 255 and leaves seq_ at 0.
    seq_ = (seq_ + 1) % 256;
    return seq;
}

SparkplugState SparkplugPublisher::stateOf(const RoundQueue::Entry& entry) const
{
    SparkplugState s;
    // Rebases the queue's time onto the wall clock: with startWallMs_ 1000000 and timeMs 2500,
    // wallMs is 1002500.
    s.wallMs = startWallMs_ + entry.timeMs;
    s.values.resize(messages_.columns().size());
    // A gap is kept as no values: every tag null, the link not proving rounds.
    s.linkOnline = !entry.payload.isEmpty();
    if (s.linkOnline) {
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            std::int32_t v = 0;
            // Reads the i-th int32 in the native byte order round() copied it in; memcpy avoids an
            // unaligned read. It expects one int32 per column.
            std::memcpy(&v, entry.payload.constData() + i * sizeof v, sizeof v);
            s.values[i] = v;
        }
    }
    return s;
}

void SparkplugPublisher::brokerConnected(int connection, bool back)
{
    // Connection 257 gives bdSeq 1.
    bdSeq_ = static_cast<std::uint64_t>(connection) % 256;
    // Each connection begins with the births: a host learns the node again, with the bdSeq its
    // will now holds.
    birthsPending_ = true;
    if (back)
        notice_(QStringLiteral("the broker is back; births again (bdSeq %1), then %2 rounds waiting").arg(bdSeq_).arg(queue_.size()));
    // The primary host's STATE comes again on the new connection (it is retained).
    if (!messages_.stateTopic().isEmpty()) {
        // The host counts as offline until its retained STATE arrives again; the timer is not
        // restarted once the silence has been reported.
        hostOnline_ = false;
        if (!hostSilenceSaid_)
            hostTimer_.start(kHostWaitMs);
    }
    pumpAndReport();
}

void SparkplugPublisher::brokerLost()
{
    // What the client had not written is lost with the connection: those rounds go out again,
    // in order, after the next births.
    std::vector<RoundQueue::Entry> back;
    // A death still in flight must go again, so deviceDeathHanded_ is cleared below and DDEATH
    // goes out before NDEATH once more.
    for (auto& [id, f] : inFlight_) {
        if (f.kind == Kind::Round)
            back.push_back(std::move(f.entry));
        else if (f.kind == Kind::Death)
            deathPending_ = true;
    }
    // Sorting by time and then pushing to the front in reverse keeps the order: in-flight times 3,
    // 1, 2 are sorted to 1, 2, 3 and pushed 3, 2, 1, so the queue starts 1, 2, 3, ahead of rounds
    // never handed.
    std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        queue_.pushFront(std::move(*it));
    if (deathPending_)
        deviceDeathHanded_ = false;
    inFlight_.clear();
    // The next DBIRTH and the DDATA diffs then start from what was written, not from what was
    // lost.
    handed_ = confirmed_;
}

// Returns false for an id this publisher did not hand. A settled round counts as published and
// advances confirmed_; births and deaths just leave the map.
bool SparkplugPublisher::settle(int id)
{
    const auto it = inFlight_.find(id);
    if (it == inFlight_.end())
        return false;
    if (it->second.kind == Kind::Round) {
        ++published_;
        confirmed_ = it->second.after;
    }
    inFlight_.erase(it);
    return true;
}

void SparkplugPublisher::message(const QString& topic, const QByteArray& payload)
{
    if (topic == messages_.nodeTopic("NCMD")) {
        const SparkplugMessages::Command c = SparkplugMessages::nodeCommand(payload);
        if (!c.problem.isEmpty()) {
            notice_(QStringLiteral("a node command on %1 was ignored: %2").arg(topic, c.problem));
            return;
        }
        if (c.rebirth) {
            birthsPending_ = true;
            pumpAndReport();
        }
        return;
    }
    // The isEmpty test keeps an empty stateTopic from matching an empty topic.
    if (topic != messages_.stateTopic() || topic.isEmpty())
        return;
    QString problem;
    const std::optional<SparkplugMessages::HostState> state = SparkplugMessages::hostState(payload, &problem);
    if (!state) {
        notice_(QStringLiteral("the message on %1 was ignored: %2").arg(topic, problem));
        return;
    }
    // A host's older STATE (a retained one overtaken by a newer) says nothing of now.
    if (state->timestamp < hostTimestamp_)
        return;
    hostTimestamp_ = state->timestamp;
    // Coming online triggers the births, so the host learns the node and the values it knows.
    if (state->online && !hostOnline_) {
        hostOnline_ = true;
        hostTimer_.stop();
        if (hostSilenceSaid_)
            notice_(QStringLiteral("the primary host is online (%1); births, then %2 rounds waiting").arg(topic).arg(queue_.size()));
        hostSilenceSaid_ = false;
        birthsPending_ = true;
        pumpAndReport();
    } else if (!state->online && hostOnline_) {
        hostOnline_ = false;
        notice_(QStringLiteral("the primary host went offline (%1); rounds wait in memory until it is back").arg(topic));
        hostSilenceSaid_ = true;
    }
}

void SparkplugPublisher::hostSilent()
{
    // Does nothing when the host came online in time or the silence was already reported.
    if (hostOnline_ || hostSilenceSaid_)
        return;
    hostSilenceSaid_ = true;
    notice_(QStringLiteral("the primary host has not said it is online (%1) within %2 s; rounds wait in memory until it does")
                .arg(messages_.stateTopic())
                .arg(kHostWaitMs / 1000));
}

void SparkplugPublisher::round(std::int64_t timeMs, std::span<const std::int32_t> values)
{
    // A gap queues an empty payload instead, which stateOf() turns into null values with the link
    // offline.
    QByteArray raw(static_cast<qsizetype>(values.size() * sizeof(std::int32_t)), Qt::Uninitialized);
    std::memcpy(raw.data(), values.data(), static_cast<std::size_t>(raw.size()));
    enqueue({timeMs, std::move(raw)});
}

void SparkplugPublisher::gap(std::int64_t timeMs) { enqueue({timeMs, {}}); }

bool SparkplugPublisher::hand(Kind kind, const QString& topic, const QByteArray& payload, bool atMostOnce)
{
    // A negative id means the client refused the message. Only the kind is recorded, with an empty
    // entry.
    const int id = atMostOnce ? out_.publishAtMostOnce(topic, payload) : out_.publish(topic, payload, false);
    if (id < 0)
        return false;
    inFlight_[id].kind = kind;
    return true;
}

bool SparkplugPublisher::hand(const QString& topic, const QByteArray& payload, InFlight flight)
{
    // Rounds always go at most once, and the InFlight keeps the entry so brokerLost() can queue it
    // again.
    const int id = out_.publishAtMostOnce(topic, payload);
    if (id < 0)
        return false;
    inFlight_[id] = std::move(flight);
    return true;
}

void SparkplugPublisher::pump()
{
    while (connected_ && hostOnline_ && inFlight_.size() < static_cast<std::size_t>(kInFlightWindow)) {
        if (birthsPending_) {
            // Births restart seq: NBIRTH takes 0, DBIRTH 1 and the first DDATA 2.
            seq_ = 0;
            const std::int64_t wallMs = now();
            if (!hand(Kind::Birth, messages_.nodeTopic("NBIRTH"), messages_.nodeBirth(bdSeq_, wallMs), true))
                return;
            nextSeq();
            // The device's birth holds what the host will know once it has every round handed
            // over before it.
            const std::uint64_t seq = seq_;
            // DBIRTH carries handed_, so values of rounds still in flight count as known to the
            // host.
            if (!hand(Kind::Birth, messages_.deviceTopic("DBIRTH"), messages_.deviceBirth(handed_, seq, wallMs), true)) {
                // The node's birth went alone; both go again.
                return;
            }
            nextSeq();
            birthsPending_ = false;
            continue;
        }
        if (!queue_.empty()) {
            const SparkplugState after = stateOf(queue_.front());
            const QByteArray payload = messages_.deviceData(handed_, after, seq_);
            // An unchanged round is counted as published without a message, so seq is not advanced
            // and only handed_'s time moves.
            if (payload.isEmpty()) {
                // Nothing changed: the host knows this round already.
                queue_.take();
                handed_.wallMs = after.wallMs;
                ++published_;
                continue;
            }
            // When the hand fails the round stays at the front and is tried again on the next
            // pump.
            if (!hand(messages_.deviceTopic("DDATA"), payload, {Kind::Round, queue_.front(), after}))
                return;
            nextSeq();
            queue_.take();
            handed_ = after;
            continue;
        }
        // Deaths follow only when the queue is empty, so they come after the last round.
        if (finishing_ && deathPending_) {
            const std::int64_t wallMs = now();
            // If NDEATH fails to go, this flag keeps DDEATH from being handed twice on the next
            // pump.
            if (!deviceDeathHanded_) {
                if (!hand(Kind::Death, messages_.deviceTopic("DDEATH"), messages_.deviceDeath(seq_, wallMs), true))
                    return;
                nextSeq();
                deviceDeathHanded_ = true;
            }
            // The node's death with QoS 1, as its will has it: the end waits for the broker's
            // acknowledgement before it leaves.
            if (!hand(Kind::Death, messages_.nodeTopic("NDEATH"), SparkplugMessages::nodeDeath(bdSeq_, wallMs), false))
                return;
            deathPending_ = false;
            continue;
        }
        break;
    }
}

void SparkplugPublisher::finish()
{
    if (finishing_)
        return;
    finishing_ = true;
    deathPending_ = true;
    pump();
}

// Requires the deaths handed and every message settled, not just an empty queue.
bool SparkplugPublisher::drained() const { return finishing_ && !deathPending_ && queue_.empty() && inFlight_.empty(); }

std::vector<std::int64_t> SparkplugPublisher::inFlightRounds() const
{
    std::vector<std::int64_t> times;
    // Times of rounds handed over and not settled; births and deaths are skipped.
    for (const auto& [id, f] : inFlight_) {
        if (f.kind == Kind::Round)
            times.push_back(f.entry.timeMs);
    }
    return times;
}

}  // namespace vantrel::publish
