#include "publish/RoundPublisher.h"

#include "record/RecordCsv.h"

#include <algorithm>

namespace vantrel::publish {

RoundPublisher::RoundPublisher(MessageOut& out, RoundMessages messages, std::size_t queueRounds, std::size_t queueBytes,
                               Notice notice)
    : QueuedPublisher(out, queueRounds, queueBytes, std::move(notice)),
      messages_(std::move(messages)),
      latest_(messages_.columns().size()),
      handed_(messages_.columns().size())
{
}

void RoundPublisher::brokerConnected(int, bool back)
{
    // A broker may come back without its store (no persistence, another node of a cluster):
    // the retained state is given again on every connection, so a subscriber that comes later
    // still finds the tags' names and values.
    onlinePending_ = true;
    metaPending_ = true;
    std::fill(handed_.begin(), handed_.end(), std::nullopt);
    if (back)
        notice_(QStringLiteral("the broker is back; %1 rounds waiting are sent").arg(queue_.size()));
    // The client sends what was in flight at the loss again, but only after its connect event,
    // and a message handed over before that would overtake them: nothing new goes out until
    // the broker has taken all of them.
    resending_ = !inFlight_.empty();
    pump();
}

bool RoundPublisher::settle(int id)
{
    const auto it = inFlight_.find(id);
    if (it == inFlight_.end())
        return false;
    if (it->second.kind == Kind::Round)
        ++published_;
    inFlight_.erase(it);
    if (inFlight_.empty())
        resending_ = false;
    return true;
}

void RoundPublisher::round(std::int64_t timeMs, std::span<const std::int32_t> values)
{
    for (std::size_t i = 0; i < latest_.size() && i < values.size(); ++i)
        latest_[i] = values[i];
    enqueue({timeMs, messages_.round(startWallMs_ + timeMs, timeMs, values)});
}

void RoundPublisher::gap(std::int64_t timeMs) { enqueue({timeMs, messages_.gap(startWallMs_ + timeMs, timeMs)}); }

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
            const RoundQueue::Entry& next = queue_.front();
            if (!hand(Kind::Round, next.timeMs, messages_.roundsTopic(), next.payload, false))
                return;
            queue_.take();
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

std::vector<std::int64_t> RoundPublisher::inFlightRounds() const
{
    std::vector<std::int64_t> times;
    for (const auto& [id, m] : inFlight_) {
        if (m.kind == Kind::Round)
            times.push_back(m.timeMs);
    }
    return times;
}

}  // namespace vantrel::publish
