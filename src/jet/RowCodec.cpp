/*
 * Packs a row of cells into the stored row bytes and unpacks them back into Values, both driven by
 * a TableLayout. A row holds the column count byte, then the fixed area addressed by fixedOffset,
 * then variable data in varIndex order. A trailer follows, read backwards from the end: the
 * variable count, the jump bytes, the offsets from index 0 up, and eod. The null mask comes last,
 * one bit per column number. encodeRow writes exactly the jump count that decodeRow derives from
 * the row length, and decodeRow checks every offset against the row before slicing, returning a
 * Corrupt error on any mismatch.
 */
#include "jet/RowCodec.h"

#include "jet/Cp1252.h"
#include "jet/Format.h"

#include <string>

namespace vantrel::jet::detail {

using namespace format;

namespace {

// One bit per column, rounded up to whole bytes: 9 columns take 2 bytes, 0 columns take none.
std::size_t nullMaskSize(std::size_t columns)
{
    return (columns + 7) / 8;
}

// Every fault found in a row becomes a Corrupt error carrying the message.
Error rowError(std::string what)
{
    return Error{ErrorCode::Corrupt, std::move(what)};
}

}  // namespace

std::vector<std::uint8_t> encodeRow(const TableLayout& layout, std::span<const RawCell> cells)
{
    // Expects one cell per layout column in definition order, as layoutFor builds it. Each
    // variable index 0..varColumns-1 must be used exactly once, since byIndex below is
    // dereferenced without a null check. Fixed cells must hold exactly their column's length.
    const std::size_t columnCount = layout.columns.size();
    // The fixed area runs to the farthest fixedOffset + length of any fixed column; absent fixed
    // cells leave their bytes zero.
    std::size_t fixedSize = 0;
    for (const ColumnLayout& column : layout.columns) {
        if (column.fixed)
            fixedSize = std::max<std::size_t>(fixedSize, std::size_t{column.fixedOffset} + column.length);
    }

    std::vector<std::uint8_t> row(1 + fixedSize, 0);
    // Byte 0 is the column count, so the fixed area starts at index 1; hence 1 + fixedOffset
    // below.
    row[0] = static_cast<std::uint8_t>(columnCount);
    std::vector<std::uint8_t> nullMask(nullMaskSize(columnCount), 0);
    for (std::size_t i = 0; i < columnCount; ++i) {
        const ColumnLayout& column = layout.columns[i];
        // Set for every present cell, whether fixed, variable or Boolean; for a Boolean column
        // this bit is its value, as decodeRow reads it.
        if (cells[i].present)
            nullMask[column.number / 8] |= static_cast<std::uint8_t>(1u << (column.number % 8));
        if (column.fixed && cells[i].present)
            std::copy(cells[i].bytes.begin(), cells[i].bytes.end(), row.begin() + 1 + column.fixedOffset);
    }

    if (layout.hasVariableColumns()) {
        // Variable data in index order; entries holds each start, then the end of the data (eod).
        std::vector<std::size_t> entries(layout.varColumns + 1, 0);
        // Reorders the cells by variable index so that their data is laid out in offset-table
        // order rather than definition order.
        std::vector<const RawCell*> byIndex(layout.varColumns, nullptr);
        for (std::size_t i = 0; i < columnCount; ++i) {
            if (!layout.columns[i].fixed)
                byIndex[layout.columns[i].varIndex] = &cells[i];
        }
        for (std::size_t v = 0; v < byIndex.size(); ++v) {
            // An absent variable cell gets the same start as the next entry, so its length is
            // zero; the null-mask bit, not the offset, marks it null.
            entries[v] = row.size();
            if (byIndex[v]->present)
                row.insert(row.end(), byIndex[v]->bytes.begin(), byIndex[v]->bytes.end());
        }
        const std::size_t eod = row.size();
        entries[layout.varColumns] = eod;

        // Offsets keep their low byte; one jump byte per 256-byte boundary the data crosses
        // restores the rest. Readers take the jump count from the row length, so a row that
        // reaches the next boundary only with its trailer gets dummy bytes as well.
        const std::size_t realJumps = eod / 256;
        const std::size_t base = eod + 1 + layout.varColumns + 1 + nullMask.size();
        std::size_t jumps = realJumps;
        // Finds the smallest jump count J for which (length - 1) / 256 == J, where length = base +
        // J. Example: eod 254, two variable columns and one mask byte give base 259. realJumps is
        // 0, but (259 - 1) / 256 = 1, so one dummy 0xFF is added and the 260-byte row reads back
        // one jump.
        while ((base + jumps - 1) / 256 > jumps)
            ++jumps;

        // Only the low byte of eod and of each offset is stored. The offsets go in from the
        // highest index down, so decodeRow, walking backwards, meets index 0 first.
        row.push_back(static_cast<std::uint8_t>(eod));
        for (std::size_t v = layout.varColumns; v-- > 0;)
            row.push_back(static_cast<std::uint8_t>(entries[v]));
        row.insert(row.end(), jumps - realJumps, 0xFF);
        // Jump k names the first entry, eod included, at or past k * 256. Jumps are written from
        // the highest boundary down, so the one for 256 sits next to the count byte. Example:
        // entries 11 and 301 with eod 601 store 11, 45, 89 with jump bytes 1 (for 256) and 2 (for
        // 512), and the row is 608 bytes.
        for (std::size_t k = realJumps; k >= 1; --k) {
            std::size_t first = 0;
            // Ends because eod, the last entry, is at least realJumps * 256.
            while (entries[first] < k * 256)
                ++first;
            row.push_back(static_cast<std::uint8_t>(first));
        }
        row.push_back(static_cast<std::uint8_t>(layout.varColumns));
    }
    row.insert(row.end(), nullMask.begin(), nullMask.end());
    return row;
}

Result<std::vector<Value>> decodeRow(const TableLayout& layout, std::span<const std::uint8_t> row)
{
    const std::size_t length = row.size();
    // A row needs at least the count byte and one more byte.
    if (length < 2)
        return rowError("row of " + std::to_string(length) + " bytes");
    const std::size_t rowColumns = row[0];
    const std::size_t maskSize = nullMaskSize(rowColumns);
    if (1 + maskSize > length)
        return rowError("null mask of " + std::to_string(rowColumns) + " columns runs past the row");
    const auto nullMask = row.subspan(length - maskSize);
    // Columns at or beyond the row's own count have no bit and read as absent, so a row stored
    // with fewer columns than the layout yields nulls for them.
    auto isPresent = [&](std::uint16_t number) {
        return number < rowColumns && (nullMask[number / 8] >> (number % 8)) & 1;
    };

    // Without variable columns the fixed area may reach up to the null mask; otherwise it ends
    // where the variable data starts.
    std::size_t fixedEnd = length - maskSize;
    std::size_t rowVarCount = 0;
    std::vector<std::size_t> entries;  // variable starts, then eod, full values
    if (layout.hasVariableColumns()) {
        if (length - maskSize < 2)
            return rowError("no room for the variable column count");
        std::size_t at = length - maskSize - 1;  // walks backwards through the trailer
        rowVarCount = row[at];
        // The jump count comes from the length alone, mirroring encodeRow; for example, a 608-byte
        // row has (608 - 1) / 256 = 2 jump bytes.
        const std::size_t jumpCount = (length - 1) / 256;
        // The trailer: eod, the offsets, the jump bytes and the count, after the column count byte.
        if (at < 1 + 1 + rowVarCount + jumpCount)
            return rowError("offset table of " + std::to_string(rowVarCount) + " columns runs past the row start");
        std::vector<std::uint8_t> jumps(jumpCount);
        for (std::size_t k = 0; k < jumpCount; ++k)
            jumps[k] = row[--at];
        entries.resize(rowVarCount + 1);
        // Reads the offsets from index 0 upward and eod last, each still only its low byte.
        for (std::size_t v = 0; v <= rowVarCount; ++v)
            entries[v] = row[--at];
        const std::size_t trailerStart = at;

        // Real jump bytes come first from the end; a dummy (0xFF) may stand in the remaining places.
        std::size_t realJumps = 0;
        // A real jump can name at most index rowVarCount (eod), so the first larger byte ends the
        // real jumps.
        while (realJumps < jumpCount && jumps[realJumps] <= rowVarCount)
            ++realJumps;
        for (std::size_t k = realJumps; k < jumpCount; ++k) {
            if (jumps[k] != 0xFF)
                return rowError("jump table: byte " + std::to_string(jumps[k]) + " after the last real jump");
        }
        for (std::size_t k = 0; k < realJumps; ++k) {
            // Each real jump adds 256 to its entry and to every later one; with jump bytes 1 and
            // 2, the low bytes 11, 45, 89 become 11, 301, 601.
            for (std::size_t v = jumps[k]; v <= rowVarCount; ++v)
                entries[v] += 256;
        }
        // Each real jump must name the first entry at or above its boundary.
        for (std::size_t k = 0; k < realJumps; ++k) {
            const std::size_t boundary = (k + 1) * 256;
            const std::size_t first = jumps[k];
            // Rejects a jump that names an entry below its boundary, or one whose predecessor
            // already reaches it.
            if (entries[first] < boundary || (first > 0 && entries[first - 1] >= boundary))
                return rowError("jump table disagrees with the variable offsets");
        }
        const std::size_t eod = entries[rowVarCount];
        // Together with the jump count taken from the length, this enforces the same rule
        // encodeRow follows.
        if (eod / 256 != realJumps)
            return rowError("jump table disagrees with the end of the variable data");
        if (eod > trailerStart)
            return rowError("variable data ends at " + std::to_string(eod) + ", inside the offset table at " +
                            std::to_string(trailerStart));
        // The variable data must start after the count byte at index 0.
        if (entries[0] < 1)
            return rowError("variable data starts inside the column count");
        // Offsets must not decrease, so every variable column's slice below has a non-negative
        // length.
        for (std::size_t v = 0; v < rowVarCount; ++v) {
            if (entries[v] > entries[v + 1])
                return rowError("variable offsets fall at column index " + std::to_string(v + 1));
        }
        // With variable columns, the fixed area ends where the variable data begins.
        fixedEnd = entries[0];
    }

    std::vector<Value> cells;
    cells.reserve(layout.columns.size());
    for (const ColumnLayout& column : layout.columns) {
        const ColumnType type = column.type();
        if (type == ColumnType::Boolean) {
            // A Boolean is its null-mask bit: true or false when the row has the column, null when
            // its number is past the row's count.
            cells.push_back(column.number < rowColumns ? Value(isPresent(column.number)) : Value());
            continue;
        }
        const bool present = isPresent(column.number);
        std::span<const std::uint8_t> data;
        if (column.fixed) {
            if (present) {
                const std::size_t start = 1 + std::size_t{column.fixedOffset};
                // Keeps the slice inside the row, since fixedOffset and length come from the
                // definition rather than from the row.
                if (start + column.length > fixedEnd)
                    return rowError("column \"" + column.name + "\" lies outside the fixed area");
                data = row.subspan(start, column.length);
            }
        } else if (present && column.varIndex < rowVarCount) {
            const std::size_t start = entries[column.varIndex];
            data = row.subspan(start, entries[column.varIndex + 1] - start);
        }
        // Other columns read as not decoded whether present or not, never as null.
        if (type == ColumnType::Other) {
            cells.push_back(Value::notDecoded());
            continue;
        }
        if (!present || (!column.fixed && column.varIndex >= rowVarCount)) {
            cells.emplace_back();
            continue;
        }
        // The reads below assume the layout gives number columns their type's width of 1, 2 or 4
        // bytes, which parseTableDef enforces.
        switch (type) {
        case ColumnType::Byte: cells.emplace_back(static_cast<std::int32_t>(data[0])); break;
        case ColumnType::Integer:
            // Sign-extends through int16_t, so a stored 0xFFFF reads as -1.
            cells.emplace_back(static_cast<std::int32_t>(static_cast<std::int16_t>(readU16(data, 0))));
            break;
        case ColumnType::Long: cells.emplace_back(static_cast<std::int32_t>(readU32(data, 0))); break;
        case ColumnType::Text:
            // Stored text longer than the column's declared length counts as corrupt.
            if (data.size() > column.length)
                return rowError("text of " + std::to_string(data.size()) + " bytes in column \"" + column.name +
                                "\" of " + std::to_string(column.length));
            cells.emplace_back(cp1252ToUtf8(data));
            break;
        case ColumnType::Boolean:
        case ColumnType::Other: break;
        }
    }
    return cells;
}

}  // namespace vantrel::jet::detail
