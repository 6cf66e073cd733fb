// Builds a complete Jet 3 database image in memory from table definitions and rows. The same
// tables, rows and date always give the same bytes. Values that do not fit are refused with an
// error naming the table, column and row, and the builder is left as it was.
#pragma once

#include "jet/Result.h"
#include "jet/Table.h"
#include "jet/TableLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet {

class DatabaseBuilder {
public:
    // Integer, Long and Text (1..255 bytes) columns only.
    Result<void> addTable(std::string name, std::vector<ColumnDef> columns);

    // One value per column: a number for Integer and Long, a text for Text, or null.
    Result<void> appendRow(std::string_view table, std::vector<Value> row);

    // createdOleDate: days since 1899-12-30, stored as the tables' creation and update dates.
    Result<std::vector<std::uint8_t>> build(double createdOleDate) const;

    static constexpr std::size_t MaxTables = 6;  // their usage maps share one page with the catalog's
    static constexpr std::size_t MaxPages = 1024;
    static constexpr std::size_t MaxNameLength = 64;

private:
    // The work of the calls above; they turn a std::bad_alloc thrown here into an error.
    Result<void> addTableOrThrow(std::string& name, std::vector<ColumnDef>& columns);
    Result<void> appendRowOrThrow(std::string_view table, std::vector<Value>& row);
    Result<std::vector<std::uint8_t>> buildOrThrow(double createdOleDate) const;

    struct PendingTable {
        std::string name;
        std::vector<ColumnDef> columns;
        detail::TableLayout layout;
        std::vector<std::vector<std::uint8_t>> rows;  // encoded
    };

    std::vector<PendingTable> m_tables;
};

}  // namespace vantrel::jet
