#include "publish/RoundPublisher.h"

#include "record/RecordCsv.h"

#include <algorithm>

namespace vantrel::publish {

namespace {

// A queued round's bookkeeping beside its payload (the deque's slot, the array's header and
// the allocator's rounding), so that the bound holds for the process's memory as well.
constexpr std::size_t kEntryOverhead = 64;
// Dropped runs named one by one in the summary; the rest are counted.
constexpr std::size_t kRunsNamed = 5;

}  // namespace

RoundPublisher::RoundPublisher(MessageOut& out, RoundMessages messages, std::size_t queueRounds, std::size_t queueBytes,
                               Notice notice)
    : out_(out),
      messages_(std::move(messages)),
      queueRounds_(queueRounds),
      queueBytes_(queueBytes),
      notice_(std::move(notice)),
      latest_(messages_.columns().size()),
      handed_(messages_.columns().size())
{
}

std::size_t RoundPublisher::costOf(const Entry& e) { return static_cast<std::size_t>(e.payload.size()) + kEntryOverhead; }

QString RoundPublisher::runText(const DroppedRun& run)
{
    return QStringLiteral("%1 s to %2 s (%3)")
        .arg(record::RecordCsv::timeText(run.fromMs), record::RecordCsv::timeText(run.toMs))
        .arg(run.count);
}

void RoundPublisher::connected()
{
    connected_ = true;
    // A broker may come back without its store (no persistence, another node of a cluster):
    // the retained state is given again on every connection, so a subscriber that comes later
    // still finds the tags' names and values.
    onlinePending_ = true;
    metaPending_ = true;
    std::fill(handed_.begin(), handed_.end(), std::nullopt);
    if (wasConnected_ && !lostReason_.isEmpty())
        notice_(QStringLiteral("the broker is back; %1 rounds waiting are sent").arg(queue_.size()));
    wasConnected_ = true;
    lostReason_.clear();
    // The client sends what was in flight at the loss again, but only after its connect event,
    // and a message handed over before that would overtake them: nothing new goes out until
    // the broker has taken all of them.
    resending_ = !inFlight_.empty();
    pump();
}

void RoundPublisher::disconnected(const QString& reason)
{
    connected_ = false;
    if (lostReason_.isEmpty() || lostReason_ != reason)
        notice_(QStringLiteral("%1; rounds wait in memory until the broker is back").arg(reason));
    lostReason_ = reason;
}

void RoundPublisher::acknowledged(int id)
{
    const auto it = inFlight_.find(id);
    if (it == inFlight_.end())
        return;
    if (it->second.kind == Kind::Round)
        ++published_;
    inFlight_.erase(it);
    if (inFlight_.empty())
        resending_ = false;
    pump();
    if (onDrained_ && drained())
        onDrained_();
}

void RoundPublisher::round(std::int64_t timeMs, std::span<const std::int32_t> values)
{
    for (std::size_t i = 0; i < latest_.size() && i < values.size(); ++i)
        latest_[i] = values[i];
    enqueue(timeMs, messages_.round(startWallMs_ + timeMs, timeMs, values));
}

void RoundPublisher::gap(std::int64_t timeMs) { enqueue(timeMs, messages_.gap(startWallMs_ + timeMs, timeMs)); }

void RoundPublisher::enqueue(std::int64_t timeMs, QByteArray payload)
{
    queue_.push_back({timeMs, std::move(payload)});
    queuedBytes_ += costOf(queue_.back());
    pump();
    while (queue_.size() > 1 && (queueRounds_ > 0 ? queue_.size() > queueRounds_ : queuedBytes_ > queueBytes_))
        dropOldest();
}

void RoundPublisher::dropOldest()
{
    const Entry& oldest = queue_.front();
    if (!openRun_) {
        openRun_ = DroppedRun{oldest.timeMs, oldest.timeMs, 0};
        notice_(queueRounds_ > 0
                    ? QStringLiteral("the queue of rounds waiting for the broker is full (%1 rounds); the oldest are dropped")
                          .arg(queueRounds_)
                    : QStringLiteral("the queue of rounds waiting for the broker is full (%1 MB); the oldest are dropped")
                          .arg(queueBytes_ / (1024 * 1024)));
    }
    openRun_->toMs = oldest.timeMs;
    ++openRun_->count;
    ++dropped_;
    queuedBytes_ -= costOf(oldest);
    queue_.pop_front();
}

void RoundPublisher::closeDroppedRun()
{
    if (!openRun_)
        return;
    notice_(QStringLiteral("rounds dropped: %1").arg(runText(*openRun_)));
    droppedRuns_.push_back(*openRun_);
    openRun_.reset();
}

bool RoundPublisher::hand(Kind kind, std::int64_t timeMs, const QString& topic, const QByteArray& payload, bool retain)
{
    const int id = out_.publish(topic, payload, retain);
    if (id < 0)
        return false;
    inFlight_[id] = {kind, timeMs};
    return true;
}

void RoundPublisher::pump()
{
    while (connected_ && !resending_ && inFlight_.size() < static_cast<std::size_t>(kInFlightWindow)) {
        if (onlinePending_) {
            if (!hand(Kind::Status, 0, messages_.statusTopic(), "online", true))
                return;
            onlinePending_ = false;
            continue;
        }
        if (metaPending_) {
            if (!hand(Kind::Meta, 0, messages_.metaTopic(), messages_.meta(), true))
                return;
            metaPending_ = false;
            continue;
        }
        bool tagHanded = false;
        for (std::size_t i = 0; i < latest_.size() && !tagHanded; ++i) {
            if (latest_[i] && latest_[i] != handed_[i]) {
                if (!hand(Kind::Tag, 0, messages_.tagTopic(i), messages_.value(i, *latest_[i]), true))
                    return;
                handed_[i] = latest_[i];
                tagHanded = true;
            }
        }
        if (tagHanded)
            continue;
        if (!queue_.empty()) {
            Entry& next = queue_.front();
            if (!hand(Kind::Round, next.timeMs, messages_.roundsTopic(), next.payload, false))
                return;
            closeDroppedRun();
            queuedBytes_ -= costOf(next);
            queue_.pop_front();
            continue;
        }
        if (offlinePending_) {
            if (!hand(Kind::Status, 0, messages_.statusTopic(), "offline", true))
                return;
            offlinePending_ = false;
            continue;
        }
        break;
    }
}

void RoundPublisher::finish()
{
    if (finishing_)
        return;
    finishing_ = true;
    offlinePending_ = true;
    pump();
}

bool RoundPublisher::drained() const
{
    return finishing_ && !offlinePending_ && queue_.empty() && inFlight_.empty();
}

std::uint64_t RoundPublisher::unsentCount() const
{
    std::uint64_t count = queue_.size();
    for (const auto& [id, m] : inFlight_) {
        if (m.kind == Kind::Round)
            ++count;
    }
    return count;
}

QString RoundPublisher::summary() const
{
    QString text = QStringLiteral("%1 rounds published").arg(published_);
    std::vector<DroppedRun> runs = droppedRuns_;
    if (openRun_)
        runs.push_back(*openRun_);
    if (dropped_ > 0) {
        text += QStringLiteral("; %1 dropped (the queue was full):").arg(dropped_);
        for (std::size_t i = 0; i < runs.size() && i < kRunsNamed; ++i)
            text += (i == 0 ? QStringLiteral(" ") : QStringLiteral(", ")) + runText(runs[i]);
        if (runs.size() > kRunsNamed)
            text += QStringLiteral(" and %1 more runs").arg(runs.size() - kRunsNamed);
    }
    const std::uint64_t unsent = unsentCount();
    if (unsent > 0) {
        std::int64_t from = queue_.empty() ? 0 : queue_.front().timeMs;
        std::int64_t to = queue_.empty() ? 0 : queue_.back().timeMs;
        bool any = !queue_.empty();
        for (const auto& [id, m] : inFlight_) {
            if (m.kind != Kind::Round)
                continue;
            from = any ? std::min(from, m.timeMs) : m.timeMs;
            to = any ? std::max(to, m.timeMs) : m.timeMs;
            any = true;
        }
        text += QStringLiteral("; left unsent: %1").arg(runText({from, to, unsent}));
    }
    return text;
}

}  // namespace vantrel::publish
