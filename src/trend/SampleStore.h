// The trend's samples: one round per sampling, every trace's raw value at one time, in a ring
// of bounded size. The oldest rounds go first once the budget is reached, so a run of any
// length keeps the same memory; the window says from when it holds data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::trend {

inline constexpr int kMaxTraces = 8;

// All samples of eight traces together stay within this many bytes.
inline constexpr std::size_t kStoreBudgetBytes = 64u * 1024u * 1024u;

struct Round {
    double time = 0;                           // seconds
    std::array<std::int32_t, kMaxTraces> raw{};
    std::uint8_t present = 0;                  // bit n: slot n holds a value in this round
    bool gap = false;                          // the line between the rounds either side breaks here
    bool emulated = false;                     // the offline emulation's values, not the drive's

    bool has(int slot) const { return !gap && (present >> slot) & 1u; }
};

// What a run of rounds holds, so that a redraw of a long view need not visit each round.
struct BlockSummary {
    static constexpr std::size_t kRounds = 64;
    std::array<std::int32_t, kMaxTraces> low{};
    std::array<std::int32_t, kMaxTraces> high{};
    std::array<std::uint8_t, kMaxTraces> lowAt{};   // the round of the lowest, from the block's first
    std::array<std::uint8_t, kMaxTraces> highAt{};
    std::uint8_t anyPresent = 0;  // slots with a value in some round
    std::uint8_t allPresent = 0;  // slots with a value in every round
    bool gap = false;

    void start(const Round& round);
    void add(const Round& round, std::uint8_t at);
};

class SampleStore {
public:
    explicit SampleStore(std::size_t budgetBytes = kStoreBudgetBytes);

    // Times must not go backwards; a round older than the newest is dropped.
    void append(const Round& round);
    void appendGap(double time);
    void clear();
    // The slot's values are forgotten in every round (its trace was removed).
    void forgetSlot(int slot);

    std::size_t size() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    // Oldest first.
    const Round& at(std::size_t index) const
    {
        // No division: this is the inner loop of every redraw.
        const std::size_t i = head_ + index;
        return rounds_[i < capacity_ ? i : i - capacity_];
    }
    // Counts every change of the rounds, so that what is computed from them can be kept.
    std::uint64_t revision() const { return revision_; }
    const Round* newest() const { return count_ ? &at(count_ - 1) : nullptr; }
    std::optional<double> firstTime() const;
    // The first round at or after the time; size() when none.
    std::size_t lowerBound(double time) const;
    // The summary of the block of rounds that begins at this index, when one does and all of
    // its rounds lie before end; none otherwise.
    const BlockSummary* blockAt(std::size_t index, std::size_t end) const;
    // The bytes the rounds and their summaries take now (never above the budget).
    std::size_t bytesInUse() const
    {
        return rounds_.capacity() * sizeof(Round) + blocks_.capacity() * sizeof(BlockSummary);
    }

private:
    std::vector<Round> rounds_;
    std::vector<BlockSummary> blocks_;  // of rounds_ by position: a block never wraps
    std::size_t capacity_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace vantrel::trend
