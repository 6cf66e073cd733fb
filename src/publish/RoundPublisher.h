// A recording published as it is made: a round sink that turns each round into the messages of
// RoundMessages and hands them to an MQTT client. Recording never waits for the broker: while
// it is away the rounds wait here in order, in a queue bounded by bytes (64 MB) or by a count;
// when the bound is reached the oldest are dropped, counted and named. Once the broker is back
// the queue goes out in order, a few messages at a time (kInFlightWindow).
#pragma once

#include "publish/QueuedPublisher.h"
#include "publish/RoundMessages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vantrel::publish {

class RoundPublisher : public QueuedPublisher {
public:
    // queueRounds: the bound as a count of rounds, or 0 for queueBytes of messages. notice: a
    // line for standard error (the broker gone or back, rounds dropped).
    RoundPublisher(MessageOut& out, RoundMessages messages, std::size_t queueRounds, std::size_t queueBytes, Notice notice);

    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override;
    void gap(std::int64_t timeMs) override;

    // No more rounds: "offline" on the status topic follows the last of them.
    void finish() override;
    // Every message handed over and acknowledged ("offline" too once finished).
    bool drained() const override;

private:
    enum class Kind { Round, Tag, Meta, Status };
    struct InFlight {
        Kind kind = Kind::Round;
        std::int64_t timeMs = 0;
    };
    void brokerConnected(int connection, bool back) override;
    bool settle(int id) override;
    void pump() override;
    std::vector<std::int64_t> inFlightRounds() const override;
    bool hand(Kind kind, std::int64_t timeMs, const QString& topic, const QByteArray& payload, bool retain);

    RoundMessages messages_;

    bool onlinePending_ = false;
    bool metaPending_ = true;
    bool finishing_ = false;
    bool offlinePending_ = false;
    bool resending_ = false;  // back after a loss, the client's resends not all taken yet

    std::map<int, InFlight> inFlight_;
    // Each tag's latest value and the one last handed over on this connection: PREFIX/tag/TAG
    // is sent when they differ, so a queue of rounds never holds stale tag values.
    std::vector<std::optional<std::int32_t>> latest_;
    std::vector<std::optional<std::int32_t>> handed_;
};

}  // namespace vantrel::publish
