// Files made to cost a reader time or memory: each is refused by the check that bounds it, before
// the work it would cost, with a message naming the damage or the limit; files within the limits
// still read whole. Running out of memory anywhere ends a call with an error, not the program.

#include "CraftedFiles.h"
#include "JetFixtures.h"

#include "jet/AtomicWrite.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/Memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace vantrel::jet {
namespace {

using namespace format;

// The limits a parameter file is read with.
constexpr ReadLimits kParameterFile{.maxRows = 32768, .maxCells = 32768 * 7, .maxTextBytes = 32768 * 40 * 3};

// A failure to open the file and a failure to read the table both come back as the same Result
// error. The default limits are {}.
Result<Table> readSettings(std::vector<std::uint8_t> bytes, const ReadLimits& limits = {})
{
    auto db = Database::fromBytes(std::move(bytes));
    if (!db)
        return db.error();
    return db->readTable("Settings", limits);
}

// The first page appended to the writer's 434-row parameter file.
std::uint32_t firstAppendedPage()
{
    // Crafted files add their pages after the writer's 434-row file, so that file's page count is
    // the number of the first added page.
    return static_cast<std::uint32_t>(fixtures::parameterFileBytes().size() / PageSize);
}

struct Refusal {
    std::string name;
    // A function, so each large image is built only when its case runs.
    std::function<std::vector<std::uint8_t>()> file;
    ReadLimits limits;
    ErrorCode code;
    std::string message;  // after "database: table "Settings": "
};

TEST(JetReadLimits, EachCraftedFileIsRefusedByTheCheckThatBoundsIt)
{
    // rowsPastTheCount's first added page is where the read finds the uncounted row.
    const std::string p = "page " + std::to_string(firstAppendedPage());
    // Worked numbers: wideTable(255, 8) holds 8 * 255 = 2040 rows of 255 cells, which is 520200
    // cells, more than the 32768 * 7 = 229376 allowed. chainedRows groups span 9 pages each, so
    // the second group's rows end on the first added page + 17, and 255 + 45 puts the 301st row at
    // row 45 there. sharedLongText's rows each read 255 * 3 = 765 bytes, so 10000 rows exceed
    // 3932160 = 32768 * 40 * 3.
    const std::vector<Refusal> refusals{
        {"256 columns", [] { return fixtures::wideTable(256, 8); }, {}, ErrorCode::Corrupt,
         "the definition declares 256 columns; a table has at most 255"},
        {"65,535 columns over 8 data pages", [] { return fixtures::wideTable(65535, 8); }, {}, ErrorCode::Corrupt,
         "the definition declares 65535 columns; a table has at most 255"},
        {"255 columns beyond the cell budget", [] { return fixtures::wideTable(255, 8); }, kParameterFile,
         ErrorCode::OverBudget, "2040 rows of 255 columns, more than the 229376 cells allowed"},
        {"rows past the row count", [] { return fixtures::rowsPastTheCount(10, 300); }, {}, ErrorCode::Corrupt,
         p + ", row 10: more rows than the 10 the definition counts"},
        {"more rows than the caller allows", [] { return fixtures::rowsPastTheCount(76500, 300); }, kParameterFile,
         ErrorCode::TooManyRows, "the definition counts 76500 rows, more than the 32768 allowed"},
        {"8-hop chains over many pages, more than the caller allows",
         [] { return fixtures::chainedRows(200, 8, 51000); }, kParameterFile, ErrorCode::TooManyRows,
         "the definition counts 51000 rows, more than the 32768 allowed"},
        {"8-hop chains past the row count", [] { return fixtures::chainedRows(200, 8, 300); }, kParameterFile,
         ErrorCode::Corrupt, "page " + std::to_string(firstAppendedPage() + 9 + 8) +
                                 ", row 45: more rows than the 300 the definition counts"},
        {"9-hop chains", [] { return fixtures::chainedRows(1, 9, 255); }, {}, ErrorCode::Corrupt,
         "page " + std::to_string(firstAppendedPage() + 1) + ", row 0: row pointers form a chain too long to be real"},
        {"one long text behind every row pointer", [] { return fixtures::sharedLongText(10000); }, kParameterFile,
         ErrorCode::OverBudget, "more than the 3932160 bytes of text allowed, at page 5, row 0"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        auto table = readSettings(r.file(), r.limits);
        // The streamed message is evaluated only when the assertion fails, which is exactly when
        // the table holds a value.
        ASSERT_FALSE(table) << table->rows.size() << " rows read";
        EXPECT_EQ(table.error().code, r.code);
        EXPECT_EQ(table.error().message, "database: table \"Settings\": " + r.message);
    }
}

TEST(JetReadLimits, CraftedShapesWithinTheLimitsStillRead)
{
    // The writer's own table, used as the baseline for the comparisons below.
    const auto plain = readSettings(fixtures::parameterFileBytes());
    ASSERT_TRUE(plain);

    // 2 * 255 = 510 rows of 255 columns is 130050 cells, within the default limits.
    auto wide = readSettings(fixtures::wideTable(255, 2));
    ASSERT_TRUE(wide) << wide.error().message;
    EXPECT_EQ(wide->columns.size(), 255u);
    EXPECT_EQ(wide->rows.size(), 2 * 255u);

    // The same file that kParameterFile refuses reads under the default limits.
    auto many = readSettings(fixtures::rowsPastTheCount(76500, 300));
    ASSERT_TRUE(many) << many.error().message;
    EXPECT_EQ(many->rows.size(), 76500u);

    // 20 * 255 = 5100 rows, all counted, under 32768. Eight hops is the longest chain accepted.
    auto chained = readSettings(fixtures::chainedRows(20, 8, 20 * 255), kParameterFile);
    ASSERT_TRUE(chained) << chained.error().message;
    ASSERT_EQ(chained->rows.size(), 20 * 255u);
    // Seven default Values, one per Settings column, because every crafted row holds nulls.
    EXPECT_EQ(chained->rows.back(), std::vector<Value>(7));

    auto text = readSettings(fixtures::sharedLongText(1000), kParameterFile);
    ASSERT_TRUE(text) << text.error().message;
    ASSERT_EQ(text->rows.size(), 1000u);
    EXPECT_EQ(text->rows.back().back().text().size(), 255 * 3u);

    auto longDefinition = readSettings(fixtures::longDefinition(500));
    ASSERT_TRUE(longDefinition) << longDefinition.error().message;
    // Extra definition length leaves the rows as the writer wrote them.
    EXPECT_EQ(longDefinition->rows, plain->rows);

    auto catalog = Database::fromBytes(fixtures::largeCatalog(3000));
    ASSERT_TRUE(catalog) << catalog.error().message;
    // 3000 crafted entries plus the file's three tables.
    EXPECT_EQ(catalog->tableNames().size(), 3003u);
    // Among the duplicate names, this read must find the writer's table.
    auto first = catalog->readTable("Settings");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rows, plain->rows);
}

TEST(JetReadLimits, ACatalogOfMoreObjectsThanTheEngineHoldsIsRefused)
{
    auto db = Database::fromBytes(fixtures::largeCatalog(70000));
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().code, ErrorCode::TooManyRows);
    // The catalog is held to its own row limit of 65536 here, with no limits passed by the caller.
    EXPECT_EQ(db.error().message, "database: table \"MSysObjects\": the definition counts 70007 rows, more than the "
                                  "65536 allowed");
}

TEST(JetReadLimits, AFileOverTheSizeLimitIsRefusedBeforeItIsRead)
{
    fixtures::TempFolder folder;
    const auto atLimit = folder / "at-limit.Qel";
    // MaxFileSize / PageSize pages make a file exactly at the size limit, which must still open.
    fixtures::writeFile(atLimit, fixtures::paddedParameterFile(MaxFileSize / PageSize));
    auto db = Database::openFile(atLimit);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_TRUE(db->readTable("Settings"));

    // A valid parameter file at the start of a sparse file: nothing of it is read.
    for (std::uintmax_t size : {std::uintmax_t{MaxFileSize} + PageSize, std::uintmax_t{1} << 30}) {
        SCOPED_TRACE(size);
        const auto path = folder / "oversized.Qel";
        fixtures::writeFile(path, fixtures::parameterFileBytes());
        std::filesystem::resize_file(path, size);
        auto oversized = Database::openFile(path);
        ASSERT_FALSE(oversized);
        EXPECT_EQ(oversized.error().code, ErrorCode::FileTooLarge);
        EXPECT_EQ(oversized.error().message, path.string() + ": the file is too large: " + std::to_string(size) +
                                                 " bytes, at most 16777216 are read");
    }

    // fromBytes applies the same size limit to an image held in memory.
    auto bytes = fixtures::paddedParameterFile(MaxFileSize / PageSize + 1);
    auto fromBytes = Database::fromBytes(std::move(bytes));
    ASSERT_FALSE(fromBytes);
    EXPECT_EQ(fromBytes.error().code, ErrorCode::FileTooLarge);
}

// Ends the injection however the test ends.
struct AllocationFailure {
    // Failing allocation n here, and passing 0 in the destructor, ends the injection even when an
    // assertion leaves the scope early.
    explicit AllocationFailure(std::uint64_t n) { testing::failAllocationAt(n); }
    ~AllocationFailure() { testing::failAllocationAt(0); }
};

TEST(JetReadLimits, RunningOutOfMemoryIsAnErrorAtEveryPlaceItCanHappen)
{
    fixtures::TempFolder folder;
    const auto path = folder / "drive.Qel";
    fixtures::writeFile(path, fixtures::parameterFileBytes());
    const std::string file = path.string();

    // Memory runs out at the first, second, ... place in turn, until a whole read gets through.
    std::set<std::string> messages;
    // Each pass fails one place later. The loop ends at the first pass in which every table reads;
    // 2000 passes bound it.
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 2000u) << "the read never got through";
        AllocationFailure failure(n);
        auto db = Database::openFile(path);
        if (!db) {
            EXPECT_EQ(db.error().code, ErrorCode::OutOfMemory);
            messages.insert(db.error().message);
            continue;
        }
        bool failed = false;
        for (const std::string& name : db->tableNames()) {
            auto table = db->readTable(name);
            if (!table) {
                EXPECT_EQ(table.error().code, ErrorCode::OutOfMemory);
                messages.insert(table.error().message);
                failed = true;
                break;
            }
        }
        if (!failed)
            break;
    }
    // Every failure point gave one of these four messages: the open itself, or one per table.
    EXPECT_EQ(messages, (std::set<std::string>{file + ": not enough memory",
                                               file + ": table \"Settings\": not enough memory",
                                               file + ": table \"Properties\": not enough memory",
                                               file + ": table \"VirtualSettings\": not enough memory"}));

    // The writer: the row or the image that could not be made is reported, and nothing changes.
    DatabaseBuilder builder = fixtures::parameterFile(3);
    // Snapshot of the builder's image, so it can be compared with the image after both failed
    // calls.
    const auto before = builder.build(fixtures::kCreated).value();
    {
        AllocationFailure failure(1);
        auto appended = builder.appendRow("Properties", {Value("more notes")});
        ASSERT_FALSE(appended);
        EXPECT_EQ(appended.error().code, ErrorCode::OutOfMemory);
        EXPECT_EQ(appended.error().message, "table \"Properties\": not enough memory");
    }
    {
        AllocationFailure failure(1);
        auto image = builder.build(fixtures::kCreated);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().message, "the database: not enough memory");
    }
    // The failed append and the failed build leave the builder producing the same bytes as before.
    EXPECT_EQ(builder.build(fixtures::kCreated).value(), before);
}

}  // namespace
}  // namespace vantrel::jet
