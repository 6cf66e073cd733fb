// Running out of memory inside the layer: every call of its interface catches std::bad_alloc and
// returns it as an error like any other, so a file too large for the machine ends a read, never
// the program. Tests make it happen at a chosen place through the seam below.
#pragma once

#include "jet/Result.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace vantrel::jet {

namespace testing {
// From now on, the n-th place where the layer allocates for a file, a table or a row throws
// std::bad_alloc as if memory had run out there (1: the next one); 0 turns it off.
void failAllocationAt(std::uint64_t n);
}  // namespace testing

namespace detail {

// Marks a place that allocates; throws std::bad_alloc when the test seam says so.
void allocationPoint();

// Runs work, turning a std::bad_alloc it throws into an OutOfMemory error about what.
template <class Work>
auto catchingOutOfMemory(const std::string& what, Work&& work) -> decltype(work())
{
    // Made first: once memory has run out, the message could not be made any more.
    std::string message = what + ": not enough memory";
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Error{ErrorCode::OutOfMemory, std::move(message)};
    }
}

}  // namespace detail
}  // namespace vantrel::jet
