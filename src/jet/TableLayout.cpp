/*
 * Converts between a table definition's bytes and the TableLayout the row codec uses. layoutFor
 * assigns column numbers, variable indexes and packed fixed offsets for the writer. encodeTableDef
 * writes a layout as a header, fixed-size column entries, length-prefixed CP1252 names and a
 * two-byte end mark. parseTableDef reads the same shape back, bounding every count and offset by
 * the definition's own length, and checks each column's type, fixedness and length before
 * returning the layout. The type mapping functions link the stored type code and ColumnType in
 * both directions.
 */
#include "jet/TableLayout.h"

#include "jet/Cp1252.h"
#include "jet/Format.h"

#include <algorithm>

namespace vantrel::jet::detail {

using namespace format;

ColumnType ColumnLayout::type() const
{
    // Codes other than the five handled types, such as TypeSingle or TypeGuid, map to Other, whose
    // cells the reader does not decode.
    switch (typeCode) {
    case TypeBoolean: return ColumnType::Boolean;
    case TypeByte: return ColumnType::Byte;
    case TypeInteger: return ColumnType::Integer;
    case TypeLong: return ColumnType::Long;
    case TypeText: return ColumnType::Text;
    default: return ColumnType::Other;
    }
}

std::uint8_t typeCodeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return TypeBoolean;
    case ColumnType::Byte: return TypeByte;
    case ColumnType::Integer: return TypeInteger;
    case ColumnType::Long: return TypeLong;
    case ColumnType::Text: return TypeText;
    case ColumnType::Other: break;
    }
    // Other has no type code of its own, so it maps to 0.
    return 0;
}

std::uint16_t fixedLengthOf(std::uint8_t typeCode)
{
    // Gives the width in the fixed area. Boolean and Text fall to the default of 0: a Boolean's
    // value is its null-mask bit, and Text is variable.
    switch (typeCode) {
    case TypeByte: return 1;
    case TypeInteger: return 2;
    case TypeLong: return 4;
    case TypeSingle: return 4;
    case TypeCurrency:
    case TypeDouble:
    case TypeDateTime: return 8;
    case TypeGuid: return 16;
    default: return 0;
    }
}

TableLayout layoutFor(std::uint8_t tableType, const std::vector<ColumnLayout>& columns)
{
    TableLayout layout;
    layout.tableType = tableType;
    std::uint16_t varCount = 0;
    std::uint16_t fixedEnd = 0;
    std::uint16_t number = 0;
    // Takes each column by copy, so the caller's vector keeps its fields unchanged.
    for (ColumnLayout column : columns) {
        column.number = number++;
        // Every column, fixed ones too, gets the count of variable columns before it; only
        // variable columns advance that count. Example: Long, Text, Integer get numbers 0, 1, 2,
        // variable indexes 0, 0, 1 and fixed offsets 0, 0, 4, with varColumns 1.
        column.varIndex = varCount;
        if (column.fixed) {
            column.fixedOffset = fixedEnd;
            // Fixed columns are packed back to back in definition order, with no gaps.
            fixedEnd = static_cast<std::uint16_t>(fixedEnd + column.length);
        } else {
            column.fixedOffset = 0;
            ++varCount;
        }
        layout.columns.push_back(std::move(column));
    }
    layout.varColumns = varCount;
    return layout;
}

std::vector<std::uint8_t> encodeTableDef(const TableLayout& layout)
{
    // The vector starts zeroed, so TdefRealIndexes reads 0 and parseTableDef finds the column
    // entries directly after the header.
    std::vector<std::uint8_t> out(TdefHeaderSize + layout.columns.size() * TdefColumnSize, 0);
    out[0] = PageTableDef;
    out[1] = 0x01;
    out[2] = 'V';
    out[3] = 'C';
    const auto count = static_cast<std::uint16_t>(layout.columns.size());
    writeU32(out, TdefRowCount, layout.rowCount);
    out[TdefTableType] = layout.tableType;
    // The column count goes into both count fields.
    writeU16(out, TdefMaxColumns, count);
    writeU16(out, TdefVarColumns, layout.varColumns);
    writeU16(out, TdefColumns, count);
    writeU32(out, TdefUsedPagesMap, layout.usedPagesMap);
    writeU32(out, TdefFreeSpaceMap, layout.freeSpaceMap);

    std::size_t at = TdefHeaderSize;
    for (const ColumnLayout& column : layout.columns) {
        std::span<std::uint8_t> entry(out.data() + at, TdefColumnSize);
        entry[ColType] = column.typeCode;
        writeU16(entry, ColNumber, column.number);
        writeU16(entry, ColVarIndex, column.varIndex);
        writeU16(entry, ColNumberAgain, column.number);
        writeU16(entry, ColSortOrder, SortOrderGeneral);
        writeU16(entry, ColCodePage, CodePage1252);
        // Every column is marked nullable; fixed columns also carry the fixed flag that
        // parseTableDef tests.
        entry[ColFlags] = column.fixed ? (ColFlagFixed | ColFlagNullable) : ColFlagNullable;
        writeU16(entry, ColFixedOffset, column.fixedOffset);
        writeU16(entry, ColLength, column.length);
        at += TdefColumnSize;
    }
    // Names follow all the column entries in the same order, each as a length byte followed by its
    // CP1252 bytes.
    for (const ColumnLayout& column : layout.columns) {
        const std::vector<std::uint8_t> name = utf8ToCp1252(column.name);
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    // Two 0xFF bytes mark the end of the definition.
    out.push_back(0xFF);
    out.push_back(0xFF);
    // Written last, once the names have set the final size, so the length covers the whole
    // definition including the end mark.
    writeU32(out, TdefLength, static_cast<std::uint32_t>(out.size()));
    return out;
}

Result<TableLayout> parseTableDef(std::span<const std::uint8_t> def)
{
    auto corrupt = [](std::string what) { return Error{ErrorCode::Corrupt, "table definition: " + std::move(what)}; };
    if (def.size() < TdefHeaderSize)
        return corrupt("shorter than its header");
    const std::uint32_t length = readU32(def, TdefLength);
    // The stored length may be smaller than the joined pages; anything after it is ignored, and
    // later bounds are checked against this trimmed span.
    if (length < TdefHeaderSize || length > def.size())
        return corrupt("length " + std::to_string(length) + " outside its pages");
    def = def.first(length);

    TableLayout layout;
    layout.tableType = def[TdefTableType];
    layout.rowCount = readU32(def, TdefRowCount);
    layout.varColumns = readU16(def, TdefVarColumns);
    layout.usedPagesMap = readU32(def, TdefUsedPagesMap);
    layout.freeSpaceMap = readU32(def, TdefFreeSpaceMap);
    const std::uint16_t columnCount = readU16(def, TdefColumns);
    const std::uint32_t realIndexes = readU32(def, TdefRealIndexes);
    // Bounding the column count here also bounds the reserve below.
    if (columnCount > MaxColumns)
        return corrupt("it declares " + std::to_string(columnCount) + " columns; a table has at most " +
                       std::to_string(MaxColumns));

    // Sizes in 64 bits: the counts are read from the file and may be anything.
    const std::uint64_t columnsAt = TdefHeaderSize + std::uint64_t{realIndexes} * TdefRealIndexSize;
    const std::uint64_t namesAt = columnsAt + std::uint64_t{columnCount} * TdefColumnSize;
    // Once namesAt lies within the span, every column entry read in the loop below lies inside it
    // too.
    if (namesAt > def.size())
        return corrupt(std::to_string(columnCount) + " columns and " + std::to_string(realIndexes) +
                       " indexes do not fit in " + std::to_string(length) + " bytes");

    std::size_t at = static_cast<std::size_t>(columnsAt);
    std::uint16_t varSeen = 0;
    layout.columns.reserve(columnCount);
    // Column entries are taken as stored and checked only after the names are read, so that error
    // messages can name the column.
    for (std::uint16_t i = 0; i < columnCount; ++i, at += TdefColumnSize) {
        const auto entry = def.subspan(at, TdefColumnSize);
        ColumnLayout column;
        column.typeCode = entry[ColType];
        column.number = readU16(entry, ColNumber);
        column.varIndex = readU16(entry, ColVarIndex);
        column.fixed = (entry[ColFlags] & ColFlagFixed) != 0;
        column.fixedOffset = readU16(entry, ColFixedOffset);
        column.length = readU16(entry, ColLength);
        if (!column.fixed)
            ++varSeen;
        layout.columns.push_back(column);
    }

    at = static_cast<std::size_t>(namesAt);
    for (std::uint16_t i = 0; i < columnCount; ++i) {
        // Each name is a length byte followed by that many CP1252 bytes, converted to UTF-8.
        if (at >= def.size())
            return corrupt("column names run past its end");
        const std::size_t nameLength = def[at];
        if (at + 1 + nameLength > def.size())
            return corrupt("column names run past its end");
        layout.columns[i].name = cp1252ToUtf8(def.subspan(at + 1, nameLength));
        at += 1 + nameLength;
    }

    // The declared variable count must equal the number of entries without the fixed flag.
    if (varSeen != layout.varColumns)
        return corrupt(std::to_string(layout.varColumns) + " variable columns declared, " + std::to_string(varSeen) +
                       " defined");
    std::vector<std::uint16_t> numbers;
    std::vector<std::uint16_t> varIndexes;
    for (const ColumnLayout& column : layout.columns) {
        const std::string where = "column \"" + column.name + "\": ";
        numbers.push_back(column.number);
        if (!column.fixed)
            varIndexes.push_back(column.varIndex);
        const ColumnType type = column.type();
        const std::uint16_t expected = fixedLengthOf(column.typeCode);
        // Number columns must be fixed with their type's width of 1, 2 or 4 bytes, which decodeRow
        // relies on when reading them; Other columns are not checked.
        if (type == ColumnType::Byte || type == ColumnType::Integer || type == ColumnType::Long) {
            if (!column.fixed || column.length != expected)
                return corrupt(where + "a number column must be fixed, " + std::to_string(expected) + " bytes");
        } else if (type == ColumnType::Boolean) {
            if (!column.fixed)
                return corrupt(where + "a Boolean column must be fixed");
        } else if (type == ColumnType::Text) {
            if (column.fixed || column.length == 0 || column.length > 255)
                return corrupt(where + "a Text column must be variable, 1 to 255 bytes");
        }
    }
    // Sorting lets adjacent_find detect any repeated value in one pass. Fixed columns' varIndex is
    // left out, since layoutFor gives them repeated values.
    std::sort(numbers.begin(), numbers.end());
    std::sort(varIndexes.begin(), varIndexes.end());
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end())
        return corrupt("two columns with the same number");
    if (std::adjacent_find(varIndexes.begin(), varIndexes.end()) != varIndexes.end())
        return corrupt("two variable columns with the same index");
    return layout;
}

}  // namespace vantrel::jet::detail
