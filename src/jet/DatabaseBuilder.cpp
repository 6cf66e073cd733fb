/*
 * Checks tables and rows as they are added, encodes each accepted row at once into the builder's
 * store, and turns everything into a page image only at build time. addTable and appendRow check
 * names, types, sizes and ranges against code page 1252 and the format limits before changing any
 * state, so a refused call adds nothing. build first plans every page number: header, global map,
 * catalog definition, usage maps, each table's definition and data pages, then the catalog's data
 * page. It then fills the pages, so the usage maps and catalog rows can name pages before those
 * pages are written. Each public call runs its OrThrow worker inside catchingOutOfMemory, which
 * turns a std::bad_alloc into an OutOfMemory error.
 */
#include "jet/DatabaseBuilder.h"

#include "jet/Cp1252.h"
#include "jet/Format.h"
#include "jet/Memory.h"
#include "jet/Rc4.h"
#include "jet/RowCodec.h"
#include "jet/UsageMap.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <cstring>

namespace vantrel::jet {

using namespace format;
using detail::ColumnLayout;
using detail::RawCell;
using detail::TableLayout;

namespace {

// The name of the catalog row for the system table. addTable refuses a user table that namesEqual
// finds equal to it.
constexpr std::string_view kCatalogName = "MSysObjects";

std::string inQuotes(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

Error invalid(std::string message)
{
    return Error{ErrorCode::Invalid, std::move(message)};
}

// Lowest byte first, keeping only the low size bytes: littleEndian(0x1234, 2) gives {0x34, 0x12}.
// Higher bits are dropped, so a value cast to an unsigned type keeps its two's-complement bytes.
std::vector<std::uint8_t> littleEndian(std::uint64_t value, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// The characters as a message shows them: each in quotes with its code, "Ω" (U+03A9).
std::string describe(const std::vector<char32_t>& characters)
{
    std::string text;
    for (char32_t c : characters) {
        if (!text.empty())
            text += ", ";
        std::string utf8;
        // Encodes the code point as UTF-8 by hand: one byte below 0x80, two below 0x800, three
        // below 0x10000, else four. For example, U+03A9 takes the two-byte branch and gives CE A9.
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        char code[16];
        // Uses at least four hex digits, and more when needed: U+03A9, U+1F600.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        text += "\"" + utf8 + "\" (" + code + ")";
    }
    return text;
}

// Text is stored in code page 1252; a character it cannot hold is refused, never replaced.
Result<void> checkStorable(std::string_view text, const std::function<std::string()>& where)
{
    const std::vector<char32_t> outside = charactersOutsideCp1252(text);
    if (outside.empty())
        return {};
    // where is called only on this path, so the location text is built only when a character is
    // refused.
    return invalid(where() + ": code page 1252 cannot store " + describe(outside));
}

Result<void> checkName(std::string_view what, std::string_view name)
{
    if (name.empty())
        return invalid(std::string(what) + " without a name");
    if (auto storable = checkStorable(name, [&] { return std::string(what) + " " + inQuotes(name); }); !storable)
        return storable;
    // The limit counts code page 1252 bytes, one per character. This check must come after the
    // storability check, or the conversion would be measuring characters it cannot hold.
    if (utf8ToCp1252(name).size() > DatabaseBuilder::MaxNameLength)
        return invalid(std::string(what) + " " + inQuotes(name) + ": name longer than " +
                       std::to_string(DatabaseBuilder::MaxNameLength) + " characters");
    return {};
}

// A type with a length from fixedLengthOf takes that length and ignores the one passed. Every
// other type keeps the passed length, which is 0 for the memo and OLE catalog columns.
ColumnLayout catalogColumn(std::string name, std::uint8_t type, std::uint16_t length)
{
    ColumnLayout column;
    column.name = std::move(name);
    column.typeCode = type;
    column.fixed = detail::fixedLengthOf(type) != 0;
    column.length = column.fixed ? detail::fixedLengthOf(type) : length;
    return column;
}

// The catalog: fixed columns first, then the variable ones in index order. Readers look the
// columns up by name and need all of them, LvProp included.
TableLayout catalogLayout()
{
    return detail::layoutFor(TableTypeSystem, {
        catalogColumn("Id", TypeLong, 0),
        catalogColumn("ParentId", TypeLong, 0),
        catalogColumn("Type", TypeInteger, 0),
        catalogColumn("DateCreate", TypeDateTime, 0),
        catalogColumn("DateUpdate", TypeDateTime, 0),
        catalogColumn("Flags", TypeLong, 0),
        catalogColumn("Name", TypeText, 255),
        catalogColumn("Owner", TypeBinary, 255),
        catalogColumn("Database", TypeMemo, 0),
        catalogColumn("Connect", TypeMemo, 0),
        catalogColumn("ForeignName", TypeText, 255),
        catalogColumn("RmtInfoShort", TypeBinary, 255),
        catalogColumn("RmtInfoLong", TypeOle, 0),
        catalogColumn("Lv", TypeOle, 0),
        catalogColumn("LvProp", TypeOle, 0),
        catalogColumn("LvModule", TypeOle, 0),
        catalogColumn("LvExtra", TypeOle, 0),
    });
}

// Fills only the first seven cells: ids, type, both dates, flags and name. The other cells are
// left default-constructed when they go to encodeRow.
std::vector<std::uint8_t> catalogRow(const TableLayout& layout, std::uint32_t id, std::uint32_t parentId,
                                     std::int16_t type, std::uint32_t flags, std::string_view name, double date)
{
    std::vector<RawCell> cells(layout.columns.size());
    // The date is stored as the raw bits of the double, and the same value goes into DateCreate
    // and DateUpdate.
    const std::uint64_t dateBits = std::bit_cast<std::uint64_t>(date);
    cells[0] = {true, littleEndian(id, 4)};
    cells[1] = {true, littleEndian(parentId, 4)};
    // The signed type is cast to uint16_t first, so a negative value keeps its two's-complement
    // bits.
    cells[2] = {true, littleEndian(static_cast<std::uint16_t>(type), 2)};
    cells[3] = {true, littleEndian(dateBits, 8)};
    cells[4] = {true, littleEndian(dateBits, 8)};
    cells[5] = {true, littleEndian(flags, 4)};
    cells[6] = {true, utf8ToCp1252(name)};
    return detail::encodeRow(layout, cells);
}

// Rows packed downwards from the page end, their offsets from byte 10.
class DataPageWriter {
public:
    // Starts an empty page for the given owner and writes the count and free-space fields at once,
    // so bytes() gives a complete page even before any row is added.
    explicit DataPageWriter(std::uint32_t owner) : m_page(PageSize, 0)
    {
        m_page[0] = PageData;
        m_page[1] = 0x01;
        writeU32(m_page, DataOwner, owner);
        update();
    }

    // The new slot and the row must fit between the end of the slot table and the lowest row, and
    // a page holds at most 255 rows. On an empty page m_end is 2048 and the table would end at 10
    // + 2 = 12, so a row of up to 2036 bytes fits.
    bool fits(std::size_t rowSize) const
    {
        return m_count < MaxRowsPerPage && DataSlots + 2 * (m_count + 1) + rowSize <= m_end;
    }

    // Precondition: fits(row.size()) holds. pageSplit plans table pages by the same rule.
    void add(std::span<const std::uint8_t> row)
    {
        m_end -= row.size();
        std::copy(row.begin(), row.end(), m_page.begin() + static_cast<std::ptrdiff_t>(m_end));
        // Row n's offset goes into slot n at byte 10 + 2n, so the slots grow upward while the rows
        // grow downward. A 100-byte first row lands at 1948, and slot 0 holds 1948.
        writeU16(m_page, DataSlots + 2 * m_count, static_cast<std::uint16_t>(m_end));
        ++m_count;
        update();
    }

    std::size_t count() const { return m_count; }
    const std::vector<std::uint8_t>& bytes() const { return m_page; }

private:
    // Rewritten after every add, so the count and free-space fields always match the rows. Free
    // space is the gap between the end of the slot table and the lowest row.
    void update()
    {
        writeU16(m_page, DataRowCount, static_cast<std::uint16_t>(m_count));
        writeU16(m_page, DataFreeSpace, static_cast<std::uint16_t>(m_end - DataSlots - 2 * m_count));
    }

    std::vector<std::uint8_t> m_page;
    std::size_t m_count = 0;
    std::size_t m_end = PageSize;
};

// Splits encoded rows into pages; returns the number of rows on each page.
std::vector<std::size_t> pageSplit(const std::vector<std::vector<std::uint8_t>>& rows)
{
    std::vector<std::size_t> split;
    std::size_t count = 0;
    std::size_t used = DataSlots;
    for (const auto& row : rows) {
        // Uses the same rule as DataPageWriter::fits: the 10 header bytes, 2 slot bytes per row
        // and the rows themselves may total at most 2048, with at most 255 rows per page. Two
        // 1100-byte rows: 10 + 1102 = 1112, then 1112 + 1102 = 2214 > 2048, so the second starts a
        // new page. appendRow caps rows at 2012 bytes, so any row fits an empty page and no page
        // is planned with zero rows.
        if (count == MaxRowsPerPage || used + 2 + row.size() > PageSize) {
            split.push_back(count);
            count = 0;
            used = DataSlots;
        }
        ++count;
        used += 2 + row.size();
    }
    // A table with no rows gives an empty split and so gets no data pages.
    if (count > 0)
        split.push_back(count);
    return split;
}

}  // namespace

Result<void> DatabaseBuilder::addTable(std::string name, std::vector<ColumnDef> columns)
{
    // The worker takes the arguments by reference, so addTableOrThrow can move them into the
    // stored table.
    return detail::catchingOutOfMemory("table " + inQuotes(name), [&] { return addTableOrThrow(name, columns); });
}

Result<void> DatabaseBuilder::appendRow(std::string_view table, std::vector<Value> row)
{
    return detail::catchingOutOfMemory("table " + inQuotes(table), [&] { return appendRowOrThrow(table, row); });
}

Result<std::vector<std::uint8_t>> DatabaseBuilder::build(double createdOleDate) const
{
    return detail::catchingOutOfMemory("the database", [&] { return buildOrThrow(createdOleDate); });
}

Result<void> DatabaseBuilder::addTableOrThrow(std::string& name, std::vector<ColumnDef>& columns)
{
    if (auto ok = checkName("table", name); !ok)
        return ok;
    if (namesEqual(name, kCatalogName))
        return invalid("table " + inQuotes(name) + ": the name of the catalog");
    for (const PendingTable& table : m_tables) {
        if (namesEqual(table.name, name))
            return invalid("table " + inQuotes(name) + ": a table of that name exists");
    }
    // Checked after the name checks, so a bad or duplicate name is reported even when the builder
    // already holds MaxTables tables.
    if (m_tables.size() == MaxTables)
        return Error{ErrorCode::TooLarge,
                     "table " + inQuotes(name) + ": at most " + std::to_string(MaxTables) + " tables"};
    // The upper bound is the same as format::MaxColumns.
    if (columns.empty() || columns.size() > 255)
        return invalid("table " + inQuotes(name) + ": " + std::to_string(columns.size()) +
                       " columns; a table has 1 to 255");

    std::vector<ColumnLayout> layoutColumns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef& def = columns[i];
        const std::string where = "table " + inQuotes(name) + ", column " + inQuotes(def.name);
        if (auto ok = checkName("table " + inQuotes(name) + ", column", def.name); !ok)
            return ok;
        // Compares each column with every earlier one. When two names match, the first is kept and
        // the later one is refused.
        for (std::size_t j = 0; j < i; ++j) {
            if (namesEqual(columns[j].name, def.name))
                return invalid(where + ": a column of that name exists");
        }
        ColumnLayout column;
        column.name = def.name;
        // Integer and Long take their width from their type code. Text uses its declared size as
        // the layout length. Every other type is refused.
        switch (def.type) {
        case ColumnType::Integer:
        case ColumnType::Long:
            column.typeCode = detail::typeCodeOf(def.type);
            column.fixed = true;
            column.length = detail::fixedLengthOf(column.typeCode);
            break;
        case ColumnType::Text:
            if (def.size < 1 || def.size > 255)
                return invalid(where + ": Text size " + std::to_string(def.size) + "; it must be 1 to 255");
            column.typeCode = TypeText;
            column.length = static_cast<std::uint16_t>(def.size);
            break;
        default: return invalid(where + ": only Integer, Long and Text columns can be written");
        }
        layoutColumns.push_back(std::move(column));
    }
    TableLayout layout = detail::layoutFor(TableTypeUser, layoutColumns);
    // The definition is encoded here only to measure it. build writes each table definition on a
    // single page, so an oversized definition is refused now instead of at build time.
    const std::size_t definitionSize = detail::encodeTableDef(layout).size();
    if (definitionSize > PageSize)
        return Error{ErrorCode::TooLarge, "table " + inQuotes(name) + ": its definition of " +
                                              std::to_string(definitionSize) + " bytes exceeds one page"};

    // Runs only after every check has passed. Non-Text sizes are set to 0 in the stored columns,
    // and appendRow reads size only for Text columns.
    for (ColumnDef& def : columns) {
        if (def.type != ColumnType::Text)
            def.size = 0;
    }
    m_tables.push_back(PendingTable{std::move(name), std::move(columns), std::move(layout), {}});
    return {};
}

Result<void> DatabaseBuilder::appendRowOrThrow(std::string_view tableName, std::vector<Value>& row)
{
    // Linear search with namesEqual over at most MaxTables tables.
    const auto found = std::find_if(m_tables.begin(), m_tables.end(),
                                    [&](const PendingTable& t) { return namesEqual(t.name, tableName); });
    if (found == m_tables.end())
        return Error{ErrorCode::NoSuchTable, "no table " + inQuotes(tableName)};
    PendingTable& table = *found;
    // Messages are made only on a refusal: this runs for every row of every save.
    auto rowName = [&] { return "table " + inQuotes(table.name) + ", row " + std::to_string(table.rows.size()); };
    if (row.size() != table.columns.size())
        return invalid(rowName() + ": " + std::to_string(row.size()) + " values for " +
                       std::to_string(table.columns.size()) + " columns");

    std::vector<RawCell> cells(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const ColumnDef& column = table.columns[i];
        const Value& value = row[i];
        auto where = [&] {
            return "table " + inQuotes(table.name) + ", column " + inQuotes(column.name) + ", row " +
                   std::to_string(table.rows.size());
        };
        // A null value leaves its cell default-constructed, and no type check is made for it.
        if (value.isNull())
            continue;
        if (column.type == ColumnType::Text) {
            if (!value.isText())
                return invalid(where() + ": a Text column takes text or null");
            if (auto storable = checkStorable(value.text(), where); !storable)
                return storable;
            std::vector<std::uint8_t> bytes = utf8ToCp1252(value.text());
            // The length is counted in code page 1252 bytes, one per character, so a 5-character
            // text in a Text column of size 4 is refused.
            if (bytes.size() > static_cast<std::size_t>(column.size))
                return invalid(where() + ": text of " + std::to_string(bytes.size()) + " characters, the column holds " +
                               std::to_string(column.size));
            cells[i] = {true, std::move(bytes)};
        } else {
            if (!value.isNumber())
                return invalid(where() + ": a number column takes a number or null");
            // number() is 32-bit, so Long needs no range check. Integer must fit in 16 signed
            // bits: 40000 is refused, and -1 is stored as FF FF.
            const std::int32_t number = value.number();
            if (column.type == ColumnType::Integer) {
                if (number < -32768 || number > 32767)
                    return invalid(where() + ": " + std::to_string(number) +
                                   " is outside the Integer range -32768 to 32767");
                cells[i] = {true, littleEndian(static_cast<std::uint16_t>(number), 2)};
            } else {
                // Stored as its two's-complement bits, so -2 becomes FE FF FF FF.
                cells[i] = {true, littleEndian(static_cast<std::uint32_t>(number), 4)};
            }
        }
    }
    // Test seam: when a test sets a failure here, bad_alloc is thrown before encoding, and the
    // wrapper reports OutOfMemory with no row added.
    detail::allocationPoint();
    std::vector<std::uint8_t> encoded = detail::encodeRow(table.layout, cells);
    // Capped so that every encoded row and its slot fit on an empty data page: 10 + 2 + 2012 =
    // 2024 of 2048.
    if (encoded.size() > MaxRowSize)
        return invalid(rowName() + ": row of " + std::to_string(encoded.size()) + " bytes exceeds " +
                       std::to_string(MaxRowSize));
    table.rows.push_back(std::move(encoded));
    return {};
}

Result<std::vector<std::uint8_t>> DatabaseBuilder::buildOrThrow(double createdOleDate) const
{
    // Page plan: header, global map, catalog definition, usage maps, then each table's definition
    // and data pages, then the catalog's data page.
    constexpr std::uint32_t kGlobalMapPage = 1;
    constexpr std::uint32_t kUsageMapPage = 3;
    std::vector<std::uint32_t> definitionPages;
    std::vector<std::vector<std::size_t>> splits;
    // Pages 0 to 3 are fixed, so tables start at 4. Example with two tables of 0 and 300 small
    // rows: table 0's definition is page 4 with no data pages. Table 1's definition is page 5,
    // with data pages 6 and 7 (255 + 45 rows). The catalog's data page is 8, giving 9 pages in
    // all.
    std::size_t pageCount = 4;
    for (const PendingTable& table : m_tables) {
        definitionPages.push_back(static_cast<std::uint32_t>(pageCount));
        splits.push_back(pageSplit(table.rows));
        pageCount += 1 + splits.back().size();
    }
    const auto catalogDataPage = static_cast<std::uint32_t>(pageCount);
    ++pageCount;
    // MaxPages equals UsageMapPages (128 * 8 = 1024), the range the global map row below marks.
    if (pageCount > MaxPages)
        return Error{ErrorCode::TooLarge, "the database would need " + std::to_string(pageCount) +
                                              " pages; at most " + std::to_string(MaxPages) + " can be written"};

    detail::allocationPoint();
    // A single zeroed allocation for the whole file. Any byte not written below stays zero.
    std::vector<std::uint8_t> image(pageCount * PageSize, 0);
    auto page = [&](std::size_t n) { return std::span<std::uint8_t>(image.data() + n * PageSize, PageSize); };
    auto place = [&](std::size_t n, std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), page(n).begin());
    };

    // Header; its masked area holds the sort order and code page, no key and no password.
    {
        const auto header = page(0);
        const char magic[] = "Standard Jet DB";
        header[1] = 0x01;
        // sizeof magic includes the terminating zero, so that byte is written after the text
        // starting at offset 4.
        std::memcpy(header.data() + 4, magic, sizeof magic);
        header[HeaderVersion] = VersionJet3;
        writeU16(header, HeaderSortOrder, SortOrderGeneral);
        writeU16(header, HeaderCodePage, CodePage1252);
        // Masking runs last over bytes 0x18 to 0x95, which include the sort order at 0x3A and the
        // code page at 0x3C, so those fields must be written first. Applying rc4Apply again with
        // the same key restores them.
        rc4Apply(HeaderMaskKey, header.subspan(HeaderMaskStart, HeaderMaskLength));
    }

    // Global map: row 0 marks the free pages, which are all pages past the end of the file.
    {
        DataPageWriter writer(kGlobalMapPage);
        std::vector<std::uint32_t> freePages;
        // With pageCount 9, pages 9 to 1023 are marked free. With 1024 pages the list is empty.
        for (std::size_t n = pageCount; n < UsageMapPages; ++n)
            freePages.push_back(static_cast<std::uint32_t>(n));
        writer.add(detail::encodeUsageMap(0, freePages));
        writer.add(detail::encodeUsageMap(0, {}));
        place(kGlobalMapPage, writer.bytes());
    }

    // Usage maps: used pages then free space, the catalog's first, two rows per table.
    DataPageWriter maps(0);
    auto addMaps = [&](std::span<const std::uint32_t> used, TableLayout& layout) {
        // A map reference is the page number shifted left by 8, with the row index in the low
        // byte. count() is read before add, so it gives the index the row will take. The catalog's
        // maps are rows 0 and 1 (0x300, 0x301), and table t's maps are rows 2t + 2 and 2t + 3.
        layout.usedPagesMap = (kUsageMapPage << 8) | static_cast<std::uint32_t>(maps.count());
        maps.add(detail::encodeUsageMap(0, used));
        layout.freeSpaceMap = (kUsageMapPage << 8) | static_cast<std::uint32_t>(maps.count());
        maps.add(detail::encodeUsageMap(0, {}));
    };

    TableLayout catalog = catalogLayout();
    const std::uint32_t catalogPages[] = {catalogDataPage};
    // The catalog's maps are added first, so they take rows 0 and 1. Its layout keeps the
    // references until its definition is encoded at the end.
    addMaps(catalogPages, catalog);

    for (std::size_t t = 0; t < m_tables.size(); ++t) {
        const PendingTable& table = m_tables[t];
        // Works on a copy, so build stays const and every build starts from the same stored
        // layout. rowCount and the map references are set on the copy only.
        TableLayout layout = table.layout;
        layout.rowCount = static_cast<std::uint32_t>(table.rows.size());
        std::vector<std::uint32_t> dataPages;
        std::size_t next = 0;
        for (std::size_t p = 0; p < splits[t].size(); ++p) {
            // Data pages follow the table's definition page in order. For a definition on page 5
            // with two data pages, they are 6 and 7.
            const std::uint32_t n = definitionPages[t] + 1 + static_cast<std::uint32_t>(p);
            DataPageWriter writer(definitionPages[t]);
            for (std::size_t r = 0; r < splits[t][p]; ++r)
                writer.add(table.rows[next++]);
            place(n, writer.bytes());
            dataPages.push_back(n);
        }
        addMaps(dataPages, layout);
        // Encoded after addMaps because the definition carries the map references set there.
        place(definitionPages[t], detail::encodeTableDef(layout));
    }
    // Written after the loop, once every table's two rows are on the page.
    place(kUsageMapPage, maps.bytes());

    // Catalog rows: the containers, the catalog itself, then the user tables.
    std::vector<std::vector<std::uint8_t>> catalogRows;
    const std::pair<std::uint32_t, std::string_view> containers[] = {
        {TablesContainerId, "Tables"}, {DatabasesContainerId, "Databases"}, {RelationshipsContainerId, "Relationships"}};
    for (const auto& [id, name] : containers)
        catalogRows.push_back(catalogRow(catalog, id, ContainersParentId, ObjectTypeContainer, HiddenSystemFlag, name,
                                         createdOleDate));
    // Each table row's Id is its definition page number: CatalogPage for the catalog itself and
    // definitionPages[t] for user tables. Both sit under the Tables container.
    catalogRows.push_back(catalogRow(catalog, CatalogPage, TablesContainerId, ObjectTypeTable, HiddenSystemFlag,
                                     kCatalogName, createdOleDate));
    for (std::size_t t = 0; t < m_tables.size(); ++t)
        catalogRows.push_back(catalogRow(catalog, definitionPages[t], TablesContainerId, ObjectTypeTable, 0,
                                         m_tables[t].name, createdOleDate));
    // At most 10 rows go on this one page: 3 containers, the catalog and up to 6 tables. The page
    // is owned by the catalog's definition page.
    DataPageWriter catalogWriter(CatalogPage);
    for (const auto& row : catalogRows)
        catalogWriter.add(row);
    place(catalogDataPage, catalogWriter.bytes());
    // rowCount must be set before the catalog definition is encoded. That definition is written
    // last, into a page left zero until now.
    catalog.rowCount = static_cast<std::uint32_t>(catalogRows.size());
    place(CatalogPage, detail::encodeTableDef(catalog));
    return image;
}

}  // namespace vantrel::jet
