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

    bool has(int slot) const { return !gap && (present >> slot) & 1u; }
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
    const Round& at(std::size_t index) const { return rounds_[(head_ + index) % capacity_]; }
    const Round* newest() const { return count_ ? &at(count_ - 1) : nullptr; }
    std::optional<double> firstTime() const;
    // The first round at or after the time; size() when none.
    std::size_t lowerBound(double time) const;
    // The bytes the rounds take now (never above the budget).
    std::size_t bytesInUse() const { return rounds_.capacity() * sizeof(Round); }

private:
    std::vector<Round> rounds_;
    std::size_t capacity_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace vantrel::trend
