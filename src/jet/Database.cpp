#include "jet/Database.h"

#include "jet/Format.h"
#include "jet/Rc4.h"
#include "jet/RowCodec.h"
#include "jet/TableLayout.h"
#include "jet/UsageMap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>

namespace vantrel::jet {

using namespace format;
using detail::TableLayout;

namespace {

constexpr std::array<std::uint8_t, 16> kMagic{0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n',
                                              'd',  'a',  'r',  'd',  ' ', 'J', 'e', 't'};
constexpr std::string_view kMagicTail = " DB";  // then a NUL, ending at the version byte
constexpr int kMaxPointerHops = 8;

std::string inQuotes(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

struct Slot {
    std::uint16_t raw = 0;
    std::span<const std::uint8_t> bytes;

    bool deleted() const { return (raw & SlotDeleted) != 0; }
    bool pointer() const { return (raw & (SlotDeleted | SlotPointer)) == SlotPointer; }
};

// The slots of a data page, their positions checked against the page and each other.
Result<std::vector<Slot>> readSlots(std::span<const std::uint8_t> page)
{
    const std::size_t count = readU16(page, DataRowCount);
    if (count > MaxRowsPerPage)
        return Error{ErrorCode::Corrupt, std::to_string(count) + " rows on one page"};
    const std::size_t tableEnd = DataSlots + 2 * count;
    std::vector<Slot> slots(count);
    std::size_t end = PageSize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t raw = readU16(page, DataSlots + 2 * i);
        const std::size_t start = raw & SlotPositionMask;
        if (start < tableEnd || start > end)
            return Error{ErrorCode::Corrupt, "row " + std::to_string(i) + ": offset " + std::to_string(start) +
                                                 " outside " + std::to_string(tableEnd) + ".." + std::to_string(end)};
        slots[i] = Slot{raw, page.subspan(start, end - start)};
        end = start;
    }
    return slots;
}

}  // namespace

Result<Database> Database::openFile(const std::filesystem::path& path)
{
    const std::string origin = path.string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return Error{ErrorCode::Io, origin + ": " + ec.message()};
    if (size > MaxFileSize)
        return Error{ErrorCode::NotJet3, origin + ": not a Jet 3 database: " + std::to_string(size) + " bytes"};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{ErrorCode::Io, origin + ": cannot be opened for reading"};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size || in.peek() != std::ifstream::traits_type::eof())
        return Error{ErrorCode::Io, origin + ": changed while it was read"};
    return load(std::move(bytes), origin);
}

Result<Database> Database::fromBytes(std::vector<std::uint8_t> bytes)
{
    return load(std::move(bytes), "database");
}

Result<Database> Database::load(std::vector<std::uint8_t> bytes, std::string origin)
{
    auto notJet3 = [&](const std::string& why) {
        return Error{ErrorCode::NotJet3, origin + ": not a Jet 3 database: " + why};
    };
    if (bytes.size() < PageSize)
        return notJet3(bytes.empty() ? "the file is empty" : "shorter than one page");
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()) ||
        !std::equal(kMagicTail.begin(), kMagicTail.end(), bytes.begin() + kMagic.size()) ||
        bytes[kMagic.size() + kMagicTail.size()] != 0)
        return notJet3("no database header");
    if (bytes[HeaderVersion] != VersionJet3)
        return notJet3("version byte " + std::to_string(bytes[HeaderVersion]));
    if (bytes.size() % PageSize != 0 || bytes.size() > MaxFileSize)
        return Error{ErrorCode::Corrupt, origin + ": size " + std::to_string(bytes.size()) +
                                             " is not a whole number of pages"};

    std::array<std::uint8_t, HeaderMaskLength> header{};
    std::copy_n(bytes.begin() + HeaderMaskStart, header.size(), header.begin());
    rc4Apply(HeaderMaskKey, header);
    const auto at = [&](std::size_t offset) { return offset - HeaderMaskStart; };
    if (std::any_of(header.begin() + at(HeaderPassword), header.begin() + at(HeaderPassword) + PasswordLength,
                    [](std::uint8_t b) { return b != 0; }))
        return Error{ErrorCode::Password, origin + ": the database has a password"};
    const std::uint32_t key = readU32(header, at(HeaderDatabaseKey));
    if (key != 0) {
        const std::size_t pageCount = bytes.size() / PageSize;
        for (std::size_t n = 1; n < pageCount; ++n) {
            const std::uint32_t pageKey = key ^ static_cast<std::uint32_t>(n);
            std::array<std::uint8_t, 4> keyBytes{};
            writeU32(keyBytes, 0, pageKey);
            rc4Apply(keyBytes, std::span<std::uint8_t>(bytes.data() + n * PageSize, PageSize));
        }
    }

    Database db;
    db.m_bytes = std::move(bytes);
    db.m_origin = std::move(origin);
    auto catalog = db.readTableAt(CatalogPage, "MSysObjects");
    if (!catalog)
        return catalog.error();
    const auto idColumn = catalog->columnIndex("Id");
    const auto typeColumn = catalog->columnIndex("Type");
    const auto flagsColumn = catalog->columnIndex("Flags");
    const auto nameColumn = catalog->columnIndex("Name");
    if (!idColumn || !typeColumn || !flagsColumn || !nameColumn)
        return Error{ErrorCode::Corrupt, db.m_origin + ": the catalog lacks a column Id, Type, Flags or Name"};
    const std::size_t pageCount = db.m_bytes.size() / PageSize;
    for (std::size_t r = 0; r < catalog->rows.size(); ++r) {
        const std::vector<Value>& row = catalog->rows[r];
        const Value& type = row[*typeColumn];
        const Value& flags = row[*flagsColumn];
        if (!type.isNumber() || (type.number() & 0x7F) != ObjectTypeTable)
            continue;
        if (flags.isNumber() && (static_cast<std::uint32_t>(flags.number()) & SystemObjectFlags) != 0)
            continue;
        const Value& id = row[*idColumn];
        const Value& name = row[*nameColumn];
        const std::string where = db.m_origin + ": catalog row " + std::to_string(r) + ": ";
        if (!id.isNumber() || !name.isText())
            return Error{ErrorCode::Corrupt, where + "a table without a name or definition page"};
        const std::uint32_t page = static_cast<std::uint32_t>(id.number()) & 0xFFFFFF;
        if (page >= pageCount || db.m_bytes[std::size_t{page} * PageSize] != PageTableDef)
            return Error{ErrorCode::Corrupt, where + "table " + inQuotes(name.text()) + " has its definition on page " +
                                                 std::to_string(page) + ", which is not a table definition"};
        db.m_tables.push_back(CatalogEntry{name.text(), page});
    }
    return db;
}

std::vector<std::string> Database::tableNames() const
{
    std::vector<std::string> names;
    names.reserve(m_tables.size());
    for (const CatalogEntry& entry : m_tables)
        names.push_back(entry.name);
    return names;
}

Result<Table> Database::readTable(std::string_view name) const
{
    for (const CatalogEntry& entry : m_tables) {
        if (namesEqual(entry.name, name))
            return readTableAt(entry.definitionPage, entry.name);
    }
    return Error{ErrorCode::NoSuchTable, m_origin + ": no table " + inQuotes(name)};
}

Result<Table> Database::readTableAt(std::uint32_t definitionPage, const std::string& name) const
{
    const std::string context = m_origin + ": table " + inQuotes(name) + ": ";
    const std::span<const std::uint8_t> file(m_bytes);
    const std::size_t pageCount = m_bytes.size() / PageSize;
    auto corrupt = [&](const std::string& what) { return Error{ErrorCode::Corrupt, context + what}; };
    auto pageAt = [&](std::uint32_t n) { return file.subspan(std::size_t{n} * PageSize, PageSize); };
    auto pageName = [](std::uint32_t n) { return "page " + std::to_string(n); };

    // The definition, joined across its continuation pages. Its length is checked against the
    // file first, and a page met twice ends the chain.
    if (definitionPage >= pageCount || pageAt(definitionPage)[0] != PageTableDef)
        return corrupt(pageName(definitionPage) + " is not a table definition");
    const std::uint32_t definitionLength = readU32(pageAt(definitionPage), TdefLength);
    if (definitionLength > m_bytes.size())
        return corrupt("definition of " + std::to_string(definitionLength) + " bytes is larger than the file");
    std::vector<std::uint8_t> definition(pageAt(definitionPage).begin(), pageAt(definitionPage).end());
    std::uint32_t current = definitionPage;
    std::vector<bool> visited(pageCount, false);
    visited[definitionPage] = true;
    while (definition.size() < definitionLength) {
        const std::uint32_t next = readU32(pageAt(current), TdefNextPage);
        if (next == 0 || next >= pageCount || pageAt(next)[0] != PageTableDef)
            return corrupt("definition continues on " + pageName(next) + ", which is not a table definition");
        if (visited[next])
            return corrupt("definition continues on " + pageName(next) + " a second time");
        visited[next] = true;
        const auto continuation = pageAt(next).subspan(TdefContinuationHeader);
        definition.insert(definition.end(), continuation.begin(), continuation.end());
        current = next;
    }
    auto parsed = detail::parseTableDef(definition);
    if (!parsed)
        return corrupt(parsed.error().message);
    const TableLayout& layout = *parsed;

    // The row that holds the used-pages map.
    auto rowAt = [&](std::uint32_t pointer, const std::string& what) -> Result<std::span<const std::uint8_t>> {
        const std::uint32_t page = pointer >> 8;
        const std::uint32_t row = pointer & 0xFF;
        if (page >= pageCount || pageAt(page)[0] != PageData)
            return corrupt(what + " is on " + pageName(page) + ", which is not a data page");
        auto slots = readSlots(pageAt(page));
        if (!slots)
            return corrupt(pageName(page) + ", " + slots.error().message);
        if (row >= slots->size() || (*slots)[row].deleted())
            return corrupt(what + " names row " + std::to_string(row) + " of " + pageName(page) +
                           ", which holds no such row");
        return (*slots)[row].bytes;
    };
    auto mapRow = rowAt(layout.usedPagesMap, "the used-pages map");
    if (!mapRow)
        return mapRow.error();
    auto pages = detail::decodeUsageMap(*mapRow, file);
    if (!pages)
        return corrupt(pages.error().message);

    Table table;
    table.name = name;
    // Columns in column-number order, as the database shows them.
    std::vector<std::size_t> order(layout.columns.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return layout.columns[a].number < layout.columns[b].number;
    });
    for (std::size_t i : order) {
        const detail::ColumnLayout& column = layout.columns[i];
        table.columns.push_back(ColumnDef{column.name, column.type(),
                                          column.type() == ColumnType::Text ? int{column.length} : 0});
    }

    auto dataPage = [&](std::uint32_t page) -> Result<std::vector<Slot>> {
        if (page >= pageCount || pageAt(page)[0] != PageData)
            return corrupt(pageName(page) + " is not a data page");
        const std::uint32_t owner = readU32(pageAt(page), DataOwner);
        if (owner != definitionPage)
            return corrupt(pageName(page) + " belongs to the table defined on " + pageName(owner));
        auto slots = readSlots(pageAt(page));
        if (!slots)
            return corrupt(pageName(page) + ", " + slots.error().message);
        return slots;
    };

    for (std::uint32_t page : *pages) {
        auto slots = dataPage(page);
        if (!slots)
            return slots.error();
        for (std::size_t r = 0; r < slots->size(); ++r) {
            Slot slot = (*slots)[r];
            std::string where = pageName(page) + ", row " + std::to_string(r);
            if (slot.deleted())
                continue;
            // A row that grew was moved: its home slot points to it and it keeps its place in
            // the table's order.
            for (int hops = 0; slot.pointer(); ++hops) {
                if (hops == kMaxPointerHops)
                    return corrupt(where + ": row pointers form a chain too long to be real");
                if (slot.bytes.size() < 4)
                    return corrupt(where + ": row pointer of " + std::to_string(slot.bytes.size()) + " bytes");
                const std::uint32_t targetRow = slot.bytes[0];
                const std::uint32_t targetPage = static_cast<std::uint32_t>(slot.bytes[1]) |
                                                 (static_cast<std::uint32_t>(slot.bytes[2]) << 8) |
                                                 (static_cast<std::uint32_t>(slot.bytes[3]) << 16);
                auto targetSlots = dataPage(targetPage);
                if (!targetSlots)
                    return targetSlots.error();
                if (targetRow >= targetSlots->size())
                    return corrupt(where + ": points to row " + std::to_string(targetRow) + " of " +
                                   pageName(targetPage) + ", which holds no such row");
                slot = (*targetSlots)[targetRow];
                where = pageName(targetPage) + ", row " + std::to_string(targetRow);
            }
            if (slot.bytes.empty())
                return corrupt(where + ": empty row");
            auto cells = detail::decodeRow(layout, slot.bytes);
            if (!cells)
                return corrupt(where + ": " + cells.error().message);
            std::vector<Value> row;
            row.reserve(order.size());
            for (std::size_t i : order)
                row.push_back(std::move((*cells)[i]));
            table.rows.push_back(std::move(row));
        }
    }
    if (table.rows.size() != layout.rowCount)
        return corrupt(std::to_string(table.rows.size()) + " rows found, the definition counts " +
                       std::to_string(layout.rowCount));
    return table;
}

}  // namespace vantrel::jet
