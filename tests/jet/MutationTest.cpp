// Damaged files, made by the thousand from a fixed seed: every read ends with a value or an
// error, never a crash or a hang, and a value is always well formed.

#include "JetFixtures.h"

#include "jet/Database.h"
#include "jet/Format.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#endif

#ifndef VANTREL_JET3_CORPUS
#error "VANTREL_JET3_CORPUS must name the folder of the Access 97 sample files"
#endif

namespace vantrel::jet {
namespace {

namespace fs = std::filesystem;
using namespace format;

// With the twelve bases, this makes 4800 mutant reads per run.
constexpr int kMutantsPerFile = 400;

// Decodes each sequence and rejects stray continuation bytes, truncated sequences, overlong forms,
// surrogates and values above 0x10FFFF. For example, E2 82 AC decodes to 0x20AC, which is
// accepted. C0 80 decodes to 0, below its minimum of 0x80, so it is rejected.
bool validUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The mutant being read, for a crash, a sanitizer report or a hang to name it.
char g_currentMutant[160] = "";

// Writes only with write(2), because it runs inside signal handlers and the sanitizer's death
// callback.
extern "C" void printCurrentMutant()
{
    const char prefix[] = "\nwhile reading ";
    [[maybe_unused]] auto a = ::write(2, prefix, sizeof prefix - 1);
    [[maybe_unused]] auto b = ::write(2, g_currentMutant, std::strlen(g_currentMutant));
    [[maybe_unused]] auto c = ::write(2, "\n", 1);
}

void onFatalSignal(int signal)
{
    printCurrentMutant();
    // Restoring the default handler and raising the signal again lets the process still die by the
    // same signal after the mutant has been named.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watchForCrashes()
{
    // SIGALRM is among these signals, so the alarm set before each read turns a hang into a named
    // failure.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(signal, onFatalSignal);
#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
    __sanitizer_set_death_callback(printCurrentMutant);
#endif
}

// Counts successful table reads across the whole run, base reads included.
int g_tablesRead = 0;

// Reads everything; an empty text when every table that read is well formed.
std::string readAndCheck(std::vector<std::uint8_t> bytes)
{
    auto db = Database::fromBytes(std::move(bytes));
    // A file that is refused is an acceptable outcome, so it reports no fault.
    if (!db)
        return {};
    for (const std::string& name : db->tableNames()) {
        if (!validUtf8(name))
            return "table name is not UTF-8";
        auto table = db->readTable(name);
        // A table that fails to read is allowed. Only tables that read are checked for well-formed
        // names, cells and text.
        if (!table)
            continue;
        ++g_tablesRead;
        for (const ColumnDef& column : table->columns) {
            if (!validUtf8(column.name))
                return "column name is not UTF-8";
        }
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            if (table->rows[r].size() != table->columns.size())
                return "row " + std::to_string(r) + " of " + name + " has " + std::to_string(table->rows[r].size()) +
                       " cells for " + std::to_string(table->columns.size()) + " columns";
            for (const Value& cell : table->rows[r]) {
                if (cell.isText() && !validUtf8(cell.text()))
                    return "row " + std::to_string(r) + " of " + name + " holds text that is not UTF-8";
            }
        }
    }
    return {};
}

std::vector<std::uint32_t> pagesOfType(const std::vector<std::uint8_t>& image, std::uint8_t type)
{
    std::vector<std::uint32_t> pages;
    // Skips page 0 and sizes the loop from the current image, which an earlier mutation may have
    // truncated.
    for (std::size_t n = 1; n < image.size() / PageSize; ++n) {
        if (image[n * PageSize] == type)
            pages.push_back(static_cast<std::uint32_t>(n));
    }
    return pages;
}

// One mutant of the image, made by the given random source.
std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> image, std::mt19937& random)
{
    // Returns 0 when n is 0, which avoids a modulo by zero when an image is shorter than one page.
    auto below = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % n); };
    const std::size_t pageCount = image.size() / PageSize;
    auto pick = [&](const std::vector<std::uint32_t>& pages) {
        // Falls back to any page when the image has no page of the wanted type.
        return pages.empty() ? static_cast<std::uint32_t>(below(pageCount)) : pages[below(pages.size())];
    };
    auto put16 = [&](std::size_t at) {
        // Skips a write that would run past the end of the image.
        if (at + 2 <= image.size())
            writeU16(image, at, static_cast<std::uint16_t>(random()));
    };

    switch (below(7)) {
    case 0:  // byte flips
        for (std::size_t k = 1 + below(8); k > 0; --k)
            image[below(image.size())] ^= static_cast<std::uint8_t>(1 + below(255));
        break;
    case 1: {  // a run of 00 or FF
        const std::size_t start = below(image.size());
        const std::size_t length = std::min(image.size() - start, 1 + below(64));
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(start), length, random() % 2 ? 0xFF : 0x00);
        break;
    }
    case 2: {  // the slot table of a data page: its row count or an offset
        const std::size_t page = pick(pagesOfType(image, PageData)) * PageSize;
        const std::size_t count = readU16(image, page + DataRowCount);
        // One time in four it overwrites the row count. Otherwise it overwrites one of the first
        // max(count, 1) slot offsets.
        put16(page + (random() % 4 == 0 ? DataRowCount : DataSlots + 2 * below(std::max<std::size_t>(count, 1))));
        break;
    }
    case 3: {  // a field of a table definition: header or column entry
        static constexpr std::size_t fields[] = {TdefNextPage,    TdefLength,         TdefRowCount,
                                                 TdefMaxColumns,  TdefVarColumns,     TdefColumns,
                                                 TdefRealIndexes, TdefUsedPagesMap,   TdefUsedPagesMap + 2,
                                                 TdefFreeSpaceMap, TdefRealIndexes + 2, TdefLength + 2};
        const std::size_t page = pick(pagesOfType(image, PageTableDef)) * PageSize;
        // Half the time it hits a listed header field; otherwise a byte in the first 20 column
        // entries.
        if (random() % 2)
            put16(page + fields[below(std::size(fields))]);
        else
            put16(page + TdefHeaderSize + below(20 * TdefColumnSize));
        break;
    }
    case 4:  // truncation at a page boundary
        // May truncate to zero pages, leaving an empty image.
        image.resize(below(pageCount) * PageSize);
        break;
    case 5:  // truncation between boundaries
        image.resize(below(image.size()));
        break;
    case 6: {  // one page copied over another
        const std::size_t from = below(pageCount);
        const std::size_t to = below(pageCount);
        // When from equals to, the image is left unchanged.
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from * PageSize), PageSize,
                    image.begin() + static_cast<std::ptrdiff_t>(to * PageSize));
        break;
    }
    }
    return image;
}

struct Base {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Twelve bases: the writer's file, three Bender edits of it, and eight sample files.
std::vector<Base> bases()
{
    std::vector<Base> out;
    const auto plain = fixtures::parameterFileBytes();
    out.push_back({"parameter file", plain});
    {
        fixtures::Bender bender(plain);
        // Moves row 3 of the first user table's second data page. at(1) throws if the table has
        // fewer than two data pages.
        bender.moveRow(0, bender.dataPages(0).at(1), 3);
        out.push_back({"moved row", bender.bytes()});
    }
    {
        fixtures::Bender bender(plain);
        bender.deleteRow(0, bender.dataPages(0).at(0), 4);
        out.push_back({"deleted row", bender.bytes()});
    }
    {
        fixtures::Bender bender(plain);
        bender.encrypt(0x5EED1234);
        out.push_back({"encrypted", bender.bytes()});
    }
    const fs::path folder(VANTREL_JET3_CORPUS);
    for (const char* name : {"testV1997.mdb", "test2V1997.mdb", "delTestV1997.mdb", "delColTestV1997.mdb",
                             "indexTestV1997.mdb", "compIndexTestV1997.mdb", "overflowTestV1997.mdb",
                             "queryTestV1997.mdb"})
        out.push_back({name, fixtures::readFile(folder / name)});
    return out;
}

TEST(JetMutation, EveryMutantReadsToAValueOrAnError)
{
    ASSERT_TRUE(fs::is_directory(VANTREL_JET3_CORPUS))
        << "the Access 97 sample folder is missing: " << VANTREL_JET3_CORPUS;
    const auto all = bases();
    watchForCrashes();
    for (std::size_t b = 0; b < all.size(); ++b) {
        ASSERT_FALSE(all[b].bytes.empty()) << all[b].name << " is missing from " << VANTREL_JET3_CORPUS;
        // Each base must read clean itself, so any fault found afterwards belongs to a mutation.
        ASSERT_EQ(readAndCheck(all[b].bytes), "") << all[b].name;
        for (int i = 0; i < kMutantsPerFile; ++i) {
            // The seed is unique per base and mutant, so a failing read can be reproduced from the
            // seed printed with it.
            const std::uint32_t seed = static_cast<std::uint32_t>(b * 100000 + static_cast<std::size_t>(i));
            std::mt19937 random(seed);
            // The mutant's name is set before the read so that signal handlers can print it.
            std::snprintf(g_currentMutant, sizeof g_currentMutant, "%s, mutant seed %u", all[b].name.c_str(), seed);
            ::alarm(10);  // a hang ends here, naming its mutant
            const std::string fault = readAndCheck(mutate(all[b].bytes, random));
            ::alarm(0);
            ASSERT_EQ(fault, "") << all[b].name << ", mutant seed " << seed;
        }
    }
    // Most mutations miss what a table read visits; those reads must still succeed.
    std::printf("%d tables read from %zu mutants\n", g_tablesRead, all.size() * kMutantsPerFile);
    // Table reads must outnumber half the mutants, so the test cannot pass by refusing nearly
    // every file.
    EXPECT_GT(g_tablesRead, static_cast<int>(all.size()) * kMutantsPerFile / 2);
}

}  // namespace
}  // namespace vantrel::jet
