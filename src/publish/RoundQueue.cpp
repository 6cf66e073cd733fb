/*
 * Keeps the rounds that wait for the broker in a deque, in time order, and charges each one its
 * payload size plus a fixed overhead in bytes_. push() and pushFront() add entries without
 * enforcing the bound; trim() then drops from the front while the queue is over the bound,
 * recording the dropped rounds as an open run. take() closes that run and announces it before
 * handing out the next entry. summary() reports the published rounds, every dropped run including
 * one still open, and the span of the rounds not yet sent.
 */
#include "publish/RoundQueue.h"

#include "record/RecordCsv.h"

#include <algorithm>

namespace vantrel::publish {

namespace {

// A queued round's bookkeeping beside its payload (the deque's slot, the array's header and
// the allocator's rounding), so that the bound holds for the process's memory as well.
constexpr std::size_t kEntryOverhead = 64;
// Dropped runs named one by one in the summary; the rest are counted.
constexpr std::size_t kRunsNamed = 5;

}  // namespace

RoundQueue::RoundQueue(std::size_t rounds, std::size_t bytes, Notice notice)
    : boundRounds_(rounds), boundBytes_(bytes), notice_(std::move(notice))
{
}

// For example, a 200-byte payload counts as 264 bytes.
std::size_t RoundQueue::costOf(const Entry& e) { return static_cast<std::size_t>(e.payload.size()) + kEntryOverhead; }

QString RoundQueue::runText(const DroppedRun& run)
{
    return QStringLiteral("%1 s to %2 s (%3)")
        .arg(record::RecordCsv::timeText(run.fromMs), record::RecordCsv::timeText(run.toMs))
        .arg(run.count);
}

void RoundQueue::push(Entry entry)
{
    bytes_ += costOf(entry);
    entries_.push_back(std::move(entry));
}

void RoundQueue::pushFront(Entry entry)
{
    bytes_ += costOf(entry);
    entries_.push_front(std::move(entry));
}

void RoundQueue::trim()
{
    // Only one bound applies: a non-zero round count makes the byte bound irrelevant. The size > 1
    // condition keeps the newest entry even if it alone exceeds the byte bound. For example, with
    // boundRounds_ 3 and 5 entries, the two oldest go into the run, which ends with count 2.
    while (entries_.size() > 1 && (boundRounds_ > 0 ? entries_.size() > boundRounds_ : bytes_ > boundBytes_)) {
        const Entry& oldest = entries_.front();
        if (!openRun_) {
            openRun_ = DroppedRun{oldest.timeMs, oldest.timeMs, 0};
            // The "full" notice is given once per run, when it opens; the notice that names the
            // run comes later from take(). The MB figure is boundBytes_ / 1048576, rounded down.
            notice_(boundRounds_ > 0
                        ? QStringLiteral("the queue of rounds waiting for the broker is full (%1 rounds); the oldest are dropped")
                              .arg(boundRounds_)
                        : QStringLiteral("the queue of rounds waiting for the broker is full (%1 MB); the oldest are dropped")
                              .arg(boundBytes_ / (1024 * 1024)));
        }
        openRun_->toMs = oldest.timeMs;
        ++openRun_->count;
        ++dropped_;
        bytes_ -= costOf(oldest);
        entries_.pop_front();
    }
}

void RoundQueue::closeDroppedRun()
{
    if (!openRun_)
        return;
    notice_(QStringLiteral("rounds dropped: %1").arg(runText(*openRun_)));
    droppedRuns_.push_back(*openRun_);
    openRun_.reset();
}

RoundQueue::Entry RoundQueue::take()
{
    // Callers must check empty() first, because front() of an empty deque is undefined. Closing
    // the run here reports it only once rounds flow again.
    closeDroppedRun();
    Entry e = std::move(entries_.front());
    entries_.pop_front();
    bytes_ -= costOf(e);
    return e;
}

QString RoundQueue::summary(std::uint64_t published, const std::vector<std::int64_t>& inFlightMs) const
{
    QString text = QStringLiteral("%1 rounds published").arg(published);
    std::vector<DroppedRun> runs = droppedRuns_;
    if (openRun_)
        runs.push_back(*openRun_);
    if (dropped_ > 0) {
        text += QStringLiteral("; %1 dropped (the queue was full):").arg(dropped_);
        for (std::size_t i = 0; i < runs.size() && i < kRunsNamed; ++i)
            text += (i == 0 ? QStringLiteral(" ") : QStringLiteral(", ")) + runText(runs[i]);
        if (runs.size() > kRunsNamed)
            text += QStringLiteral(" and %1 more runs").arg(runs.size() - kRunsNamed);
    }
    // Rounds handed over but not yet acknowledged count as unsent, along with those still queued.
    const std::uint64_t unsent = entries_.size() + inFlightMs.size();
    if (unsent > 0) {
        std::vector<std::int64_t> times = inFlightMs;
        for (const Entry& e : entries_) {
            // The queue is in time order, so its first and last entries are enough to bound it.
            // In-flight times can lie on either side, so the minimum and maximum are taken over
            // all of them. Since unsent > 0, times is never empty here.
            if (&e == &entries_.front() || &e == &entries_.back())
                times.push_back(e.timeMs);
        }
        const auto [from, to] = std::minmax_element(times.begin(), times.end());
        text += QStringLiteral("; left unsent: %1").arg(runText({*from, *to, unsent}));
    }
    return text;
}

}  // namespace vantrel::publish
