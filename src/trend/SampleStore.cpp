/*
 * Holds rounds in a ring that grows by push_back up to a capacity set by the byte budget, then
 * overwrites the oldest in place, with index 0 always the oldest. Each kBlock-aligned run of ring
 * positions has a BlockSummary that is updated as its rounds are written, so readers can skip
 * whole blocks. Times never go backwards, which lowerBound relies on, and revision_ counts each
 * change.
 */
#include "trend/SampleStore.h"

#include <algorithm>

namespace vantrel::trend {

namespace {

constexpr std::size_t kBlock = BlockSummary::kRounds;

// Whole blocks of rounds with their summaries within the budget.
std::size_t capacityFor(std::size_t budgetBytes)
{
    // Rounding to whole blocks, with at least one, makes the capacity a multiple of kBlock, so no
    // block crosses the ring's end.
    const std::size_t blocks = budgetBytes / (kBlock * sizeof(Round) + sizeof(BlockSummary));
    return std::max<std::size_t>(blocks, 1) * kBlock;
}

}  // namespace

void BlockSummary::start(const Round& round)
{
    *this = BlockSummary{};
    gap = round.gap;
    const std::uint8_t present = round.gap ? 0 : round.present;
    anyPresent = allPresent = present;
    // Every slot copies the round's raw value, even absent ones. lowAt and highAt stay 0, the
    // first round, and anyPresent says which slots count.
    low = high = round.raw;
}

void BlockSummary::add(const Round& round, std::uint8_t at)
{
    gap = gap || round.gap;
    const std::uint8_t present = round.gap ? 0 : round.present;
    allPresent &= present;
    for (std::size_t slot = 0; slot < kMaxTraces; ++slot) {
        const auto bit = static_cast<std::uint8_t>(1u << slot);
        if (!(present & bit))
            continue;
        const std::int32_t x = round.raw[slot];
        // A slot's first value in the block sets both extremes; strict comparisons keep the
        // earliest of equal values.
        if (!(anyPresent & bit)) {
            low[slot] = high[slot] = x;
            lowAt[slot] = highAt[slot] = at;
        } else if (x < low[slot]) {
            low[slot] = x;
            lowAt[slot] = at;
        } else if (x > high[slot]) {
            high[slot] = x;
            highAt[slot] = at;
        }
    }
    anyPresent |= present;
}

SampleStore::SampleStore(std::size_t budgetBytes) : capacity_(capacityFor(budgetBytes)) {}

const BlockSummary* SampleStore::blockAt(std::size_t index, std::size_t end) const
{
    const std::size_t i = head_ + index;
    const std::size_t position = i < capacity_ ? i : i - capacity_;
    // This also rejects the block still filling and the block being overwritten, whose rounds are
    // partly the newest and partly the oldest.
    if (position % kBlock != 0 || index + kBlock > std::min(end, count_))
        return nullptr;
    return &blocks_[position / kBlock];
}

void SampleStore::append(const Round& round)
{
    if (const Round* last = newest(); last && round.time < last->time)
        return;
    ++revision_;
    std::size_t position = head_;
    if (count_ < capacity_) {
        if (rounds_.size() == rounds_.capacity()) {
            // Grow in steps but never past the budget: the vector's own doubling would.
            const std::size_t rounds = std::min(capacity_, std::max<std::size_t>(1024, rounds_.capacity() * 2));
            rounds_.reserve(rounds);
            blocks_.reserve(rounds / kBlock);
        }
        position = rounds_.size();
        rounds_.push_back(round);
        ++count_;
    } else {
        rounds_[head_] = round;
        head_ = (head_ + 1) % capacity_;
    }
    const std::size_t offset = position % kBlock;
    if (offset == 0) {
        if (blocks_.size() <= position / kBlock)
            blocks_.emplace_back();
        blocks_[position / kBlock].start(round);
    } else {
        blocks_[position / kBlock].add(round, static_cast<std::uint8_t>(offset));
    }
}

void SampleStore::appendGap(double time)
{
    // One gap marks the break; a second in a row adds nothing.
    if (const Round* last = newest(); !last || last->gap)
        return;
    Round gap;
    // Raised to the newest time so append does not drop the gap as older.
    gap.time = std::max(time, newest()->time);
    gap.gap = true;
    append(gap);
}

void SampleStore::clear()
{
    ++revision_;
    rounds_.clear();
    rounds_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    head_ = 0;
    count_ = 0;
}

void SampleStore::forgetSlot(int slot)
{
    ++revision_;
    // Clearing anyPresent lets a reused slot restart its block's extremes instead of mixing with
    // the forgotten values.
    const auto mask = static_cast<std::uint8_t>(~(1u << slot));
    for (Round& round : rounds_)
        round.present &= mask;
    for (BlockSummary& block : blocks_) {
        block.anyPresent &= mask;
        block.allPresent &= mask;
    }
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
