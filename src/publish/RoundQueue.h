// The rounds of a publication that wait for the broker, in order, in memory bounded by a count of
// rounds or by bytes: when the bound is passed the oldest are dropped, and each run of dropped
// rounds is named once the queue moves again (and in the summary at the end). Each publisher
// keeps its rounds here in its own form (a message ready to send, or the values it encodes when
// it sends).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel::publish {

class RoundQueue {
public:
    using Notice = std::function<void(const QString&)>;

    struct Entry {
        std::int64_t timeMs = 0;
        QByteArray payload;
    };

    // rounds: the bound as a count, or 0 for bytes of payloads (with their bookkeeping).
    RoundQueue(std::size_t rounds, std::size_t bytes, Notice notice);

    void push(Entry entry);
    // Back at the front, ahead of the rest: rounds handed over and lost with the connection.
    void pushFront(Entry entry);
    // Drops the oldest while the queue is over its bound; the newest round always stays.
    void trim();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const Entry& front() const { return entries_.front(); }
    // The oldest round, taken to be sent: a run of dropped rounds before it is named now.
    Entry take();

    std::uint64_t droppedCount() const { return dropped_; }
    // "1200 rounds published; 300 dropped (the queue was full): 12.345 s to 15.345 s; left
    // unsent: ..." with the times of the rounds handed over and not yet acknowledged.
    QString summary(std::uint64_t published, const std::vector<std::int64_t>& inFlightMs) const;

private:
    struct DroppedRun {
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
        std::uint64_t count = 0;
    };
    static std::size_t costOf(const Entry& e);
    static QString runText(const DroppedRun& run);
    void closeDroppedRun();

    std::size_t boundRounds_;
    std::size_t boundBytes_;
    Notice notice_;
    std::deque<Entry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t dropped_ = 0;
    std::optional<DroppedRun> openRun_;
    std::vector<DroppedRun> droppedRuns_;
};

}  // namespace vantrel::publish
