#include "publish/BrokerPublication.h"

#include <QEventLoop>
#include <QTimer>

namespace vantrel::publish {

BrokerPublication::BrokerPublication(BrokerTarget target, RoundPublisher::Notice notice)
    : target_(std::move(target)), notice_(std::move(notice))
{
}

BrokerPublication::~BrokerPublication()
{
    if (!ended_)
        end(0);
}

bool BrokerPublication::connect(QString* reason, bool* usage)
{
    const MqttClient::ConnectResult r =
        client_.connectTo(target_, target_.prefix + QLatin1String("/status"), "offline", kConnectTimeoutMs);
    if (!r.ok) {
        *reason = r.reason;
        *usage = r.usage;
        return false;
    }
    // Until the publisher exists the client's events change nothing: its first connected event
    // is given to the publisher in begin().
    client_.setEvents({[this] {
                           if (publisher_)
                               publisher_->connected();
                       },
                       [this](const QString& why) {
                           if (publisher_)
                               publisher_->disconnected(why);
                       },
                       [this](int id) {
                           if (publisher_)
                               publisher_->acknowledged(id);
                       }});
    return true;
}

record::RoundSink& BrokerPublication::begin(std::vector<record::RecordColumn> columns, std::int64_t startWallMs)
{
    publisher_ = std::make_unique<RoundPublisher>(client_, RoundMessages(target_.prefix, std::move(columns)),
                                                  target_.queueRounds, kDefaultQueueBytes, notice_);
    publisher_->setStartTime(startWallMs);
    if (client_.isConnected())
        publisher_->connected();
    return *publisher_;
}

QString BrokerPublication::end(int timeoutMs)
{
    ended_ = true;
    if (!publisher_) {
        client_.disconnect();
        return {};
    }
    publisher_->finish();
    if (!publisher_->drained() && timeoutMs > 0) {
        QEventLoop wait;
        publisher_->setDrainedCallback([&wait] { wait.quit(); });
        QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
        wait.exec();
        publisher_->setDrainedCallback({});
    }
    if (publisher_->drained())
        client_.disconnect();
    else
        client_.abandon();
    return publisher_->summary();
}

bool BrokerPublication::lostRounds() const
{
    return publisher_ && (publisher_->droppedCount() > 0 || publisher_->unsentCount() > 0);
}

}  // namespace vantrel::publish
