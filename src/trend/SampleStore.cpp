#include "trend/SampleStore.h"

#include <algorithm>

namespace vantrel::trend {

SampleStore::SampleStore(std::size_t budgetBytes) : capacity_(std::max<std::size_t>(budgetBytes / sizeof(Round), 2)) {}

void SampleStore::append(const Round& round)
{
    if (const Round* last = newest(); last && round.time < last->time)
        return;
    if (count_ < capacity_) {
        if (rounds_.size() == rounds_.capacity()) {
            // Grow in steps but never past the budget: the vector's own doubling would.
            rounds_.reserve(std::min(capacity_, std::max<std::size_t>(1024, rounds_.capacity() * 2)));
        }
        rounds_.push_back(round);
        ++count_;
        return;
    }
    rounds_[head_] = round;
    head_ = (head_ + 1) % capacity_;
}

void SampleStore::appendGap(double time)
{
    // One gap marks the break; a second in a row adds nothing.
    if (const Round* last = newest(); !last || last->gap)
        return;
    Round gap;
    gap.time = std::max(time, newest()->time);
    gap.gap = true;
    append(gap);
}

void SampleStore::clear()
{
    rounds_.clear();
    rounds_.shrink_to_fit();
    head_ = 0;
    count_ = 0;
}

void SampleStore::forgetSlot(int slot)
{
    const auto mask = static_cast<std::uint8_t>(~(1u << slot));
    for (Round& round : rounds_)
        round.present &= mask;
}

std::optional<double> SampleStore::firstTime() const
{
    if (!count_)
        return std::nullopt;
    return at(0).time;
}

std::size_t SampleStore::lowerBound(double time) const
{
    std::size_t low = 0;
    std::size_t high = count_;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (at(mid).time < time)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

}  // namespace vantrel::trend
