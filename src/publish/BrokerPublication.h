// A recording's publication from start to end: the client connected before the drive is
// opened (so a broker that cannot be reached costs no drive traffic), the publisher given the
// recording's columns once they are known, and at the end a bounded wait for what is queued.
#pragma once

#include "publish/BrokerTarget.h"
#include "publish/MqttClient.h"
#include "publish/RoundPublisher.h"

#include <memory>

namespace vantrel::publish {

class BrokerPublication {
public:
    // How long connect() waits for the broker's answer to the login, and end() for the queue.
    static constexpr int kConnectTimeoutMs = 10'000;
    static constexpr int kEndTimeoutMs = 10'000;

    // Notices (the broker gone or back, rounds dropped) go to notice, each a line without the
    // URL.
    BrokerPublication(BrokerTarget target, RoundPublisher::Notice notice);
    ~BrokerPublication();

    const BrokerTarget& target() const { return target_; }

    // Connects; false with the reason, and usage set when the fault is the command line's.
    bool connect(QString* reason, bool* usage);
    // The sink of the recording's rounds, publishing the meta message with these columns.
    record::RoundSink& begin(std::vector<record::RecordColumn> columns, std::int64_t startWallMs);
    // After the last round: waits up to timeoutMs for the queue and "offline" to be
    // acknowledged, then leaves the broker (cleanly when all went out, else without goodbye so
    // that the broker publishes the last will). The publisher's summary.
    QString end(int timeoutMs = kEndTimeoutMs);
    // Whether end() left rounds unsent or rounds were dropped.
    bool lostRounds() const;

private:
    BrokerTarget target_;
    RoundPublisher::Notice notice_;
    MqttClient client_;
    std::unique_ptr<RoundPublisher> publisher_;
    bool ended_ = false;
};

}  // namespace vantrel::publish
