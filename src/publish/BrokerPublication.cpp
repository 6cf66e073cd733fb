/*
 * Ties one MQTT client to one round publisher for a recording. connect() opens the link with a
 * will and, for Sparkplug, the command and state subscriptions, and routes the client's events to
 * a publisher that is created later. begin() creates the plain or Sparkplug publisher for the
 * record's columns and hands it the current connection. end() finishes the publisher, waits up to
 * a timeout for its queue to drain, then closes the link or abandons it. The destructor ends a
 * publication that was never ended, without waiting.
 */
#include "publish/BrokerPublication.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace vantrel::publish {

BrokerPublication::BrokerPublication(BrokerTarget target, QueuedPublisher::Notice notice)
    : target_(std::move(target)), notice_(std::move(notice))
{
}

BrokerPublication::BrokerPublication(SparkplugTarget target, QueuedPublisher::Notice notice)
    : target_(target.broker), sparkplug_(std::move(target)), notice_(std::move(notice))
{
}

BrokerPublication::~BrokerPublication()
{
    // With a zero timeout end() does not wait, so an undrained queue goes straight to abandon.
    if (!ended_)
        end(0);
}

bool BrokerPublication::connect(QString* reason, bool* usage)
{
    // A prefix of "plant/line1" gives the will topic "plant/line1/status".
    QString willTopic = target_.prefix + QLatin1String("/status");
    if (sparkplug_) {
        const SparkplugMessages topics(*sparkplug_, {}, {});
        willTopic = topics.nodeTopic("NDEATH");
        QStringList subscriptions{topics.nodeTopic("NCMD")};
        // The state topic is subscribed only when the Sparkplug target names one.
        if (!topics.stateTopic().isEmpty())
            subscriptions << topics.stateTopic();
        client_.setSubscriptions(subscriptions);
        // Each connection's death holds its own bdSeq, the one its birth gives.
        client_.setWillMaker([](int connection) {
            // The bdSeq is the connection number modulo 256, so connection 257 gives 1.
            return SparkplugMessages::nodeDeath(static_cast<std::uint64_t>(connection) % 256, QDateTime::currentMSecsSinceEpoch());
        });
    }
    const MqttClient::ConnectResult r = client_.connectTo(target_, willTopic, "offline", kConnectTimeoutMs);
    // On failure the client's reason and usage flag are handed back, and no events are routed.
    if (!r.ok) {
        *reason = r.reason;
        *usage = r.usage;
        return false;
    }
    // Until the publisher exists the client's events change nothing: its first connected event
    // is given to the publisher in begin().
    MqttClient::Events events;
    events.connected = [this](int connection) {
        if (publisher_)
            publisher_->connected(connection);
    };
    events.disconnected = [this](const QString& why) {
        if (publisher_)
            publisher_->disconnected(why);
    };
    events.acknowledged = [this](int id) {
        if (publisher_)
            publisher_->acknowledged(id);
    };
    events.message = [this](const QString& topic, const QByteArray& payload) {
        if (publisher_)
            publisher_->message(topic, payload);
    };
    client_.setEvents(std::move(events));
    return true;
}

record::RoundSink& BrokerPublication::begin(std::vector<record::RecordColumn> columns, const QString& driveModel)
{
    if (sparkplug_) {
        publisher_ = std::make_unique<SparkplugPublisher>(client_, SparkplugMessages(*sparkplug_, std::move(columns), driveModel),
                                                          target_.queueRounds, kDefaultQueueBytes, notice_);
    } else {
        publisher_ = std::make_unique<RoundPublisher>(client_, RoundMessages(target_.prefix, std::move(columns)),
                                                      target_.queueRounds, kDefaultQueueBytes, notice_);
    }
    // The first connection is number 0 (Sparkplug's births' bdSeq 0); a later one told the
    // client so.
    if (client_.isConnected())
        publisher_->connected(client_.connectionNumber());
    // The sink stays owned by this publication and lives until it is destroyed.
    return *publisher_;
}

void BrokerPublication::setStartTime(std::int64_t startWallMs)
{
    if (publisher_)
        publisher_->setStartTime(startWallMs);
}

QString BrokerPublication::end(int timeoutMs)
{
    ended_ = true;
    if (!publisher_) {
        client_.disconnect();
        return {};
    }
    publisher_->finish();
    // A local event loop keeps acknowledgements arriving while it waits. It quits on the drained
    // callback or on the timeout, whichever comes first, and the callback is cleared afterwards
    // because it refers to this loop.
    if (!publisher_->drained() && timeoutMs > 0) {
        QEventLoop wait;
        publisher_->setDrainedCallback([&wait] { wait.quit(); });
        QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
        wait.exec();
        publisher_->setDrainedCallback({});
    }
    // A drained queue gets an orderly disconnect; otherwise the link is abandoned and the summary
    // reports what was left.
    if (publisher_->drained())
        client_.disconnect();
    else
        client_.abandon();
    return publisher_->summary();
}

bool BrokerPublication::lostRounds() const
{
    // True once any round was dropped from the queue or left unsent; always false before begin().
    return publisher_ && (publisher_->droppedCount() > 0 || publisher_->unsentCount() > 0);
}

}  // namespace vantrel::publish
