// A recording published as it is made: a round sink that turns each round into the messages of
// RoundMessages and hands them to an MQTT client. Recording never waits for the broker: while
// it is away the rounds wait here in order, in a queue bounded by bytes (64 MB) or by a count;
// when the bound is reached the oldest are dropped, counted and named. Once the broker is back
// the queue goes out in order, a few messages at a time (kInFlightWindow).
#pragma once

#include "publish/MqttClient.h"
#include "publish/RoundMessages.h"
#include "publish/RoundQueue.h"
#include "record/RoundSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel::publish {

class RoundPublisher : public record::RoundSink {
public:
    using Notice = std::function<void(const QString&)>;

    // queueRounds: the bound as a count of rounds, or 0 for queueBytes of messages. notice: a
    // line for standard error (the broker gone or back, rounds dropped).
    RoundPublisher(MessageOut& out, RoundMessages messages, std::size_t queueRounds, std::size_t queueBytes, Notice notice);

    // The clock time of the recording's time 0, milliseconds since 1970 (UTC).
    void setStartTime(std::int64_t wallMs) { startWallMs_ = wallMs; }

    // The client's events.
    void connected();
    void disconnected(const QString& reason);
    void acknowledged(int id);

    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override;
    void gap(std::int64_t timeMs) override;

    // No more rounds: "offline" on the status topic follows the last of them.
    void finish();
    // Every message handed over and acknowledged ("offline" too once finished).
    bool drained() const;
    // Called whenever drained() may have become true.
    void setDrainedCallback(std::function<void()> callback) { onDrained_ = std::move(callback); }

    // Messages on PREFIX/rounds (gaps included): acknowledged by the broker, dropped from the
    // full queue, and not yet acknowledged.
    std::uint64_t publishedCount() const { return published_; }
    std::uint64_t droppedCount() const { return queue_.droppedCount(); }
    std::uint64_t unsentCount() const;
    // "1200 rounds published; 300 dropped (the queue was full): 12.345 s to 15.345 s; ..."
    QString summary() const;

private:
    enum class Kind { Round, Tag, Meta, Status };
    struct InFlight {
        Kind kind = Kind::Round;
        std::int64_t timeMs = 0;
    };
    void enqueue(std::int64_t timeMs, QByteArray payload);
    void pump();
    std::vector<std::int64_t> inFlightRounds() const;
    bool hand(Kind kind, std::int64_t timeMs, const QString& topic, const QByteArray& payload, bool retain);

    MessageOut& out_;
    RoundMessages messages_;
    Notice notice_;
    std::function<void()> onDrained_;
    std::int64_t startWallMs_ = 0;

    bool connected_ = false;
    bool wasConnected_ = false;  // for the "back" notice
    QString lostReason_;         // the last notice of the broker gone
    bool onlinePending_ = false;
    bool metaPending_ = true;
    bool finishing_ = false;
    bool offlinePending_ = false;
    bool resending_ = false;  // back after a loss, the client's resends not all taken yet

    RoundQueue queue_;
    std::map<int, InFlight> inFlight_;
    // Each tag's latest value and the one last handed over on this connection: PREFIX/tag/TAG
    // is sent when they differ, so a queue of rounds never holds stale tag values.
    std::vector<std::optional<std::int32_t>> latest_;
    std::vector<std::optional<std::int32_t>> handed_;

    std::uint64_t published_ = 0;
};

}  // namespace vantrel::publish
