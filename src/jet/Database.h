// Read-only access to a Jet 3 database: its user tables, each read whole into typed rows. Any
// inconsistency met on the way fails the whole read; a table is never returned in part. Every
// read is bounded: files up to MaxFileSize, at most 255 columns, the limits the caller sets on
// rows, cells and text, each checked before the work it bounds, and each page's row table parsed
// once per read, so time and memory stay in proportion to those limits whatever the file holds.
#pragma once

#include "jet/Result.h"
#include "jet/Table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet {

// What one table read may take. A table beyond them is refused before its rows are read where
// the definition tells (rows, cells), else as soon as the limit is passed (text).
struct ReadLimits {
    std::size_t maxRows = std::numeric_limits<std::uint32_t>::max();
    std::size_t maxCells = std::size_t{1} << 22;         // rows times columns
    std::size_t maxTextBytes = std::size_t{1} << 26;     // all text cells, as UTF-8
};

class Database {
public:
    // Loads the whole file; the file is opened read-only and no lock file is made.
    static Result<Database> openFile(const std::filesystem::path& path);
    static Result<Database> fromBytes(std::vector<std::uint8_t> bytes);

    // User tables, in catalog order.
    const std::vector<std::string>& tableNames() const { return m_tableNames; }

    // Ignores the case of ASCII letters in the name.
    Result<Table> readTable(std::string_view name, const ReadLimits& limits = {}) const;

private:
    using ColumnsSink = std::function<Result<void>(const std::vector<ColumnDef>& columns)>;
    using RowSink = std::function<Result<void>(std::vector<Value>& row)>;

    static Result<Database> load(std::vector<std::uint8_t> bytes, std::string origin);
    Result<void> readCatalog();
    // Reads the definition, hands its columns to onColumns before any row is read, then hands
    // each row to onRow (cells in column-number order, the same order as the columns). An error
    // from either ends the scan.
    Result<void> scanTable(std::uint32_t definitionPage, const std::string& name, const ReadLimits& limits,
                           const ColumnsSink& onColumns, const RowSink& onRow) const;

    std::vector<std::uint8_t> m_bytes;  // decrypted, a whole number of pages
    std::string m_origin;               // the file, for messages
    std::vector<std::string> m_tableNames;
    std::vector<std::uint32_t> m_definitionPages;  // of each table in m_tableNames
};

// Whether a file's first bytes are those of a Jet database's header (the rest may be damaged):
// enough to tell a parameter file from a file of another kind without reading it whole.
bool startsAsDatabase(std::span<const std::uint8_t> start);

}  // namespace vantrel::jet
