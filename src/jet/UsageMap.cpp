/*
 * Builds and reads usage maps, the rows that list which pages a table occupies. encodeUsageMap
 * writes only the inline type 0. decodeUsageMap reads type 0 or type 1 and sends each bitmap
 * through one helper, which turns set bits into page numbers and rejects any page past the end of
 * the file.
 */
#include "jet/UsageMap.h"

#include "jet/Format.h"

#include <string>

namespace vantrel::jet::detail {

using namespace format;

std::vector<std::uint8_t> encodeUsageMap(std::uint32_t firstPage, std::span<const std::uint32_t> pages)
{
    // Byte 0 stays 0 for the inline type, bytes 1 to 4 hold the first page, and the bitmap starts
    // at byte 5.
    std::vector<std::uint8_t> row(UsageMapRowSize, 0);
    writeU32(row, 1, firstPage);
    for (std::uint32_t page : pages) {
        // Example: firstPage 100 and page 109 give bit 9, which is byte 6, bit 1.
        const std::uint32_t bit = page - firstPage;
        row[5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    return row;
}

Result<std::vector<std::uint32_t>> decodeUsageMap(std::span<const std::uint8_t> row,
                                                  std::span<const std::uint8_t> file)
{
    // Only whole pages count, so a trailing partial page cannot be named.
    const std::uint64_t pageCount = file.size() / PageSize;
    std::vector<std::uint32_t> pages;
    auto addBits = [&](std::span<const std::uint8_t> bitmap, std::uint64_t firstPage) -> Result<void> {
        for (std::size_t i = 0; i < bitmap.size(); ++i) {
            if (bitmap[i] == 0)
                continue;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if (!((bitmap[i] >> bit) & 1))
                    continue;
                // Bytes ascend and bits ascend within each byte, so one bitmap yields its pages in
                // ascending order.
                const std::uint64_t page = firstPage + i * 8 + bit;
                if (page >= pageCount)
                    return Error{ErrorCode::Corrupt,
                                 "usage map names page " + std::to_string(page) + ", past the end of the file"};
                pages.push_back(static_cast<std::uint32_t>(page));
            }
        }
        return {};
    };

    if (row.empty())
        return Error{ErrorCode::Corrupt, "usage map row is empty"};
    if (row[0] == 0) {
        if (row.size() < 5)
            return Error{ErrorCode::Corrupt, "usage map row of " + std::to_string(row.size()) + " bytes"};
        if (auto added = addBits(row.subspan(5), readU32(row, 1)); !added)
            return added.error();
    } else if (row[0] == 1) {
        // Type 1 holds 4-byte page numbers from byte 1 on. The k-th entry covers BitmapPagePages
        // pages starting at k * BitmapPagePages, and a zero entry is skipped.
        for (std::size_t k = 0; 1 + 4 * k + 4 <= row.size(); ++k) {
            const std::uint32_t mapPage = readU32(row, 1 + 4 * k);
            if (mapPage == 0)
                continue;
            // This check keeps the whole page subspan inside the file.
            if (mapPage >= pageCount)
                return Error{ErrorCode::Corrupt,
                             "usage map page " + std::to_string(mapPage) + " is past the end of the file"};
            const auto bitmapPage = file.subspan(std::size_t{mapPage} * PageSize, PageSize);
            if (bitmapPage[0] != PageUsageBitmap)
                return Error{ErrorCode::Corrupt, "page " + std::to_string(mapPage) + " is not a usage bitmap"};
            if (auto added = addBits(bitmapPage.subspan(BitmapPageHeader), std::uint64_t{k} * BitmapPagePages);
                !added)
                return added.error();
        }
    } else {
        return Error{ErrorCode::Corrupt, "usage map of unknown type " + std::to_string(row[0])};
    }
    return pages;
}

}  // namespace vantrel::jet::detail
