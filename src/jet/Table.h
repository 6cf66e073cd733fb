// Column definitions and a table read whole from a database.
#pragma once

#include "jet/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet {

// Other: a column the reader skips; its cells read as not decoded.
enum class ColumnType { Boolean, Byte, Integer, Long, Text, Other };

struct ColumnDef {
    std::string name;
    ColumnType type = ColumnType::Long;
    int size = 0;  // Text: 1..255 bytes

    bool operator==(const ColumnDef&) const = default;
};

struct Table {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<std::vector<Value>> rows;

    // Ignores the case of ASCII letters, as the database engine does.
    std::optional<std::size_t> columnIndex(std::string_view columnName) const;
};

// True when the names are equal but for the case of ASCII letters.
bool namesEqual(std::string_view a, std::string_view b);

}  // namespace vantrel::jet
