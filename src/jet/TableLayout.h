// A table definition (TDEF) as the row codec needs it, and its encoding and parsing. The writer
// builds layouts from ColumnDefs; the reader parses them from the definition pages.
#pragma once

#include "jet/Result.h"
#include "jet/Table.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantrel::jet::detail {

struct ColumnLayout {
    std::string name;  // UTF-8
    std::uint8_t typeCode = 0;
    std::uint16_t number = 0;    // bit in the null mask
    std::uint16_t varIndex = 0;  // variable columns: place in the offset table
    bool fixed = false;
    std::uint16_t fixedOffset = 0;  // fixed columns: from the end of the column count byte
    std::uint16_t length = 0;

    ColumnType type() const;
};

struct TableLayout {
    std::uint8_t tableType = 0;
    std::uint32_t rowCount = 0;
    std::uint16_t varColumns = 0;
    std::uint32_t usedPagesMap = 0;
    std::uint32_t freeSpaceMap = 0;
    std::vector<ColumnLayout> columns;  // in definition order

    bool hasVariableColumns() const { return varColumns > 0; }
};

// Column numbers, variable indexes and fixed offsets for columns in the given order.
TableLayout layoutFor(std::uint8_t tableType, const std::vector<ColumnLayout>& columns);

std::uint8_t typeCodeOf(ColumnType type);
std::uint16_t fixedLengthOf(std::uint8_t typeCode);  // 0 for variable-length types

// The definition bytes: header, column entries, names and the end mark. No indexes.
std::vector<std::uint8_t> encodeTableDef(const TableLayout& layout);

// Parses a whole definition (continuation pages already joined, their headers dropped). The
// error message says what is wrong, without naming the table.
Result<TableLayout> parseTableDef(std::span<const std::uint8_t> definition);

}  // namespace vantrel::jet::detail
