// Layout constants of Jet 3 database files and little-endian field access, shared by the writer
// and the reader. Page n starts at byte n * PageSize.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel::jet::format {

inline constexpr std::size_t PageSize = 2048;
// The largest file the reader takes. A parameter file holds at most 32,768 rows of about 70 bytes,
// near 2.3 MB even with the system tables of another writer (ours writes at most 2 MB); 16 MB
// leaves room for files that grew with edits in other tools and keeps a whole read within 64 MB.
inline constexpr std::size_t MaxFileSize = std::size_t{16} << 20;
// A table has at most 255 columns: a row keeps its column count in one byte.
inline constexpr std::size_t MaxColumns = 255;

// Page types (first byte of a page).
inline constexpr std::uint8_t PageHeader = 0;
inline constexpr std::uint8_t PageData = 1;
inline constexpr std::uint8_t PageTableDef = 2;
inline constexpr std::uint8_t PageUsageBitmap = 5;

// Header page.
inline constexpr std::size_t HeaderVersion = 0x14;
inline constexpr std::size_t HeaderMaskStart = 0x18;
inline constexpr std::size_t HeaderMaskLength = 126;
inline constexpr std::size_t HeaderSortOrder = 0x3A;
inline constexpr std::size_t HeaderCodePage = 0x3C;
inline constexpr std::size_t HeaderDatabaseKey = 0x3E;
inline constexpr std::size_t HeaderPassword = 0x42;
inline constexpr std::size_t PasswordLength = 20;
inline constexpr std::array<std::uint8_t, 4> HeaderMaskKey{0xC7, 0xDA, 0x39, 0x6B};
inline constexpr std::uint8_t VersionJet3 = 0;
inline constexpr std::uint16_t SortOrderGeneral = 0x0409;
inline constexpr std::uint16_t CodePage1252 = 1252;

// Data pages.
inline constexpr std::size_t DataFreeSpace = 2;
inline constexpr std::size_t DataOwner = 4;
inline constexpr std::size_t DataRowCount = 8;
inline constexpr std::size_t DataSlots = 10;
inline constexpr std::size_t MaxRowsPerPage = 255;
inline constexpr std::size_t MaxRowSize = 2012;
inline constexpr std::uint16_t SlotPositionMask = 0x1FFF;
inline constexpr std::uint16_t SlotPointer = 0x4000;
inline constexpr std::uint16_t SlotDeleted = 0x8000;

// Table definitions.
inline constexpr std::size_t TdefNextPage = 4;
inline constexpr std::size_t TdefLength = 8;
inline constexpr std::size_t TdefRowCount = 12;
inline constexpr std::size_t TdefAutoNumber = 16;
inline constexpr std::size_t TdefTableType = 20;
inline constexpr std::size_t TdefMaxColumns = 21;
inline constexpr std::size_t TdefVarColumns = 23;
inline constexpr std::size_t TdefColumns = 25;
inline constexpr std::size_t TdefLogicalIndexes = 27;
inline constexpr std::size_t TdefRealIndexes = 31;
inline constexpr std::size_t TdefUsedPagesMap = 35;
inline constexpr std::size_t TdefFreeSpaceMap = 39;
inline constexpr std::size_t TdefHeaderSize = 43;
inline constexpr std::size_t TdefRealIndexSize = 8;
inline constexpr std::size_t TdefColumnSize = 18;
inline constexpr std::size_t TdefContinuationHeader = 8;
inline constexpr std::uint8_t TableTypeUser = 0x4E;
inline constexpr std::uint8_t TableTypeSystem = 0x53;

// Column entry fields.
inline constexpr std::size_t ColType = 0;
inline constexpr std::size_t ColNumber = 1;
inline constexpr std::size_t ColVarIndex = 3;
inline constexpr std::size_t ColNumberAgain = 5;
inline constexpr std::size_t ColSortOrder = 9;
inline constexpr std::size_t ColCodePage = 11;
inline constexpr std::size_t ColFlags = 13;
inline constexpr std::size_t ColFixedOffset = 14;
inline constexpr std::size_t ColLength = 16;
inline constexpr std::uint8_t ColFlagFixed = 0x01;
inline constexpr std::uint8_t ColFlagNullable = 0x02;

// Column type codes.
inline constexpr std::uint8_t TypeBoolean = 1;
inline constexpr std::uint8_t TypeByte = 2;
inline constexpr std::uint8_t TypeInteger = 3;
inline constexpr std::uint8_t TypeLong = 4;
inline constexpr std::uint8_t TypeCurrency = 5;
inline constexpr std::uint8_t TypeSingle = 6;
inline constexpr std::uint8_t TypeDouble = 7;
inline constexpr std::uint8_t TypeDateTime = 8;
inline constexpr std::uint8_t TypeBinary = 9;
inline constexpr std::uint8_t TypeText = 10;
inline constexpr std::uint8_t TypeOle = 11;
inline constexpr std::uint8_t TypeMemo = 12;
inline constexpr std::uint8_t TypeGuid = 15;

// Usage maps.
inline constexpr std::size_t UsageMapRowSize = 133;
inline constexpr std::size_t UsageMapBitmapSize = 128;
inline constexpr std::size_t UsageMapPages = UsageMapBitmapSize * 8;
inline constexpr std::size_t BitmapPageHeader = 4;
inline constexpr std::size_t BitmapPagePages = (PageSize - BitmapPageHeader) * 8;

// Catalog.
inline constexpr std::uint32_t CatalogPage = 2;
inline constexpr std::uint32_t TablesContainerId = 0x0F000001;
inline constexpr std::uint32_t DatabasesContainerId = 0x0F000002;
inline constexpr std::uint32_t RelationshipsContainerId = 0x0F000003;
inline constexpr std::uint32_t ContainersParentId = 0x0F000000;
inline constexpr std::uint32_t SystemObjectFlags = 0x80000002;
inline constexpr std::uint32_t HiddenSystemFlag = 0x80000000;
inline constexpr std::int32_t ObjectTypeTable = 1;
inline constexpr std::int32_t ObjectTypeContainer = 3;

inline std::uint16_t readU16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline void writeU16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void writeU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace vantrel::jet::format
