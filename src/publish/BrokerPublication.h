// A recording's publication from start to end: the client connected before the drive is
// opened (so a broker that cannot be reached costs no drive traffic), the publisher given the
// recording's columns once they are known, and at the end a bounded wait for what is queued.
// The same for the plain JSON topics and for Sparkplug B; only the publisher differs.
#pragma once

#include "publish/BrokerTarget.h"
#include "publish/MqttClient.h"
#include "publish/RoundPublisher.h"
#include "publish/SparkplugPublisher.h"
#include "publish/SparkplugTarget.h"

#include <memory>
#include <optional>

namespace vantrel::publish {

class BrokerPublication {
public:
    // How long connect() waits for the broker's answer to the login, and end() for the queue.
    static constexpr int kConnectTimeoutMs = 10'000;
    static constexpr int kEndTimeoutMs = 10'000;

    // Notices (the broker gone or back, rounds dropped) go to notice, each a line without the
    // URL.
    BrokerPublication(BrokerTarget target, QueuedPublisher::Notice notice);
    BrokerPublication(SparkplugTarget target, QueuedPublisher::Notice notice);
    ~BrokerPublication();

    const BrokerTarget& target() const { return target_; }

    // Connects; false with the reason, and usage set when the fault is the command line's.
    bool connect(QString* reason, bool* usage);
    // The sink of the recording's rounds, publishing the meta message (or the births) with
    // these columns; driveModel: the drive's model for Sparkplug's birth.
    record::RoundSink& begin(std::vector<record::RecordColumn> columns, const QString& driveModel = {});
    // The clock time of the recording's time 0, milliseconds since 1970 (UTC), before its first
    // round.
    void setStartTime(std::int64_t startWallMs);
    // After the last round: waits up to timeoutMs for the queue and the goodbye ("offline", or
    // the deaths) to be acknowledged, then leaves the broker (cleanly when all went out, else
    // without goodbye so that the broker publishes the last will). The publisher's summary.
    QString end(int timeoutMs = kEndTimeoutMs);
    // Whether end() left rounds unsent or rounds were dropped.
    bool lostRounds() const;

private:
    BrokerTarget target_;
    std::optional<SparkplugTarget> sparkplug_;
    QueuedPublisher::Notice notice_;
    MqttClient client_;
    std::unique_ptr<QueuedPublisher> publisher_;
    bool ended_ = false;
};

}  // namespace vantrel::publish
