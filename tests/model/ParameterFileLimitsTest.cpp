// What the user is told about a parameter file made to cost the program time or memory: each is
// refused with the reason, before it costs more than the largest real parameter file.

#include "CraftedFiles.h"
#include "JetFixtures.h"

#include "jet/Memory.h"
#include "model/ParameterFileFormat.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vantrel {
namespace {

namespace fixtures = jet::fixtures;

// The bytes are built only when the case runs, and error is the exact text that readParameterFile
// must report for them.
struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file;
    QString error;
};

TEST(ParameterFileLimits, CraftedFilesAreRefusedWithTheReason)
{
    // The second case works out as 2040 rows × 255 columns = 520200 cells, above the 229376
    // allowed, so the cell count is refused before any cells are read.
    const Case cases[] = {
        {"65,535 columns", [] { return fixtures::wideTable(65535, 8); },
         "the file is damaged (table \"Settings\": the definition declares 65535 columns; a table has at most 255)"},
        {"more cells than a parameter file has", [] { return fixtures::wideTable(255, 8); },
         "the file holds more than a parameter file can (table \"Settings\": 2040 rows of 255 columns, more than the "
         "229376 cells allowed)"},
        {"more rows than tags", [] { return fixtures::chainedRows(200, 8, 51000); },
         "table 'Settings' has more than 32768 rows"},
        {"rows past the row count", [] { return fixtures::rowsPastTheCount(10, 300); },
         "the file is damaged (table \"Settings\": page 21, row 10: more rows than the 10 the definition counts)"},
        {"long text behind every row", [] { return fixtures::sharedLongText(10000); },
         "the file holds more than a parameter file can (table \"Settings\": more than the 3932160 bytes of text "
         "allowed, at page 5, row 0)"},
    };
    // Every case writes to the same path, and each write replaces the previous file.
    QTemporaryDir folder;
    const QString path = folder.filePath("crafted.Qel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile(path.toStdString(), c.file());
        const ParameterFileRead read = readParameterFile(path);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.Error.toStdString(), c.error.toStdString());
    }

    fixtures::writeFile(path.toStdString(), fixtures::parameterFileBytes());
    // The valid file is grown to 1 << 30 = 1073741824 bytes. The size check must refuse it against
    // the 16777216-byte limit before reading it.
    std::filesystem::resize_file(path.toStdString(), std::uintmax_t{1} << 30);
    const ParameterFileRead oversized = readParameterFile(path);
    EXPECT_EQ(oversized.Error.toStdString(), "the file is too large: 1073741824 bytes, at most 16777216 are read");
}

TEST(ParameterFileLimits, RunningOutOfMemoryIsReportedNotFatal)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("drive.Qel");
    fixtures::writeFile(path.toStdString(), fixtures::parameterFileBytes());
    std::vector<std::string> errors;
    // The n-th allocation fails for n = 1, 2 and so on, so the failure falls at every step of the
    // read in turn. The first successful read ends the loop.
    for (std::uint64_t n = 1; n < 2000; ++n) {
        jet::testing::failAllocationAt(n);
        const ParameterFileRead read = readParameterFile(path);
        // Allocation failure is switched off again right after each read, so the assertions and
        // the final read below allocate normally.
        jet::testing::failAllocationAt(0);
        if (read.ok())
            break;
        errors.push_back(read.Error.toStdString());
    }
    ASSERT_FALSE(errors.empty());
    // At n = 1 the failure comes before any table is being read, so the message names no table.
    EXPECT_EQ(errors.front(), "not enough memory");
    EXPECT_NE(std::find(errors.begin(), errors.end(), "table \"Settings\": not enough memory"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "table \"Properties\": not enough memory"), errors.end());
    // After all the injected failures, a normal read of the same file still succeeds.
    EXPECT_TRUE(readParameterFile(path).ok());
}

}  // namespace
}  // namespace vantrel
