#include "publish/BrokerPublication.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace vantrel::publish {

BrokerPublication::BrokerPublication(BrokerTarget target, RoundPublisher::Notice notice)
    : target_(std::move(target)), notice_(std::move(notice))
{
}

BrokerPublication::BrokerPublication(SparkplugTarget target, RoundPublisher::Notice notice)
    : target_(target.broker), sparkplug_(std::move(target)), notice_(std::move(notice))
{
}

BrokerPublication::~BrokerPublication()
{
    if (!ended_)
        end(0);
}

template <typename F>
void BrokerPublication::toPublisher(F f)
{
    if (publisher_)
        f(*publisher_);
    if (sparkplugPublisher_)
        f(*sparkplugPublisher_);
}

bool BrokerPublication::connect(QString* reason, bool* usage)
{
    QString willTopic = target_.prefix + QLatin1String("/status");
    if (sparkplug_) {
        const SparkplugMessages topics(*sparkplug_, {}, {});
        willTopic = topics.nodeTopic("NDEATH");
        QStringList subscriptions{topics.nodeTopic("NCMD")};
        if (!topics.stateTopic().isEmpty())
            subscriptions << topics.stateTopic();
        client_.setSubscriptions(subscriptions);
        // Each connection's death holds its own bdSeq, the one its birth gives.
        client_.setWillMaker([](int connection) {
            return SparkplugMessages::nodeDeath(static_cast<std::uint64_t>(connection) % 256, QDateTime::currentMSecsSinceEpoch());
        });
    }
    const MqttClient::ConnectResult r = client_.connectTo(target_, willTopic, "offline", kConnectTimeoutMs);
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
            publisher_->connected();
        if (sparkplugPublisher_)
            sparkplugPublisher_->connected(connection);
    };
    events.disconnected = [this](const QString& why) { toPublisher([&](auto& p) { p.disconnected(why); }); };
    events.acknowledged = [this](int id) { toPublisher([&](auto& p) { p.acknowledged(id); }); };
    events.message = [this](const QString& topic, const QByteArray& payload) {
        if (sparkplugPublisher_)
            sparkplugPublisher_->message(topic, payload);
    };
    client_.setEvents(std::move(events));
    return true;
}

record::RoundSink& BrokerPublication::begin(std::vector<record::RecordColumn> columns, const QString& driveModel)
{
    if (sparkplug_) {
        sparkplugPublisher_ = std::make_unique<SparkplugPublisher>(
            client_, SparkplugMessages(*sparkplug_, std::move(columns), driveModel), target_.queueRounds, kDefaultQueueBytes,
            notice_);
        // The first connection is number 0 (the births' bdSeq 0); a later one told the client so.
        if (client_.isConnected())
            sparkplugPublisher_->connected(client_.connectionNumber());
        return *sparkplugPublisher_;
    }
    publisher_ = std::make_unique<RoundPublisher>(client_, RoundMessages(target_.prefix, std::move(columns)),
                                                  target_.queueRounds, kDefaultQueueBytes, notice_);
    if (client_.isConnected())
        publisher_->connected();
    return *publisher_;
}

void BrokerPublication::setStartTime(std::int64_t startWallMs)
{
    if (sparkplugPublisher_)
        sparkplugPublisher_->setStartTime(startWallMs);
    if (publisher_)
        publisher_->setStartTime(startWallMs);
}

QString BrokerPublication::end(int timeoutMs)
{
    ended_ = true;
    if (!publisher_ && !sparkplugPublisher_) {
        client_.disconnect();
        return {};
    }
    bool drained = false;
    toPublisher([&](auto& p) {
        p.finish();
        if (!p.drained() && timeoutMs > 0) {
            QEventLoop wait;
            p.setDrainedCallback([&wait] { wait.quit(); });
            QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
            wait.exec();
            p.setDrainedCallback({});
        }
        drained = p.drained();
    });
    if (drained)
        client_.disconnect();
    else
        client_.abandon();
    QString summary;
    toPublisher([&](auto& p) { summary = p.summary(); });
    return summary;
}

bool BrokerPublication::lostRounds() const
{
    bool lost = false;
    if (publisher_)
        lost = publisher_->droppedCount() > 0 || publisher_->unsentCount() > 0;
    if (sparkplugPublisher_)
        lost = sparkplugPublisher_->droppedCount() > 0 || sparkplugPublisher_->unsentCount() > 0;
    return lost;
}

}  // namespace vantrel::publish
