// Files made to cost a reader time or memory, each grown from a parameter file the writer wrote:
// the tests read small ones, the benchmark ones as large as the reader takes. "Settings" is the
// table they bend; sizes are in pages of 2048 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::jet::fixtures {

// "Settings" declares `columns` zero-length Boolean columns, its definition continued over as
// many pages as they need, and holds 255 two-byte rows on each of `dataPages` pages, all counted.
std::vector<std::uint8_t> wideTable(std::size_t columns, std::size_t dataPages);

// "Settings" counts `declaredRows` rows and holds 255 rows of nulls on each of `dataPages` pages.
std::vector<std::uint8_t> rowsPastTheCount(std::uint32_t declaredRows, std::size_t dataPages);

// "Settings" rows of nulls, each reached through a chain of `hops` row pointers, every hop on a
// page of its own: `groups` groups of 255 rows over hops + 1 pages each. It counts declaredRows.
std::vector<std::uint8_t> chainedRows(std::size_t groups, int hops, std::uint32_t declaredRows);

// "Settings" with a Name of 255 bytes: `rows` row pointers, all to one row whose name is 255
// times "€", three bytes each once read. Every row is counted.
std::vector<std::uint8_t> sharedLongText(std::uint32_t rows);

// "Settings" keeps its columns, but its definition's length runs over `pages` more pages.
std::vector<std::uint8_t> longDefinition(std::size_t pages);

// The catalog lists `entries` user tables, every one of them "Settings".
std::vector<std::uint8_t> largeCatalog(std::size_t entries);

// A 434-row parameter file followed by empty pages, `pages` in all; encrypted when key is not 0.
std::vector<std::uint8_t> paddedParameterFile(std::size_t pages, std::uint32_t key = 0);

}  // namespace vantrel::jet::fixtures
