// Encoding and decoding of one row: column count, fixed area, variable data, the offset table
// with its jump bytes, and the null mask.
#pragma once

#include "jet/Result.h"
#include "jet/TableLayout.h"
#include "jet/Value.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::jet::detail {

// A cell ready to be stored: absent is null; fixed columns hold exactly their length in bytes.
struct RawCell {
    bool present = false;
    std::vector<std::uint8_t> bytes;
};

// One cell per column of the layout, in definition order.
std::vector<std::uint8_t> encodeRow(const TableLayout& layout, std::span<const RawCell> cells);

// Cells in definition order. The message of an error says what is wrong within the row.
Result<std::vector<Value>> decodeRow(const TableLayout& layout, std::span<const std::uint8_t> row);

}  // namespace vantrel::jet::detail
