/*
 * The publishers' shared part: the client's events turned into connection state and notices, and
 * each new entry or acknowledgement run through the subclass's pump.
 */
#include "publish/QueuedPublisher.h"

namespace vantrel::publish {

// notice_ is declared before queue_, so it is copied before the queue takes the moved notice.
QueuedPublisher::QueuedPublisher(MessageOut& out, std::size_t queueRounds, std::size_t queueBytes, Notice notice)
    : out_(out), notice_(notice), queue_(queueRounds, queueBytes, std::move(notice))
{
}

void QueuedPublisher::connected(int connection)
{
    connected_ = true;
    // Only a return after an earlier connection and a loss in between counts as back; the first
    // connection never does.
    const bool back = wasConnected_ && !lostReason_.isEmpty();
    wasConnected_ = true;
    lostReason_.clear();
    brokerConnected(connection, back);
}

void QueuedPublisher::disconnected(const QString& reason)
{
    connected_ = false;
    // The client reports each failed try to connect again: a reason is said when it is new.
    if (lostReason_.isEmpty() || lostReason_ != reason)
        notice_(QStringLiteral("%1; rounds wait in memory until the broker is back").arg(reason));
    lostReason_ = reason;
    brokerLost();
}

void QueuedPublisher::acknowledged(int id)
{
    if (settle(id))
        pumpAndReport();
}

void QueuedPublisher::message(const QString&, const QByteArray&) {}

void QueuedPublisher::enqueue(RoundQueue::Entry entry)
{
    queue_.push(std::move(entry));
    // Pumped before trimming, so entries the client can take at once are never the ones dropped.
    pump();
    queue_.trim();
}

void QueuedPublisher::pumpAndReport()
{
    pump();
    if (onDrained_ && drained())
        onDrained_();
}

// Queued plus handed over but not yet acknowledged.
std::uint64_t QueuedPublisher::unsentCount() const { return queue_.size() + inFlightRounds().size(); }

QString QueuedPublisher::summary() const { return queue_.summary(published_, inFlightRounds()); }

}  // namespace vantrel::publish
