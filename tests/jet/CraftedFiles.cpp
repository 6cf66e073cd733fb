/*
 * Builds Jet file images with unusual shapes for tests, each by taking the bytes of the parameter
 * file, or of a freshly built database, and editing them in place through Bender. The private
 * helpers append pages, lay out data pages with rows packed from the page end, replace a table
 * definition across continuation pages, and repoint a table's used-pages map at a new bitmap page.
 * Each builder that lists pages calls setUsedPages only after appending them, since that call
 * appends the bitmap and rewrites the map row. Each builder returns the whole edited byte vector.
 */
#include "CraftedFiles.h"

#include "JetFixtures.h"

#include "jet/Format.h"
#include "jet/TableLayout.h"

#include <algorithm>
#include <span>

namespace vantrel::jet::fixtures {

using namespace format;

namespace {

// Passed to definitionPage and dataPages to pick the table the builders edit.
constexpr int kSettings = 0;
constexpr std::size_t kRowsPerPage = MaxRowsPerPage;
// A pointer slot that is a row of its own where its page is listed; a moved row's own slot,
// which is never a row of its own and ends a chain.
constexpr std::uint16_t kPointer = SlotPointer;
constexpr std::uint16_t kMovedRow = SlotDeleted | SlotPointer;

using Row = std::vector<std::uint8_t>;

const Row kNullRow{0x00, 0x01, 0x00};       // no columns present; the end of no variable data
const Row kNoColumnsRow{0x00, 0x00};        // the same for a table without variable columns

// The new page's number is the page count before the append; page must be exactly PageSize bytes,
// or every later page number shifts.
std::uint32_t appendPage(Bender& b, const std::vector<std::uint8_t>& page)
{
    const std::uint32_t n = b.pageCount();
    b.bytes().insert(b.bytes().end(), page.begin(), page.end());
    return n;
}

// A data page of the table defined on `owner`, its rows packed from the page end, every slot
// carrying the flags.
std::vector<std::uint8_t> dataPage(std::uint32_t owner, const std::vector<Row>& rows, std::uint16_t flags)
{
    // Row i is copied just below row i-1, and slot i gets its offset ORed with flags: with rows of
    // 3 and 2 bytes, slot 0 holds PageSize-3 and slot 1 holds PageSize-5. Free space is what lies
    // between the end of the slot array and the lowest row.
    std::vector<std::uint8_t> page(PageSize, 0);
    page[0] = PageData;
    page[1] = 0x01;
    writeU32(page, DataOwner, owner);
    writeU16(page, DataRowCount, static_cast<std::uint16_t>(rows.size()));
    std::size_t end = PageSize;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        end -= rows[i].size();
        std::copy(rows[i].begin(), rows[i].end(), page.begin() + static_cast<std::ptrdiff_t>(end));
        writeU16(page, DataSlots + 2 * i, static_cast<std::uint16_t>(end | flags));
    }
    writeU16(page, DataFreeSpace, static_cast<std::uint16_t>(end - DataSlots - 2 * rows.size()));
    return page;
}

// Four bytes: the row number, then the page number little-endian in three bytes, so page 0x012345
// row 2 gives 02 45 23 01. The casts cut rows above 255 and pages above 2^24-1.
Row pointerTo(std::uint32_t page, std::size_t row)
{
    return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(page >> 8),
            static_cast<std::uint8_t>(page >> 16)};
}

// A view into b's buffer. Appending inserts into b.bytes() and can move it, so a view is used only
// until the next append.
std::span<std::uint8_t> pageOf(Bender& b, std::uint32_t n)
{
    return {b.page(n), PageSize};
}

// Replaces a definition, continued over new pages when it is longer than one; the table keeps
// its usage maps.
void setDefinition(Bender& b, std::uint32_t first, std::vector<std::uint8_t> definition)
{
    // The new definition takes the old one's two usage-map pointers and its own length, so callers
    // may pass bytes holding any values there.
    writeU32(definition, TdefUsedPagesMap, readU32(pageOf(b, first), TdefUsedPagesMap));
    writeU32(definition, TdefFreeSpaceMap, readU32(pageOf(b, first), TdefFreeSpaceMap));
    writeU32(definition, TdefLength, static_cast<std::uint32_t>(definition.size()));
    std::size_t at = std::min(PageSize, definition.size());
    // The first page is zeroed before the copy, so a shorter definition leaves no old bytes
    // behind; pages that continued the old definition are not reused, and new ones are appended.
    std::fill_n(b.page(first), PageSize, 0);
    std::copy_n(definition.begin(), at, b.page(first));
    std::uint32_t previous = first;
    while (at < definition.size()) {
        std::vector<std::uint8_t> page(PageSize, 0);
        page[0] = PageTableDef;
        page[1] = 0x01;
        page[2] = 'V';
        page[3] = 'C';
        // Each continuation page holds a header of TdefContinuationHeader bytes, then the next
        // chunk, and the previous page's TdefNextPage points to it. A definition of PageSize + 2 *
        // (PageSize - header) bytes fills first and two new pages.
        const std::size_t chunk = std::min(PageSize - TdefContinuationHeader, definition.size() - at);
        std::copy_n(definition.begin() + static_cast<std::ptrdiff_t>(at), chunk, page.begin() + TdefContinuationHeader);
        const std::uint32_t n = appendPage(b, page);
        writeU32(pageOf(b, previous), TdefNextPage, n);
        previous = n;
        at += chunk;
    }
}

void setRowCount(Bender& b, std::uint32_t definition, std::uint32_t rows)
{
    // Changes only the declared count; the data pages are left as they are.
    writeU32(pageOf(b, definition), TdefRowCount, rows);
}

// The table's used pages become exactly these, listed on a bitmap page of their own.
void setUsedPages(Bender& b, std::uint32_t definition, const std::vector<std::uint32_t>& pages)
{
    std::vector<std::uint8_t> bitmap(PageSize, 0);
    bitmap[0] = PageUsageBitmap;
    bitmap[1] = 0x01;
    // Page p sets bit p % 8 of byte BitmapPageHeader + p / 8, so page 10 sets bit 2 of the second
    // byte. Pages must lie below 8 * (PageSize - BitmapPageHeader) to fit.
    for (std::uint32_t p : pages)
        bitmap[BitmapPageHeader + p / 8] |= static_cast<std::uint8_t>(1u << (p % 8));
    const std::uint32_t bitmapPage = appendPage(b, bitmap);
    // The map pointer names a row: page in the high 24 bits, row in the low 8. Rows are packed
    // from the page end, so row k runs from its slot offset up to row k-1's offset, or up to the
    // page end for row 0; that whole row is zeroed and rewritten.
    const std::uint32_t map = readU32(pageOf(b, definition), TdefUsedPagesMap);
    const auto mapPage = pageOf(b, map >> 8);
    const std::size_t slot = DataSlots + 2 * (map & 0xFF);
    const std::size_t start = readU16(mapPage, slot) & SlotPositionMask;
    const std::size_t end = (map & 0xFF) == 0 ? PageSize : readU16(mapPage, slot - 2) & SlotPositionMask;
    std::fill(mapPage.begin() + static_cast<std::ptrdiff_t>(start), mapPage.begin() + static_cast<std::ptrdiff_t>(end), 0);
    mapPage[start] = 1;  // a list of bitmap pages
    writeU32(mapPage, start + 1, bitmapPage);
}

}  // namespace

std::vector<std::uint8_t> wideTable(std::size_t columns, std::size_t dataPages)
{
    Bender b(parameterFileBytes());
    const std::uint32_t owner = b.definitionPage(kSettings);
    std::vector<detail::ColumnLayout> layoutColumns(columns);
    // Every column is a fixed boolean, and every row laid out is kNoColumnsRow.
    for (detail::ColumnLayout& column : layoutColumns) {
        column.typeCode = TypeBoolean;
        column.fixed = true;
    }
    detail::TableLayout layout = detail::layoutFor(TableTypeUser, layoutColumns);
    // The declared count matches the rows laid out: dataPages pages of kRowsPerPage rows each.
    layout.rowCount = static_cast<std::uint32_t>(dataPages * kRowsPerPage);
    // The definition is replaced before the data pages are added, so any continuation pages it
    // needs come before them.
    setDefinition(b, owner, detail::encodeTableDef(layout));
    std::vector<std::uint32_t> pages;
    const std::vector<Row> rows(kRowsPerPage, kNoColumnsRow);
    for (std::size_t i = 0; i < dataPages; ++i)
        pages.push_back(appendPage(b, dataPage(owner, rows, 0)));
    setUsedPages(b, owner, pages);
    return b.bytes();
}

std::vector<std::uint8_t> rowsPastTheCount(std::uint32_t declaredRows, std::size_t dataPages)
{
    Bender b(parameterFileBytes());
    const std::uint32_t owner = b.definitionPage(kSettings);
    std::vector<std::uint32_t> pages;
    // The pages hold dataPages * kRowsPerPage rows whatever declaredRows says, so the count can be
    // set below or above what is stored.
    const std::vector<Row> rows(kRowsPerPage, kNullRow);
    for (std::size_t i = 0; i < dataPages; ++i)
        pages.push_back(appendPage(b, dataPage(owner, rows, 0)));
    setRowCount(b, owner, declaredRows);
    setUsedPages(b, owner, pages);
    return b.bytes();
}

std::vector<std::uint8_t> chainedRows(std::size_t groups, int hops, std::uint32_t declaredRows)
{
    Bender b(parameterFileBytes());
    const std::uint32_t owner = b.definitionPage(kSettings);
    std::vector<std::uint32_t> homes;
    for (std::size_t g = 0; g < groups; ++g) {
        // The bottom page of a group: every slot is flagged a moved row, so each chain ends here.
        std::uint32_t next = appendPage(b, dataPage(owner, std::vector<Row>(kRowsPerPage, kNullRow), kMovedRow));
        // Each hop adds a page whose row r points at row r of the page below. With hops = 2, the
        // home page's row r leads to the middle page, then to the bottom page; with hops = 0, the
        // moved-row page itself is the listed home.
        for (int hop = 0; hop < hops; ++hop) {
            std::vector<Row> pointers;
            for (std::size_t r = 0; r < kRowsPerPage; ++r)
                pointers.push_back(pointerTo(next, r));
            next = appendPage(b, dataPage(owner, pointers, kPointer));
        }
        // Only the top page of each chain is listed as used; the pages under it are reached only
        // through pointers.
        homes.push_back(next);
    }
    setRowCount(b, owner, declaredRows);
    setUsedPages(b, owner, homes);
    return b.bytes();
}

std::vector<std::uint8_t> sharedLongText(std::uint32_t rows)
{
    auto tables = parameterFileTables(1);
    // The last column of the first table is widened to 255, and row 0 gets 255 euro signs, three
    // bytes each in UTF-8.
    tables[0].columns.back().size = 255;
    std::string name;
    for (int i = 0; i < 255; ++i)
        name += "\u20AC";
    tables[0].rows[0].back() = Value(name);
    DatabaseBuilder builder;
    for (const ExpectedTable& table : tables)
        (void)addTable(builder, table);
    Bender b(builder.build(kCreated).value());
    const std::uint32_t owner = b.definitionPage(kSettings);
    const std::uint32_t target = b.dataPages(kSettings).at(0);
    // Row 0 of the table's first data page is flagged a moved row, so it is no longer a row of its
    // own and can be reached only through the pointers below.
    writeU16(pageOf(b, target), DataSlots, static_cast<std::uint16_t>(readU16(pageOf(b, target), DataSlots) | kMovedRow));
    std::vector<std::uint32_t> homes;
    // rows pointer rows, all at that one row, split into pages of at most kRowsPerPage:
    // kRowsPerPage + 1 rows give two pages. With rows = 0, no page is added and the used list is
    // empty.
    for (std::uint32_t left = rows; left > 0;) {
        const std::size_t count = std::min<std::size_t>(left, kRowsPerPage);
        homes.push_back(appendPage(b, dataPage(owner, std::vector<Row>(count, pointerTo(target, 0)), kPointer)));
        left -= static_cast<std::uint32_t>(count);
    }
    setRowCount(b, owner, rows);
    setUsedPages(b, owner, homes);
    return b.bytes();
}

std::vector<std::uint8_t> longDefinition(std::size_t pages)
{
    Bender b(parameterFileBytes());
    const std::uint32_t first = b.definitionPage(kSettings);
    const std::size_t length = readU32(pageOf(b, first), TdefLength);
    std::vector<std::uint8_t> definition(b.page(first), b.page(first) + length);
    // Zero padding brings the definition to one full first page plus exactly pages full
    // continuation chunks, so setDefinition appends exactly pages new pages.
    definition.resize(PageSize + pages * (PageSize - TdefContinuationHeader), 0);
    setDefinition(b, first, definition);
    return b.bytes();
}

std::vector<std::uint8_t> largeCatalog(std::size_t entries)
{
    Bender b(parameterFileBytes());
    // The catalog's own page is the last; its rows: three containers, itself, then the tables.
    const std::uint32_t catalogPage = b.pageCount() - 1;
    const auto page = pageOf(b, catalogPage);
    // Row 4, the first table's entry, is copied. Rows are packed from the page end, so its bytes
    // run from slot 4's offset up to slot 3's.
    const std::size_t start = readU16(page, DataSlots + 2 * 4) & SlotPositionMask;
    const std::size_t end = readU16(page, DataSlots + 2 * 3) & SlotPositionMask;
    const Row settingsEntry(page.begin() + static_cast<std::ptrdiff_t>(start), page.begin() + static_cast<std::ptrdiff_t>(end));
    const std::uint32_t existing = readU16(page, DataRowCount);

    std::vector<std::uint32_t> pages{catalogPage};
    // As many entries as fit with a two-byte slot each, capped at kRowsPerPage; with 2000 free
    // bytes and 98-byte entries, that is 2000 / 100 = 20.
    const std::size_t perPage = std::min(kRowsPerPage, (PageSize - DataSlots) / (settingsEntry.size() + 2));
    for (std::size_t left = entries; left > 0;) {
        const std::size_t count = std::min(left, perPage);
        pages.push_back(appendPage(b, dataPage(CatalogPage, std::vector<Row>(count, settingsEntry), 0)));
        left -= count;
    }
    // The catalog's own page stays first in the used list, and the declared count grows by the
    // added copies, each a duplicate of one entry.
    setRowCount(b, CatalogPage, existing + static_cast<std::uint32_t>(entries));
    setUsedPages(b, CatalogPage, pages);
    return b.bytes();
}

std::vector<std::uint8_t> paddedParameterFile(std::size_t pages, std::uint32_t key)
{
    Bender b(parameterFileBytes());
    // Resizing to pages whole pages pads the file with zeroed pages, or cuts it short when pages
    // is below its current count.
    b.bytes().resize(pages * PageSize, 0);
    if (key != 0)
        b.encrypt(key);
    return b.bytes();
}

}  // namespace vantrel::jet::fixtures
