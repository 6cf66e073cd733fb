/*
 * Implements the test seam as a shared atomic countdown: each allocationPoint call decrements it,
 * and the call that moves it from 1 to 0 throws.
 */
#include "jet/Memory.h"

#include <atomic>

namespace vantrel::jet {

namespace {
std::atomic<std::uint64_t> g_failAt{0};
}  // namespace

void testing::failAllocationAt(std::uint64_t n)
{
    g_failAt = n;
}

void detail::allocationPoint()
{
    std::uint64_t left = g_failAt.load(std::memory_order_relaxed);
    if (left == 0)
        return;
    g_failAt.store(left - 1, std::memory_order_relaxed);
    if (left == 1)
        throw std::bad_alloc();
}

}  // namespace vantrel::jet
