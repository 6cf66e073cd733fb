/*
 * Opens a database image and reads its user tables. load checks the header, refuses passwords,
 * decrypts every page after the first and then reads the catalog through scanTable to record each
 * user table's name and definition page. scanTable is the one reader of any table: it joins and
 * parses the definition, enforces the caller's limits, walks the pages named by the used-pages
 * map, follows moved-row pointers and hands columns and then rows to two callbacks. readTable and
 * readCatalog differ only in the callbacks they pass.
 */
#include "jet/Database.h"

#include "jet/Format.h"
#include "jet/Memory.h"
#include "jet/Rc4.h"
#include "jet/RowCodec.h"
#include "jet/TableLayout.h"
#include "jet/UsageMap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace vantrel::jet {

using namespace format;
using detail::TableLayout;

namespace {

constexpr std::array<std::uint8_t, 16> kMagic{0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n',
                                              'd',  'a',  'r',  'd',  ' ', 'J', 'e', 't'};
constexpr std::string_view kMagicTail = " DB";  // then a NUL, ending at the version byte
// Bounds the row-pointer hops followed for one row, so a pointer cycle ends in an error and not in
// an endless loop.
constexpr int kMaxPointerHops = 8;

// The catalog lists every object of the database; the engine holds at most 32,768 of them.
constexpr ReadLimits kCatalogLimits{.maxRows = 65536, .maxCells = std::size_t{1} << 20,
                                    .maxTextBytes = std::size_t{1} << 22};

std::string inQuotes(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

// Shared by openFile, which checks the size before reading, and load, which checks it for bytes
// handed in directly.
Error tooLarge(const std::string& origin, std::uintmax_t size)
{
    return Error{ErrorCode::FileTooLarge, origin + ": the file is too large: " + std::to_string(size) +
                                              " bytes, at most " + std::to_string(MaxFileSize) + " are read"};
}

// raw is the slot word, with flag bits and an offset; bytes is the row's extent on its page.
struct Slot {
    std::uint16_t raw = 0;
    std::span<const std::uint8_t> bytes;

    bool deleted() const { return (raw & SlotDeleted) != 0; }
    // True only when SlotPointer is set and SlotDeleted is clear, so a deleted slot is never
    // followed as a pointer.
    bool pointer() const { return (raw & (SlotDeleted | SlotPointer)) == SlotPointer; }
};

// The row table of a data page. check() tests its offsets against the page and each other; on a
// page it accepted, a row is then found in constant time without a copy.
class SlotTable {
public:
    explicit SlotTable(std::span<const std::uint8_t> page) : m_page(page), m_count(readU16(page, DataRowCount)) {}

    // Rows fill the page from its end backward: row 0 spans its offset up to PageSize, and each
    // later row ends where the one before starts. Each offset must lie between the end of the slot
    // array and the previous start. With offsets 300 then 400, the second fails because end is
    // already 300. A page that passes therefore gives operator[] only in-page, non-negative
    // extents.
    static Result<void> check(std::span<const std::uint8_t> page)
    {
        const std::size_t count = readU16(page, DataRowCount);
        // Checked before the loop so a corrupt count cannot make tableEnd or the loop run past the
        // page.
        if (count > MaxRowsPerPage)
            return Error{ErrorCode::Corrupt, std::to_string(count) + " rows on one page"};
        const std::size_t tableEnd = DataSlots + 2 * count;
        std::size_t end = PageSize;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t start = readU16(page, DataSlots + 2 * i) & SlotPositionMask;
            if (start < tableEnd || start > end)
                return Error{ErrorCode::Corrupt, "row " + std::to_string(i) + ": offset " + std::to_string(start) +
                                                     " outside " + std::to_string(tableEnd) + ".." +
                                                     std::to_string(end)};
            end = start;
        }
        return {};
    }

    std::size_t size() const { return m_count; }

    // Expects a page that passed check and i < size(); nothing is re-checked here. A row whose
    // start equals its end comes back empty.
    Slot operator[](std::size_t i) const
    {
        const std::uint16_t raw = readU16(m_page, DataSlots + 2 * i);
        const std::size_t start = raw & SlotPositionMask;
        const std::size_t end = i == 0 ? PageSize : readU16(m_page, DataSlots + 2 * (i - 1)) & SlotPositionMask;
        return Slot{raw, m_page.subspan(start, end - start)};
    }

private:
    std::span<const std::uint8_t> m_page;
    std::size_t m_count;
};

}  // namespace

Result<Database> Database::openFile(const std::filesystem::path& path)
{
    const std::string origin = path.string();
    return detail::catchingOutOfMemory(origin, [&]() -> Result<Database> {
        std::error_code ec;
        // The size is learned from the file system first so an oversized file is refused before
        // any allocation.
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec)
            return Error{ErrorCode::Io, origin + ": " + ec.message()};
        // Refused before a byte is read: a file's size costs nothing to learn.
        if (size > MaxFileSize)
            return tooLarge(origin, size);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Error{ErrorCode::Io, origin + ": cannot be opened for reading"};
        detail::allocationPoint();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Fewer bytes than the size means the file shrank; a byte left to peek means it grew.
        // Either way the image would not match the size checked above.
        if (static_cast<std::uintmax_t>(in.gcount()) != size || in.peek() != std::ifstream::traits_type::eof())
            return Error{ErrorCode::Io, origin + ": changed while it was read"};
        return load(std::move(bytes), origin);
    });
}

// The origin "database" stands in for a file name in every message.
Result<Database> Database::fromBytes(std::vector<std::uint8_t> bytes)
{
    return detail::catchingOutOfMemory("database", [&]() { return load(std::move(bytes), "database"); });
}

bool startsAsDatabase(std::span<const std::uint8_t> start)
{
    // Strictly greater, so the byte after kMagic and kMagicTail exists and can be tested for zero.
    return start.size() > kMagic.size() + kMagicTail.size() && std::equal(kMagic.begin(), kMagic.end(), start.begin()) &&
           std::equal(kMagicTail.begin(), kMagicTail.end(), start.begin() + kMagic.size()) &&
           start[kMagic.size() + kMagicTail.size()] == 0;
}

// Files that are no database at all (empty, short, no header, other version) are NotJet3. A
// matching header with a size that is not a page multiple is Corrupt.
Result<Database> Database::load(std::vector<std::uint8_t> bytes, std::string origin)
{
    auto notJet3 = [&](const std::string& why) {
        return Error{ErrorCode::NotJet3, origin + ": not a Jet 3 database: " + why};
    };
    if (bytes.size() > MaxFileSize)
        return tooLarge(origin, bytes.size());
    if (bytes.size() < PageSize)
        return notJet3(bytes.empty() ? "the file is empty" : "shorter than one page");
    if (!startsAsDatabase(bytes))
        return notJet3("no database header");
    if (bytes[HeaderVersion] != VersionJet3)
        return notJet3("version byte " + std::to_string(bytes[HeaderVersion]));
    if (bytes.size() % PageSize != 0)
        return Error{ErrorCode::Corrupt, origin + ": size " + std::to_string(bytes.size()) +
                                             " is not a whole number of pages"};

    // The masked header region is unmasked in a copy, so the first page in m_bytes stays as
    // stored.
    std::array<std::uint8_t, HeaderMaskLength> header{};
    std::copy_n(bytes.begin() + HeaderMaskStart, header.size(), header.begin());
    rc4Apply(HeaderMaskKey, header);
    // Turns a file offset into an index into the unmasked copy.
    const auto at = [&](std::size_t offset) { return offset - HeaderMaskStart; };
    // Any nonzero byte in the password field means a password is set, and the file is refused.
    if (std::any_of(header.begin() + at(HeaderPassword), header.begin() + at(HeaderPassword) + PasswordLength,
                    [](std::uint8_t b) { return b != 0; }))
        return Error{ErrorCode::Password, origin + ": the database has a password"};
    const std::uint32_t key = readU32(header, at(HeaderDatabaseKey));
    // Key zero leaves the pages as stored. Otherwise each page n from 1 on is decrypted in place
    // under the four bytes of key XOR n; for key 0x10, page 3 uses 0x13. Page 0 is never
    // decrypted.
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
    // Any catalog error fails the whole load, so a Database is never returned without its table
    // list.
    if (auto catalog = db.readCatalog(); !catalog)
        return catalog.error();
    return db;
}

// The catalog is read with scanTable like any table. onColumns runs first and finds the four
// column indices by name through a throwaway Table, and onRow then uses those indices. Rows of
// other object types and system tables are skipped silently.
Result<void> Database::readCatalog()
{
    // Only the four columns that find the user tables are looked at, and only user tables kept.
    std::size_t id = 0, type = 0, flags = 0, name = 0;
    auto onColumns = [&](const std::vector<ColumnDef>& columns) -> Result<void> {
        const Table probe{{}, columns, {}};
        const auto idAt = probe.columnIndex("Id");
        const auto typeAt = probe.columnIndex("Type");
        const auto flagsAt = probe.columnIndex("Flags");
        const auto nameAt = probe.columnIndex("Name");
        if (!idAt || !typeAt || !flagsAt || !nameAt)
            return Error{ErrorCode::Corrupt, m_origin + ": the catalog lacks a column Id, Type, Flags or Name"};
        id = *idAt, type = *typeAt, flags = *flagsAt, name = *nameAt;
        return {};
    };
    const std::size_t pageCount = m_bytes.size() / PageSize;
    std::size_t rowNumber = 0;
    auto onRow = [&](std::vector<Value>& row) -> Result<void> {
        const std::size_t r = rowNumber++;
        const Value& rowType = row[type];
        const Value& rowFlags = row[flags];
        // The type is masked to its low seven bits before the comparison; a non-number type counts
        // as not a table.
        if (!rowType.isNumber() || (rowType.number() & 0x7F) != ObjectTypeTable)
            return {};
        // A non-number Flags cell leaves the row in as a user table.
        if (rowFlags.isNumber() && (static_cast<std::uint32_t>(rowFlags.number()) & SystemObjectFlags) != 0)
            return {};
        const Value& rowId = row[id];
        const Value& rowName = row[name];
        const std::string where = m_origin + ": catalog row " + std::to_string(r) + ": ";
        // Once a row is known to be a user table, a missing Id or Name is an error, not a reason
        // to skip it.
        if (!rowId.isNumber() || !rowName.isText())
            return Error{ErrorCode::Corrupt, where + "a table without a name or definition page"};
        // Only the low 24 bits of Id give the page, so Id 0x01000007 names page 7.
        const std::uint32_t page = static_cast<std::uint32_t>(rowId.number()) & 0xFFFFFF;
        // The page is range-checked and its type tested here, so readTable never starts from a
        // page that is not a table definition.
        if (page >= pageCount || m_bytes[std::size_t{page} * PageSize] != PageTableDef)
            return Error{ErrorCode::Corrupt, where + "table " + inQuotes(rowName.text()) +
                                                 " has its definition on page " + std::to_string(page) +
                                                 ", which is not a table definition"};
        // The two vectors stay parallel: index t names the same table in both.
        m_tableNames.push_back(rowName.text());
        m_definitionPages.push_back(page);
        return {};
    };
    return scanTable(CatalogPage, "MSysObjects", kCatalogLimits, onColumns, onRow);
}

Result<void> Database::scanTable(std::uint32_t definitionPage, const std::string& name, const ReadLimits& limits,
                                 const ColumnsSink& onColumns, const RowSink& onRow) const
{
    const std::string context = m_origin + ": table " + inQuotes(name) + ": ";
    const std::span<const std::uint8_t> file(m_bytes);
    const std::size_t pageCount = m_bytes.size() / PageSize;
    auto corrupt = [&](const std::string& what) { return Error{ErrorCode::Corrupt, context + what}; };
    auto pageAt = [&](std::uint32_t n) { return file.subspan(std::size_t{n} * PageSize, PageSize); };
    auto pageName = [](std::uint32_t n) { return "page " + std::to_string(n); };

    // The definition, joined across its continuation pages. Its column count is checked on its
    // first page and its length against the file before anything is joined, and a page met twice
    // ends the chain.
    if (definitionPage >= pageCount || pageAt(definitionPage)[0] != PageTableDef)
        return corrupt(pageName(definitionPage) + " is not a table definition");
    // The column count is taken from the first page, before the chain is joined, so a huge count
    // is refused without further work.
    const std::size_t declaredColumns = readU16(pageAt(definitionPage), TdefColumns);
    if (declaredColumns > MaxColumns)
        return corrupt("the definition declares " + std::to_string(declaredColumns) + " columns; a table has at most " +
                       std::to_string(MaxColumns));
    const std::uint32_t definitionLength = readU32(pageAt(definitionPage), TdefLength);
    // Capping the length at the file size, together with visited, bounds the join loop by the page
    // count.
    if (definitionLength > m_bytes.size())
        return corrupt("definition of " + std::to_string(definitionLength) + " bytes is larger than the file");
    std::vector<std::uint8_t> definition(pageAt(definitionPage).begin(), pageAt(definitionPage).end());
    std::uint32_t current = definitionPage;
    std::vector<bool> visited(pageCount, false);
    visited[definitionPage] = true;
    // Each continuation adds a page less its header; the joined buffer may end past
    // definitionLength and is parsed whole.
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
    // The joined bytes are released before any row is read.
    definition = {};

    // The caller's limits, against what the definition says the table holds: its rows are
    // checked against that count as they are found, so no more is ever read.
    const std::size_t rowCount = layout.rowCount;
    const std::size_t columnCount = layout.columns.size();
    if (rowCount > limits.maxRows)
        return Error{ErrorCode::TooManyRows, context + "the definition counts " + std::to_string(rowCount) +
                                                 " rows, more than the " + std::to_string(limits.maxRows) +
                                                 " allowed"};
    // Multiplied in 64 bits so the product cannot wrap. For example, 70,000 rows of 100 columns
    // make 7,000,000 cells, over the default 4,194,304.
    if (std::uint64_t{rowCount} * columnCount > limits.maxCells)
        return Error{ErrorCode::OverBudget, context + std::to_string(rowCount) + " rows of " +
                                                std::to_string(columnCount) + " columns, more than the " +
                                                std::to_string(limits.maxCells) + " cells allowed"};

    // Each data page's row table is checked once per read, however often row pointers lead to it.
    std::vector<bool> checked(pageCount, false);
    // A page's slot table is validated only the first time it is met; later calls just rebuild the
    // cheap view.
    auto slotsOf = [&](std::uint32_t page) -> Result<SlotTable> {
        if (!checked[page]) {
            if (auto ok = SlotTable::check(pageAt(page)); !ok)
                return corrupt(pageName(page) + ", " + ok.error().message);
            checked[page] = true;
        }
        return SlotTable(pageAt(page));
    };

    // The row that holds the used-pages map.
    const std::uint32_t mapPage = layout.usedPagesMap >> 8;
    const std::uint32_t mapRow = layout.usedPagesMap & 0xFF;
    // The map page goes through slotsOf, not dataPage, so its owner is not compared with this
    // table.
    if (mapPage >= pageCount || pageAt(mapPage)[0] != PageData)
        return corrupt("the used-pages map is on " + pageName(mapPage) + ", which is not a data page");
    auto mapSlots = slotsOf(mapPage);
    if (!mapSlots)
        return mapSlots.error();
    if (mapRow >= mapSlots->size() || (*mapSlots)[mapRow].deleted())
        return corrupt("the used-pages map names row " + std::to_string(mapRow) + " of " + pageName(mapPage) +
                       ", which holds no such row");
    auto pages = detail::decodeUsageMap((*mapSlots)[mapRow].bytes, file);
    if (!pages)
        return corrupt(pages.error().message);

    // Columns in column-number order, as the database shows them.
    std::vector<std::size_t> order(columnCount);
    // Sorting indices by column number with a stable sort keeps equal numbers in definition order.
    // Numbers 2, 0, 1 give order 1, 2, 0, and inOrder is then false.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return layout.columns[a].number < layout.columns[b].number;
    });
    const bool inOrder = std::is_sorted(order.begin(), order.end());
    std::vector<ColumnDef> columns;
    columns.reserve(columnCount);
    for (std::size_t i : order) {
        const detail::ColumnLayout& column = layout.columns[i];
        // Only text columns carry a length; every other type gets 0.
        columns.push_back(ColumnDef{column.name, column.type(),
                                    column.type() == ColumnType::Text ? int{column.length} : 0});
    }
    if (auto taken = onColumns(columns); !taken)
        return taken.error();

    // Every page reached, from the map or through a pointer, must be a data page owned by this
    // definition.
    auto dataPage = [&](std::uint32_t page) -> Result<SlotTable> {
        if (page >= pageCount || pageAt(page)[0] != PageData)
            return corrupt(pageName(page) + " is not a data page");
        const std::uint32_t owner = readU32(pageAt(page), DataOwner);
        if (owner != definitionPage)
            return corrupt(pageName(page) + " belongs to the table defined on " + pageName(owner));
        return slotsOf(page);
    };
    auto rowName = [&](std::uint32_t page, std::size_t row) { return pageName(page) + ", row " + std::to_string(row); };

    std::size_t rowsRead = 0;
    std::size_t textBytes = 0;
    std::vector<Value> ordered;
    for (std::uint32_t page : *pages) {
        auto slots = dataPage(page);
        if (!slots)
            return slots.error();
        for (std::size_t r = 0; r < slots->size(); ++r) {
            Slot slot = (*slots)[r];
            if (slot.deleted())
                continue;
            // Tested before the row is decoded, so at most rowCount rows are ever decoded. Deleted
            // slots are skipped before this and are not counted.
            if (rowsRead == rowCount)
                return corrupt(rowName(page, r) + ": more rows than the " + std::to_string(rowCount) +
                               " the definition counts");
            // A row that grew was moved: its home slot points to it and it keeps its place in
            // the table's order.
            std::uint32_t atPage = page;
            std::size_t atRow = r;
            // A pointer row is four bytes: the target row, then the target page as a 24-bit
            // little-endian number. Bytes 05 0A 01 00 point to row 5 of page 266. The row keeps
            // its place at its home slot.
            for (int hops = 0; slot.pointer(); ++hops) {
                if (hops == kMaxPointerHops)
                    return corrupt(rowName(atPage, atRow) + ": row pointers form a chain too long to be real");
                if (slot.bytes.size() < 4)
                    return corrupt(rowName(atPage, atRow) + ": row pointer of " + std::to_string(slot.bytes.size()) +
                                   " bytes");
                const std::uint32_t targetRow = slot.bytes[0];
                const std::uint32_t targetPage = static_cast<std::uint32_t>(slot.bytes[1]) |
                                                 (static_cast<std::uint32_t>(slot.bytes[2]) << 8) |
                                                 (static_cast<std::uint32_t>(slot.bytes[3]) << 16);
                auto targetSlots = dataPage(targetPage);
                if (!targetSlots)
                    return targetSlots.error();
                if (targetRow >= targetSlots->size())
                    return corrupt(rowName(atPage, atRow) + ": points to row " + std::to_string(targetRow) + " of " +
                                   pageName(targetPage) + ", which holds no such row");
                slot = (*targetSlots)[targetRow];
                atPage = targetPage;
                atRow = targetRow;
            }
            if (slot.bytes.empty())
                return corrupt(rowName(atPage, atRow) + ": empty row");
            detail::allocationPoint();
            auto cells = detail::decodeRow(layout, slot.bytes);
            if (!cells)
                return corrupt(rowName(atPage, atRow) + ": " + cells.error().message);
            // Text is summed over the whole table, so the limit is tested after each row; the row
            // that passes it is decoded but not handed on.
            for (const Value& cell : *cells) {
                if (cell.isText())
                    textBytes += cell.text().size();
            }
            if (textBytes > limits.maxTextBytes)
                return Error{ErrorCode::OverBudget, context + "more than the " + std::to_string(limits.maxTextBytes) +
                                                        " bytes of text allowed, at " + rowName(atPage, atRow)};
            // When the definition order differs, cells are moved into one reused buffer. onRow
            // gets a non-const reference and may move from it, as readTable does.
            std::vector<Value>* row = &*cells;
            if (!inOrder) {
                ordered.clear();
                ordered.reserve(columnCount);
                for (std::size_t i : order)
                    ordered.push_back(std::move((*cells)[i]));
                row = &ordered;
            }
            if (auto taken = onRow(*row); !taken)
                return taken.error();
            ++rowsRead;
        }
    }
    // Fewer rows than the definition counts is corruption too, so a table is never returned with
    // rows missing.
    if (rowsRead != rowCount)
        return corrupt(std::to_string(rowsRead) + " rows found, the definition counts " + std::to_string(rowCount));
    return {};
}

// Looks the name up linearly with namesEqual, so the first match in catalog order wins. The sinks
// copy the columns once and move each row into the table.
Result<Table> Database::readTable(std::string_view name, const ReadLimits& limits) const
{
    return detail::catchingOutOfMemory(m_origin + ": table " + inQuotes(name), [&]() -> Result<Table> {
        for (std::size_t t = 0; t < m_tableNames.size(); ++t) {
            if (!namesEqual(m_tableNames[t], name))
                continue;
            Table table;
            table.name = m_tableNames[t];
            auto onColumns = [&](const std::vector<ColumnDef>& columns) -> Result<void> {
                table.columns = columns;
                return {};
            };
            auto onRow = [&](std::vector<Value>& row) -> Result<void> {
                table.rows.push_back(std::move(row));
                return {};
            };
            if (auto scanned = scanTable(m_definitionPages[t], table.name, limits, onColumns, onRow); !scanned)
                return scanned.error();
            return table;
        }
        return Error{ErrorCode::NoSuchTable, m_origin + ": no table " + inQuotes(name)};
    });
}

}  // namespace vantrel::jet
