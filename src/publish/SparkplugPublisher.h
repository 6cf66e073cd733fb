// A recording published as Sparkplug B: a round sink that keeps the drive's rounds in the
// bounded queue and, once the broker (and the primary host, where there is one) can take them,
// sends the node's and the device's births and then each round's changed tags by alias. Every
// message of the node carries the next seq (0 to 255, then 0 again; the node's birth is 0), and
// each connection a bdSeq of its own, in its birth and in the death the broker keeps as its will.
//
// Births and data go with QoS 0, as Sparkplug asks. A round handed over is known sent once the
// client has written it to the connection; the rounds the client had not written when the
// connection ended go back to the front of the queue and follow the births on the next one.
#pragma once

#include "publish/QueuedPublisher.h"
#include "publish/SparkplugMessages.h"

#include <QTimer>

#include <cstdint>
#include <map>

namespace vantrel::publish {

class SparkplugPublisher : public QueuedPublisher {
public:
    // How long the node waits for its primary host to say it is online before it says so.
    static constexpr int kHostWaitMs = 10'000;

    SparkplugPublisher(MessageOut& out, SparkplugMessages messages, std::size_t queueRounds, std::size_t queueBytes,
                       Notice notice);

    // The node's commands and the primary host's STATE.
    void message(const QString& topic, const QByteArray& payload) override;

    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override;
    void gap(std::int64_t timeMs) override;

    // No more rounds: the device's death and then the node's follow the last of them.
    void finish() override;
    bool drained() const override;

    // The bdSeq of the connection under way.
    std::uint64_t bdSeq() const { return bdSeq_; }

private:
    enum class Kind { Birth, Round, Death };
    struct InFlight {
        Kind kind = Kind::Birth;
        RoundQueue::Entry entry;  // a round's, to be queued again when the connection ends
        SparkplugState after;     // what the host knows once it has the round
    };

    void brokerConnected(int connection, bool back) override;
    void brokerLost() override;
    bool settle(int id) override;
    void pump() override;
    std::vector<std::int64_t> inFlightRounds() const override;
    bool hand(Kind kind, const QString& topic, const QByteArray& payload, bool atMostOnce);
    bool hand(const QString& topic, const QByteArray& payload, InFlight flight);
    std::uint64_t nextSeq();
    SparkplugState stateOf(const RoundQueue::Entry& entry) const;
    void hostSilent();

    SparkplugMessages messages_;

    std::uint64_t bdSeq_ = 0;
    std::uint64_t seq_ = 0;
    bool birthsPending_ = true;
    bool finishing_ = false;
    bool deathPending_ = false;
    bool deviceDeathHanded_ = false;  // DDEATH is out, NDEATH not yet

    // The primary host: without one the node is always free to publish.
    bool hostOnline_;
    std::int64_t hostTimestamp_ = 0;
    bool hostSilenceSaid_ = false;
    QTimer hostTimer_;

    SparkplugState handed_;     // what the host knows once it has every message handed over
    SparkplugState confirmed_;  // what it knows of the messages written to the connection
    std::map<int, InFlight> inFlight_;
};

}  // namespace vantrel::publish
