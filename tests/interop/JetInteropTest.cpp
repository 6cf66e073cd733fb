// Files written by the jet writer, read by two independent readers: the mdbtools programs and
// the mdb-reader package. A missing tool fails the test; it never skips.

#include "JetFixtures.h"
#include "MiniJson.h"
#include "ToolRunner.h"

#include "jet/Cp1252.h"
#include "jet/DatabaseBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#ifndef VANTREL_INTEROP_DIR
#error "VANTREL_INTEROP_DIR must name the folder of read-tables.mjs"
#endif

namespace vantrel::jet {
namespace {

namespace fs = std::filesystem;
using fixtures::ExpectedTable;
using interop::Json;
using namespace tools;

// Concatenates count copies of unit. A count of zero or less gives an empty string.
std::string repeat(std::string_view unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// The five bytes code page 1252 leaves undefined, as the reader gives them.
const std::string kUndefined[] = {"\u0081", "\u008D", "\u008F", "\u0090", "\u009D"};

// The search resumes after the inserted text, so a replacement that contains from is not scanned
// again. For example, "aXbX" with X replaced by YY gives "aYYbYY".
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A cell as mdb-reader gives it: the undefined bytes as U+FFFD, null apart from "".
bool sameAsReader(const Value& value, const Json& json)
{
    // A null cell matches only JSON null. An empty text must come back as the string "", so the
    // two stay apart.
    if (value.isNull())
        return json.kind == Json::Kind::Null;
    // A number must come back as a JSON integer of the same value.
    if (value.isNumber())
        return json.kind == Json::Kind::Integer && json.integer == value.number();
    std::string text = value.text();
    // The five undefined characters are turned into U+FFFD before the comparison, as the reader
    // gives them.
    for (const std::string& undefined : kUndefined)
        text = replaceAll(text, undefined, "\uFFFD");
    return json.kind == Json::Kind::String && json.text == text;
}

// The type name mdb-schema is expected to print for each column. A Text column carries its size,
// so size 40 gives "Text (40)". Any other type gives "?", which will not match.
std::string schemaType(const ColumnDef& column)
{
    switch (column.type) {
    case ColumnType::Integer: return "Integer";
    case ColumnType::Long: return "Long Integer";
    case ColumnType::Text: return "Text (" + std::to_string(column.size) + ")";
    default: return "?";
    }
}

// Each table's column lines in `mdb-schema` output: name and type.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> schemaColumns(const std::string& schema)
{
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> tables;
    std::string current;
    for (const std::string& line : lines(schema)) {
        // "CREATE TABLE [" is 14 characters long, so the name runs from offset 14 to the first
        // ']', as in "CREATE TABLE [Settings]" giving "Settings". Indexing tables[current] records
        // a table even if it has no column lines.
        if (line.rfind("CREATE TABLE [", 0) == 0) {
            current = line.substr(14, line.find(']') - 14);
            tables[current];
        } else if (!current.empty() && line.find('[') != std::string::npos) {
            const std::size_t open = line.find('[');
            const std::size_t close = line.find(']', open);
            std::string type = line.substr(close + 1);
            // Leading tabs and trailing commas or spaces are stripped, so "\t[Tag]\t\tInteger, "
            // gives the pair ("Tag", "Integer").
            type.erase(0, type.find_first_not_of('\t'));
            type.erase(type.find_last_not_of(", ") + 1);
            tables[current].emplace_back(line.substr(open + 1, close - open - 1), type);
        } else if (line.rfind(");", 0) == 0) {
            current.clear();
        }
    }
    return tables;
}

// One database to write: a name for the trace and its tables in write order, which the checks
// expect back in that order.
struct InteropFile {
    std::string name;
    std::vector<ExpectedTable> tables;
};

ExpectedTable settingsTable(std::vector<std::vector<Value>> rows)
{
    return {"Settings", fixtures::settingsColumns(), std::move(rows)};
}

std::vector<InteropFile> interopFiles()
{
    std::vector<InteropFile> files;
    files.push_back({"parameter file", fixtures::parameterFileTables(434)});
    {
        ExpectedTable notes{"Properties", fixtures::propertiesColumns(), {}};
        // Texts of every length from 0 to 255, one per row, 256 rows in all. The letters start at
        // an offset equal to the length, so length 3 gives "def".
        for (int length = 0; length <= 255; ++length) {
            std::string text;
            for (int i = 0; i < length; ++i)
                text += static_cast<char>('a' + (i + length) % 26);
            notes.rows.push_back({Value(text)});
        }
        files.push_back({"notes of every length", {std::move(notes)}});
    }
    {
        std::string high;
        // Every byte from 0x80 to 0xFF is converted on its own, so the five undefined bytes are
        // included.
        for (int b = 0x80; b <= 0xFF; ++b)
            high += cp1252ToUtf8(std::vector<std::uint8_t>{static_cast<std::uint8_t>(b)});
        std::string low;
        // Every character from 1 to 0x7F, leaving out zero.
        for (int c = 1; c < 0x80; ++c)
            low += static_cast<char>(c);
        files.push_back(
            {"code page specials",
             {settingsTable({{Value(0), Value(0), Value(0), Value(0), Value(0), Value(0), Value("Fréquence €5 Überlast")},
                             {Value(1), Value(0), Value(0), Value(0), Value(0), Value(0), Value("tab\there \\ \"q\" 'a'")},
                             {Value(2), Value(0), Value(0), Value(0), Value(0), Value(0), Value(repeat("ü", 40))}}),
              {"Properties", fixtures::propertiesColumns(), {{Value(high)}, {Value(low)}, {Value("line\r\nbreak")}}}}});
    }
    // The first column takes -32768 and 32767, and the others take INT32_MIN and INT32_MAX, with
    // text 40 characters long.
    files.push_back({"extremes",
                     {settingsTable({{Value(-32768), Value(INT32_MIN), Value(INT32_MAX), Value(-1), Value(0), Value(1),
                                      Value(repeat("M", 40))},
                                     {Value(32767), Value(INT32_MAX), Value(INT32_MIN), Value(0), Value(-1),
                                      Value(INT32_MIN), Value("x")}})}});
    // The first row is null in every column, next to a row with an empty text. Properties holds a
    // null and "" so the readers must keep the two apart.
    files.push_back({"nulls in every column",
                     {settingsTable({{Value(), Value(), Value(), Value(), Value(), Value(), Value()},
                                     {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value("")}}),
                      {"Properties", fixtures::propertiesColumns(), {{Value()}, {Value("")}}},
                      {"VirtualSettings", fixtures::virtualSettingsColumns(), {{Value(), Value(), Value(), Value()}}}}});
    {
        ExpectedTable many = settingsTable({});
        // Each value comes from the tag, so tag 300 gives 300, -300, 2100, 44, 150, 1 and "Row
        // 300".
        for (int tag = 0; tag < 5000; ++tag)
            many.rows.push_back({Value(tag), Value(-tag), Value(tag * 7), Value(tag & 0xFF), Value(tag / 2),
                                 Value(tag % 13), Value("Row " + std::to_string(tag))});
        files.push_back({"5000 rows", {std::move(many)}});
    }
    // Tables with columns and no rows.
    files.push_back({"empty tables",
                     {settingsTable({}), {"VirtualSettings", fixtures::virtualSettingsColumns(), {}}}});
    return files;
}

class JetInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp stops each test before its body runs, so nothing is checked
        // without the tools.
        for (const char* tool : {"mdb-ver", "mdb-tables", "mdb-schema", "mdb-export", "node"})
            ASSERT_TRUE(toolExists(tool)) << tool << " is missing: install mdbtools and nodejs";
        // mdb-reader must be installed in node_modules under the interop folder, where
        // read-tables.mjs imports it.
        ASSERT_TRUE(fs::exists(fs::path(VANTREL_INTEROP_DIR) / "node_modules" / "mdb-reader" / "package.json"))
            << "mdb-reader is missing: run npm ci in " << VANTREL_INTEROP_DIR;
    }

    // Writes each file and hands its path to the check.
    void forEachFile(const std::function<void(const InteropFile&, const std::string&)>& check)
    {
        // Each file overwrites the same path in the temporary folder and is checked before the
        // next one is written.
        for (const InteropFile& file : interopFiles()) {
            SCOPED_TRACE(file.name);
            DatabaseBuilder builder;
            for (const ExpectedTable& table : file.tables)
                ASSERT_TRUE(fixtures::addTable(builder, table));
            // Every image is built with the same fixtures::kCreated stamp.
            auto image = builder.build(fixtures::kCreated);
            ASSERT_TRUE(image) << image.error().message;
            const fs::path path = m_folder / "interop.mdb";
            fixtures::writeFile(path, *image);
            check(file, path.string());
        }
    }

    fixtures::TempFolder m_folder;
};

TEST_F(JetInterop, MdbToolsSeeAJet3DatabaseWithTheTablesWritten)
{
    forEachFile([](const InteropFile& file, const std::string& path) {
        const Output version = run("mdb-ver " + shellQuoted(path));
        EXPECT_EQ(version.status, 0);
        // mdb-ver must print exactly JET3 and a newline.
        EXPECT_EQ(version.text, "JET3\n");

        const Output tables = run("mdb-tables -1 " + shellQuoted(path));
        EXPECT_EQ(tables.status, 0);
        std::vector<std::string> expected;
        for (const ExpectedTable& table : file.tables)
            expected.push_back(table.name);
        // The tables must be listed by name, in the order they were written.
        EXPECT_EQ(lines(tables.text), expected);
    });
}

TEST_F(JetInterop, MdbSchemaShowsTheColumnTypesInOrder)
{
    forEachFile([](const InteropFile& file, const std::string& path) {
        const Output schema = run("mdb-schema " + shellQuoted(path));
        EXPECT_EQ(schema.status, 0);
        const auto shown = schemaColumns(schema.text);
        // Every table written must be there and no other.
        EXPECT_EQ(shown.size(), file.tables.size());
        for (const ExpectedTable& table : file.tables) {
            std::vector<std::pair<std::string, std::string>> expected;
            for (const ColumnDef& column : table.columns)
                expected.emplace_back(column.name, schemaType(column));
            ASSERT_TRUE(shown.count(table.name)) << table.name;
            EXPECT_EQ(shown.at(table.name), expected) << table.name;
        }
    });
}

TEST_F(JetInterop, MdbExportGivesEveryValueWritten)
{
    forEachFile([](const InteropFile& file, const std::string& path) {
        for (const ExpectedTable& table : file.tables) {
            SCOPED_TRACE(table.name);
            const Output out = run(exportCommand(false, path, table.name));
            ASSERT_EQ(out.status, 0);
            // exportedRows splits the tool's output into rows. exported() gives the expected text
            // of each value, so each row compares as a whole.
            const auto rows = exportedRows(out.text);
            ASSERT_EQ(rows.size(), table.rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                std::vector<std::string> expected;
                for (const Value& value : table.rows[r])
                    expected.push_back(exported(value));
                ASSERT_EQ(rows[r], expected) << "row " << r;
            }
        }
    });
}

TEST_F(JetInterop, MdbReaderGivesEveryValueWithNullApartFromEmpty)
{
    forEachFile([](const InteropFile& file, const std::string& path) {
        // The script takes the database path and prints JSON whose "tables" array is checked
        // below.
        const Output out = run("node " + shellQuoted(std::string(VANTREL_INTEROP_DIR) + "/read-tables.mjs") + " " + shellQuoted(path));
        ASSERT_EQ(out.status, 0);
        const auto json = interop::JsonParser::parse(out.text);
        ASSERT_TRUE(json) << out.text.substr(0, 200);
        const Json& tables = (*json)["tables"];
        // The tables are matched by position, so the reader must give them in write order.
        ASSERT_EQ(tables.items.size(), file.tables.size());
        for (std::size_t t = 0; t < file.tables.size(); ++t) {
            const ExpectedTable& expected = file.tables[t];
            const Json& table = tables.items[t];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(table["name"].text, expected.name);
            ASSERT_EQ(table["columns"].items.size(), expected.columns.size());
            for (std::size_t c = 0; c < expected.columns.size(); ++c)
                EXPECT_EQ(table["columns"].items[c]["name"].text, expected.columns[c].name);
            const auto& rows = table["rows"].items;
            ASSERT_EQ(rows.size(), expected.rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                ASSERT_EQ(rows[r].items.size(), expected.rows[r].size());
                for (std::size_t c = 0; c < rows[r].items.size(); ++c)
                    ASSERT_TRUE(sameAsReader(expected.rows[r][c], rows[r].items[c]))
                        << "row " << r << ", column " << expected.columns[c].name;
            }
        }
    });
}

}  // namespace
}  // namespace vantrel::jet
