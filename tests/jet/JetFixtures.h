// Databases the jet tests, the interop tests and the benchmark share: a realistic parameter file,
// and a bender that damages or rearranges a written image the way real files can be.
#pragma once

#include "jet/DatabaseBuilder.h"
#include "jet/Table.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::jet::fixtures {

inline constexpr double kCreated = 46000.25;  // an OLE date, 2025-12-09 06:00

std::vector<ColumnDef> settingsColumns();
std::vector<ColumnDef> propertiesColumns();
std::vector<ColumnDef> virtualSettingsColumns();

// The content of a table as written, for comparisons.
struct ExpectedTable {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<std::vector<Value>> rows;
};

// Adds the table and its rows to the builder.
Result<void> addTable(DatabaseBuilder& builder, const ExpectedTable& table);

// A parameter file as the program saves it: 434 "Settings" rows with realistic names, limits
// and attributes, one "Properties" row with notes, twelve "VirtualSettings" rows.
std::vector<ExpectedTable> parameterFileTables(int settingsRows = 434);
DatabaseBuilder parameterFile(int settingsRows = 434);
std::vector<std::uint8_t> parameterFileBytes(int settingsRows = 434);

// Edits of a written image. Tables are found the way the writer lays them out: the n-th user
// table's definition is the n-th definition page after the catalog's.
class Bender {
public:
    explicit Bender(std::vector<std::uint8_t> image) : m_image(std::move(image)) {}

    std::uint32_t pageCount() const { return static_cast<std::uint32_t>(m_image.size() / 2048); }
    std::uint32_t definitionPage(int table) const;
    std::vector<std::uint32_t> dataPages(int table) const;
    std::uint16_t rowCountOn(std::uint32_t page) const;

    // Moves a row to a new last page; its home slot then points there and the copy's own slot
    // is flagged, as the engine does when a row outgrows its page.
    void moveRow(int table, std::uint32_t page, int row);
    // Flags a row deleted and lowers the table's row count to match.
    void deleteRow(int table, std::uint32_t page, int row);
    // Encrypts every page after the header with the database key.
    void encrypt(std::uint32_t key);
    void setPassword(const std::string& password);

    std::uint8_t* page(std::uint32_t n) { return m_image.data() + std::size_t{n} * 2048; }
    std::vector<std::uint8_t>& bytes() { return m_image; }

private:
    void rewriteHeader(std::size_t offset, const std::vector<std::uint8_t>& plain);

    std::vector<std::uint8_t> m_image;
};

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace vantrel::jet::fixtures
