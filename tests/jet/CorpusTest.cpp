// Real Access 97 files, read by our reader and by mdb-export: every user table reads, and every
// cell of a type we decode matches. A missing folder or file fails; it never skips.

#include "ToolRunner.h"

#include "jet/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#ifndef VANTREL_JET3_CORPUS
#error "VANTREL_JET3_CORPUS must name the folder of the Access 97 sample files"
#endif

namespace vantrel::jet {
namespace {

namespace fs = std::filesystem;
using namespace tools;

// The sample files both tests walk; SetUp fails the test when any of them is missing.
const char* const kCorpusFiles[] = {
    "testV1997.mdb",      "test2V1997.mdb",         "delTestV1997.mdb",      "delColTestV1997.mdb",
    "indexTestV1997.mdb", "compIndexTestV1997.mdb", "overflowTestV1997.mdb", "queryTestV1997.mdb",
};

class JetCorpus : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test as a failure, so a missing folder, file or tool never turns
    // into a silent skip.
    void SetUp() override
    {
        const fs::path folder(VANTREL_JET3_CORPUS);
        ASSERT_TRUE(fs::is_directory(folder)) << "the Access 97 sample folder is missing: " << folder;
        for (const char* name : kCorpusFiles)
            ASSERT_TRUE(fs::is_regular_file(folder / name)) << name << " is missing from " << folder;
        for (const char* tool : {"mdb-tables", "mdb-export"})
            ASSERT_TRUE(toolExists(tool)) << tool << " is missing: install mdbtools";
    }

    // Joins the configured corpus folder and a file name.
    static std::string pathOf(const char* name) { return (fs::path(VANTREL_JET3_CORPUS) / name).string(); }
};

TEST_F(JetCorpus, EveryUserTableReadsAndTheListMatchesMdbTables)
{
    for (const char* name : kCorpusFiles) {
        SCOPED_TRACE(name);
        auto db = Database::openFile(pathOf(name));
        ASSERT_TRUE(db) << db.error().message;
        const auto names = db->tableNames();
        // mdb-tables lists the table names. Its output is split into lines and compared as a set,
        // so order and repeats do not matter.
        const Output listed = run("mdb-tables -1 " + shellQuoted(pathOf(name)));
        ASSERT_EQ(listed.status, 0);
        const auto theirs = lines(listed.text);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
                  std::set<std::string>(theirs.begin(), theirs.end()));
        // Every listed name must read; a failure is recorded and the loop goes on to the rest.
        for (const std::string& table : names) {
            auto read = db->readTable(table);
            EXPECT_TRUE(read) << read.error().message;
        }
    }
}

TEST_F(JetCorpus, DecodedCellsMatchMdbExportRowByRow)
{
    // Counts only the cells actually compared, not those of type Other, for the floor checked at
    // the end.
    std::size_t comparedCells = 0;
    for (const char* name : kCorpusFiles) {
        auto db = Database::openFile(pathOf(name));
        ASSERT_TRUE(db) << db.error().message;
        for (const std::string& tableName : db->tableNames()) {
            SCOPED_TRACE(std::string(name) + ", table " + tableName);
            auto table = db->readTable(tableName);
            ASSERT_TRUE(table) << table.error().message;
            const Output out = run(exportCommand(true, pathOf(name), tableName));
            ASSERT_EQ(out.status, 0);
            // The first exported row is the header; each row after it pairs with our row of the
            // same index.
            const auto exportedTable = exportedRows(out.text);
            ASSERT_FALSE(exportedTable.empty());
            const std::vector<std::string>& header = exportedTable.front();
            ASSERT_EQ(header.size(), table->columns.size());
            ASSERT_EQ(exportedTable.size() - 1, table->rows.size());

            // Columns are matched by name, so the exported column order need not equal ours; a
            // header name we lack ends the test.
            std::vector<std::size_t> ours;  // our column of each exported column
            for (const std::string& column : header) {
                const auto index = table->columnIndex(column);
                ASSERT_TRUE(index) << column;
                ours.push_back(*index);
            }
            for (std::size_t r = 0; r < table->rows.size(); ++r) {
                const auto& theirs = exportedTable[r + 1];
                ASSERT_EQ(theirs.size(), header.size()) << "row " << r;
                for (std::size_t c = 0; c < header.size(); ++c) {
                    const Value& value = table->rows[r][ours[c]];
                    // We do not decode columns of type Other, so the cell must report that and is
                    // left out of the comparison.
                    if (table->columns[ours[c]].type == ColumnType::Other) {
                        EXPECT_TRUE(value.isNotDecoded()) << "row " << r << ", column " << header[c];
                        continue;
                    }
                    EXPECT_EQ(exported(value), theirs[c]) << "row " << r << ", column " << header[c];
                    ++comparedCells;
                }
            }
        }
    }
    // The files hold thousands of decoded cells; a reader that lost them would compare few.
    EXPECT_GT(comparedCells, 1000u);
}

}  // namespace
}  // namespace vantrel::jet
