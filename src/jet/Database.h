// Read-only access to a Jet 3 database: its user tables, each read whole into typed rows. Any
// inconsistency met on the way fails the whole read; a table is never returned in part.
#pragma once

#include "jet/Result.h"
#include "jet/Table.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet {

class Database {
public:
    // Loads the whole file; the file is opened read-only and no lock file is made.
    static Result<Database> openFile(const std::filesystem::path& path);
    static Result<Database> fromBytes(std::vector<std::uint8_t> bytes);

    // User tables, in catalog order.
    std::vector<std::string> tableNames() const;

    // Ignores the case of ASCII letters in the name.
    Result<Table> readTable(std::string_view name) const;

private:
    struct CatalogEntry {
        std::string name;
        std::uint32_t definitionPage = 0;
    };

    static Result<Database> load(std::vector<std::uint8_t> bytes, std::string origin);
    Result<Table> readTableAt(std::uint32_t definitionPage, const std::string& name) const;

    std::vector<std::uint8_t> m_bytes;  // decrypted, a whole number of pages
    std::string m_origin;               // the file, for messages
    std::vector<CatalogEntry> m_tables;
};

}  // namespace vantrel::jet
