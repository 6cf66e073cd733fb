// What the plain JSON and the Sparkplug B publishers share: a round sink whose rounds wait in
// the bounded queue while the broker cannot take them, the MQTT client's events taken in (the
// broker's loss said once for each reason, its return after a loss passed on), and the counts
// and summary at the end. Each publisher adds what it sends and its own reactions to the events.
#pragma once

#include "publish/MqttClient.h"
#include "publish/RoundQueue.h"
#include "record/RoundSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel::publish {

class QueuedPublisher : public record::RoundSink {
public:
    using Notice = std::function<void(const QString&)>;

    // The client's events (MqttClient::Events).
    void connected(int connection);
    void disconnected(const QString& reason);
    void acknowledged(int id);
    // A message of a subscription: a publisher that subscribes to nothing gets none.
    virtual void message(const QString& topic, const QByteArray& payload);

    // The clock time of the recording's time 0, milliseconds since 1970 (UTC).
    void setStartTime(std::int64_t wallMs) { startWallMs_ = wallMs; }

    // No more rounds: the publisher's goodbye follows the last of them.
    virtual void finish() = 0;
    // Every message handed over and acknowledged, the goodbye too once finished.
    virtual bool drained() const = 0;
    // Called whenever drained() may have become true.
    void setDrainedCallback(std::function<void()> callback) { onDrained_ = std::move(callback); }

    // Rounds (gaps included) the broker has, rounds dropped from the full queue, and rounds not
    // yet acknowledged.
    std::uint64_t publishedCount() const { return published_; }
    std::uint64_t droppedCount() const { return queue_.droppedCount(); }
    std::uint64_t unsentCount() const;
    // "1200 rounds published; 300 dropped (the queue was full): 12.345 s to 15.345 s; ..."
    QString summary() const;

protected:
    // queueRounds: the bound as a count of rounds, or 0 for queueBytes. notice: a line for
    // standard error (the broker gone or back, rounds dropped).
    QueuedPublisher(MessageOut& out, std::size_t queueRounds, std::size_t queueBytes, Notice notice);

    // The publisher's own reactions to the client's events. back: the broker returns after a
    // loss that was said.
    virtual void brokerConnected(int connection, bool back) = 0;
    virtual void brokerLost() {}
    // Takes the message out of those in flight (a round counted published); false when it is
    // none of them.
    virtual bool settle(int id) = 0;
    // Hands the client what may go now.
    virtual void pump() = 0;
    // The times of the rounds handed over and not yet acknowledged.
    virtual std::vector<std::int64_t> inFlightRounds() const = 0;

    // A round or a gap to the queue: what may go goes, then the oldest past the bound are dropped.
    void enqueue(RoundQueue::Entry entry);
    // pump(), then the drained callback where it is due.
    void pumpAndReport();

    MessageOut& out_;
    Notice notice_;
    RoundQueue queue_;
    std::int64_t startWallMs_ = 0;
    bool connected_ = false;
    std::uint64_t published_ = 0;

private:
    std::function<void()> onDrained_;
    bool wasConnected_ = false;  // for the "back" notice
    QString lostReason_;         // the last notice of the broker gone
};

}  // namespace vantrel::publish
