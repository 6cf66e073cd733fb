// Usage maps: which pages belong to a table. A map is a row on a data page, either a bitmap
// inline (type 0) or a list of bitmap pages (type 1).
#pragma once

#include "jet/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::jet::detail {

// A type-0 map from firstPage; every page must lie within the 1024 pages it covers.
std::vector<std::uint8_t> encodeUsageMap(std::uint32_t firstPage, std::span<const std::uint32_t> pages);

// The pages a map names, ascending. Every page must lie in the file: file holds all its pages.
Result<std::vector<std::uint32_t>> decodeUsageMap(std::span<const std::uint8_t> row,
                                                  std::span<const std::uint8_t> file);

}  // namespace vantrel::jet::detail
