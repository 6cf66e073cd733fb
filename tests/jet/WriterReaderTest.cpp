// The writer and the reader together: what is written reads back the same, byte layouts the
// other readers depend on, and what the writer refuses.

#include "JetFixtures.h"

#include "jet/Database.h"
#include "jet/DatabaseBuilder.h"
#include "jet/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace vantrel::jet {
namespace {

using fixtures::ExpectedTable;

// A count of 0 or less gives empty text. unit may be several UTF-8 bytes, so repeat("€", 40) is 40
// characters but 120 bytes.
std::string repeat(std::string_view unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Every byte 0x80..0xFF as the reader gives it: the five undefined ones as C1 controls.
std::string allHighCharacters()
{
    // All 128 characters come in byte order, written as UTF-8. The five undefined bytes appear as
    // U+0081, U+008D, U+008F, U+0090 and U+009D, so the round trip checks that those code points
    // survive.
    return "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"
           "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
           "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
}

std::vector<Value> settingsRow(int tag, Value name)
{
    // Seven values in column order, all derived from the tag and ending with the name. For
    // example, tag 70 gives 70, -70, 70000, 6 (70 & 0x3F), 70, 71.
    return {Value(tag), Value(-tag), Value(tag * 1000), Value(tag & 0x3F), Value(tag), Value(tag + 1), std::move(name)};
}

ExpectedTable settings(std::vector<std::vector<Value>> rows)
{
    return {"Settings", fixtures::settingsColumns(), std::move(rows)};
}

ExpectedTable notes(std::vector<Value> values)
{
    // Properties has one column, so each value becomes a one-value row, in the order given.
    ExpectedTable table{"Properties", fixtures::propertiesColumns(), {}};
    for (Value& v : values)
        table.rows.push_back({std::move(v)});
    return table;
}

struct RoundTripCase {
    // The label shows in SCOPED_TRACE. The tables are built in order, then read back and compared.
    std::string name;
    std::vector<ExpectedTable> tables;
};

std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    cases.push_back({"no rows", {settings({})}});
    cases.push_back({"one row", {settings({settingsRow(0, "Param 0")})}});
    {
        std::vector<std::vector<Value>> rows;
        for (int tag = 0; tag < 200; ++tag)
            rows.push_back(settingsRow(tag, Value(repeat("n", tag % 41))));
        cases.push_back({"200 rows over several pages", {settings(std::move(rows))}});
    }
    // Name's limit is 40 bytes, since 41 "x" is refused below. 40 "€" is 40 bytes in code page
    // 1252 but 120 in UTF-8, so it sits exactly at the limit.
    cases.push_back({"names of 0 and 40 characters and specials",
                     {settings({settingsRow(0, ""), settingsRow(1, Value(repeat("W", 40))),
                                settingsRow(2, "Fréquence €5 Überlast"), settingsRow(3, Value(repeat("€", 40))),
                                settingsRow(4, "\u0081\u008D\u008F\u0090\u009D")})}});
    // Both halves of the byte range are stored, leaving out 0. The explicit length 6 keeps the
    // tab, line breaks, space and 0x7F in one short text.
    cases.push_back({"every byte 0x80..0xFF and 0x01..0x7F",
                     {notes({Value(allHighCharacters()), Value(std::string("\x01\t\n\r \x7F", 6)),
                             Value([] {
                                 std::string low;
                                 for (int c = 1; c < 0x80; ++c)
                                     low += static_cast<char>(c);
                                 return low;
                             }())})}});
    {
        // 252..254 characters need a dummy jump byte, 255 a real one.
        std::vector<Value> lengths;
        // Lengths 250 to 255 run through both sides of the jump-byte boundary.
        for (int n = 250; n <= 255; ++n)
            lengths.emplace_back(repeat("x", n));
        // 255 "é" is 255 stored bytes but 510 in UTF-8, so the length must be counted after
        // encoding.
        lengths.emplace_back(repeat("é", 255));
        cases.push_back({"notes of 250 to 255 characters", {notes(std::move(lengths))}});
    }
    // Integer is exercised at -32768 and 32767, which the refusals below bound by rejecting 32768
    // and -32769. Long columns take INT32_MIN and INT32_MAX in both orders.
    cases.push_back({"Integer and Long extremes",
                     {settings({{Value(-32768), Value(INT32_MIN), Value(INT32_MAX), Value(-1), Value(0), Value(1),
                                 Value("min")},
                                {Value(32767), Value(INT32_MAX), Value(INT32_MIN), Value(0), Value(-1), Value(0),
                                 Value("max")}})}});
    // A null Name and an empty Name must come back different, as must null, empty text and a
    // single space in Notes.
    cases.push_back({"nulls apart from empty text",
                     {settings({{Value(), Value(), Value(5), Value(), Value(), Value(), Value()},
                                {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value("")}}),
                      notes({Value(), Value(""), Value(" ")})}});
    {
        ExpectedTable virtualSettings{"VirtualSettings", fixtures::virtualSettingsColumns(), {}};
        for (int channel = 0; channel < 12; ++channel)
            virtualSettings.rows.push_back({Value(channel), Value(-channel), Value(channel * 3), Value(channel % 2)});
        cases.push_back({"three tables of a parameter file",
                         {settings({settingsRow(0, "a"), settingsRow(1, "b")}), notes({Value("notes")}),
                          std::move(virtualSettings)}});
    }
    // Text and number columns are interleaved and include a 255-character text. There is also an
    // all-null row and a row of empty text and zeros.
    cases.push_back({"mixed column order",
                     {{"Mixed",
                       {{"First", ColumnType::Text, 10}, {"Number", ColumnType::Long}, {"Second", ColumnType::Text, 255},
                        {"Small", ColumnType::Integer}},
                       {{Value("a"), Value(7), Value(repeat("b", 255)), Value(-2)},
                        {Value(), Value(), Value(), Value()},
                        {Value(""), Value(0), Value(""), Value(0)}}}}});
    return cases;
}

TEST(JetRoundTrip, WhatIsWrittenReadsBackUnchanged)
{
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh builder, so no tables carry over between cases.
        DatabaseBuilder builder;
        for (const ExpectedTable& table : c.tables) {
            auto added = fixtures::addTable(builder, table);
            ASSERT_TRUE(added) << added.error().message;
        }
        auto image = builder.build(fixtures::kCreated);
        ASSERT_TRUE(image) << image.error().message;
        auto db = Database::fromBytes(*image);
        ASSERT_TRUE(db) << db.error().message;

        std::vector<std::string> names;
        for (const ExpectedTable& table : c.tables)
            names.push_back(table.name);
        // tableNames must list the tables in the order they were added.
        EXPECT_EQ(db->tableNames(), names);
        for (const ExpectedTable& expected : c.tables) {
            auto table = db->readTable(expected.name);
            ASSERT_TRUE(table) << table.error().message;
            EXPECT_EQ(table->name, expected.name);
            EXPECT_EQ(table->columns, expected.columns);
            EXPECT_EQ(table->rows, expected.rows);
        }
    }
}

TEST(JetRoundTrip, TheSameInputGivesTheSameBytes)
{
    const auto first = fixtures::parameterFileBytes();
    // Building the same tables twice must give identical bytes.
    EXPECT_EQ(first, fixtures::parameterFileBytes());
    // Only the creation value differs here, yet the bytes must change, so that value is written
    // into the image.
    EXPECT_NE(first, fixtures::parameterFile().build(fixtures::kCreated + 1).value());
    // The image is a whole number of pages, as the reader requires.
    EXPECT_EQ(first.size() % format::PageSize, 0u);
}

TEST(JetRoundTrip, LookupsIgnoreTheCaseOfNames)
{
    auto db = Database::fromBytes(fixtures::parameterFileBytes());
    ASSERT_TRUE(db);
    auto table = db->readTable("vIRTUALsETTINGS");
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(table->name, "VirtualSettings");
    // "gainclosed" finds its column at index 2 whatever the case.
    EXPECT_EQ(table->columnIndex("gainclosed"), 2u);
    // "Gain" is only a prefix of a column name, so no column matches.
    EXPECT_EQ(table->columnIndex("Gain"), std::nullopt);
    EXPECT_EQ(table->rows.size(), 12u);
}

TEST(JetWriter, RefusesCharactersTheCodePageCannotStoreAndNamesThem)
{
    const struct {
        std::string written;
        std::string named;  // the characters, as the message gives them
    } cases[] = {
        {"Ω motor 中 Ω", "\"Ω\" (U+03A9), \"中\" (U+4E2D)"},
        {"emoji 🙂 end", "\"🙂\" (U+1F642)"},
        {std::string("bad \xC3 utf8 \xFF"), "\"\uFFFD\" (U+FFFD)"},
        {"\u0080\u0081", "\"\u0080\" (U+0080)"},  // C1 control 0x80 has no byte; 0x81 is its own byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        DatabaseBuilder builder;
        ASSERT_TRUE(builder.addTable("Properties", fixtures::propertiesColumns()));
        // Every character that cannot be stored is named once, in the order it first appears. "Ω
        // motor 中 Ω" names Ω and 中, and each invalid UTF-8 byte shows as U+FFFD.
        auto appended = builder.appendRow("Properties", {Value(c.written)});
        ASSERT_FALSE(appended);
        EXPECT_EQ(appended.error().code, ErrorCode::Invalid);
        EXPECT_EQ(appended.error().message,
                  "table \"Properties\", column \"Notes\", row 0: code page 1252 cannot store " + c.named);
        auto image = builder.build(fixtures::kCreated);
        ASSERT_TRUE(image);
        // The refused row leaves nothing behind, so the built table has no rows.
        EXPECT_TRUE(Database::fromBytes(*image)->readTable("Properties")->rows.empty()) << "nothing was stored";
    }

    DatabaseBuilder builder;
    // Table and column names go through the same code page check as values.
    auto table = builder.addTable("Motor Ω", fixtures::propertiesColumns());
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().message, "table \"Motor Ω\": code page 1252 cannot store \"Ω\" (U+03A9)");
    auto column = builder.addTable("Properties", {{"Notes 🙂", ColumnType::Text, 10}});
    ASSERT_FALSE(column);
    EXPECT_NE(column.error().message.find("column \"Notes 🙂\""), std::string::npos) << column.error().message;
}

// The row other readers were checked against: tag 0 with Min and Max at the Long extremes.
TEST(JetRowLayout, SettingsRowMatchesTheGoldenBytes)
{
    DatabaseBuilder builder;
    ASSERT_TRUE(fixtures::addTable(
        builder, settings({{Value(0), Value(INT32_MIN), Value(INT32_MAX), Value(0), Value(0), Value(0), Value("Param 0")}})));
    // One row with the Long extremes in the second and third columns and a 7-character name.
    const auto image = builder.build(fixtures::kCreated).value();
    fixtures::Bender bender(image);
    const auto pages = bender.dataPages(0);
    ASSERT_EQ(pages.size(), 1u);
    const std::uint8_t* page = bender.page(pages[0]);

    const std::vector<std::uint8_t> golden{0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xff, 0xff, 0xff, 0x7f,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x50, 0x61, 0x72, 0x61, 0x6d, 0x20, 0x30, 0x1e, 0x17, 0x01,
                                           0x7f};
    // The row is 34 bytes, ending at the end of the page.
    ASSERT_EQ(golden.size(), 34u);
    EXPECT_EQ(page[format::DataRowCount], 1);
    // The only slot points at 2048 - 34 = 2014, where the row starts.
    EXPECT_EQ(format::readU16({page, format::PageSize}, format::DataSlots), format::PageSize - 34);
    // Free space is the page size minus 10, minus 2 for the one slot, minus 34 for the row: 2002.
    EXPECT_EQ(format::readU16({page, format::PageSize}, format::DataFreeSpace), 2048 - 10 - 2 - 34);
    EXPECT_EQ(std::vector<std::uint8_t>(page + format::PageSize - 34, page + format::PageSize), golden);
}

TEST(JetRowLayout, NotesNearTheBoundaryGetDummyOrRealJumpBytes)
{
    // Row: count, text, eod, offset, jump bytes, var count, null mask.
    const struct {
        int length;
        std::vector<std::uint8_t> jumps;
    } cases[] = {{251, {}}, {252, {0xFF}}, {254, {0xFF}}, {255, {0x01}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        DatabaseBuilder builder;
        ASSERT_TRUE(fixtures::addTable(builder, notes({Value(repeat("n", c.length))})));
        fixtures::Bender bender(builder.build(fixtures::kCreated).value());
        const std::uint8_t* page = bender.page(bender.dataPages(0).at(0));
        // The row holds the text, 5 fixed bytes (count, eod, offset, variable count, null mask)
        // and the jumps. For 255, that is 255 + 5 + 1 = 261.
        const std::size_t rowSize = static_cast<std::size_t>(c.length) + 5 + c.jumps.size();
        const std::uint8_t* row = page + format::PageSize - rowSize;
        EXPECT_EQ(format::readU16({page, format::PageSize}, format::DataSlots), format::PageSize - rowSize);
        // eod is 1 + length, kept to its low byte: 252 for 251, 0 for 255, where 256 wraps.
        EXPECT_EQ(row[1 + c.length], static_cast<std::uint8_t>(1 + c.length));  // eod, low byte
        EXPECT_EQ(row[2 + c.length], 1);                                        // Notes starts after the count
        EXPECT_EQ(std::vector<std::uint8_t>(row + 3 + c.length, row + 3 + c.length + c.jumps.size()), c.jumps);
    }
}

TEST(JetWriter, RefusesWhatDoesNotFitAndWritesNothing)
{
    struct Refusal {
        std::string name;
        std::function<Result<void>(DatabaseBuilder&)> attempt;
        ErrorCode code;
        std::vector<std::string> named;  // what the message must name
    };
    auto settingsWithName = [](std::string name) {
        // The lambda captures name by value, so each case's attempt owns its text.
        return [name](DatabaseBuilder& b) { return b.appendRow("Settings", settingsRow(3, Value(name))); };
    };
    // Row numbers count from 0 within a table, so the Wide case below names its first row as row
    // 0.
    const std::vector<Refusal> refusals{
        {"Name one byte too long", settingsWithName(repeat("x", 41)), ErrorCode::Invalid,
         {"\"Settings\"", "\"Name\"", "row 1", "41"}},
        {"Name too long once encoded", settingsWithName(repeat("x", 39) + "€€"), ErrorCode::Invalid,
         {"\"Name\"", "row 1"}},
        {"Integer above its range",
         [](DatabaseBuilder& b) {
             return b.appendRow("Settings", {Value(32768), Value(0), Value(0), Value(0), Value(0), Value(0), Value("")});
         },
         ErrorCode::Invalid, {"\"Tag\"", "row 1", "32768"}},
        {"Integer below its range",
         [](DatabaseBuilder& b) {
             return b.appendRow("Settings", {Value(-32769), Value(0), Value(0), Value(0), Value(0), Value(0), Value("")});
         },
         ErrorCode::Invalid, {"\"Tag\"", "-32769"}},
        {"text in a number column",
         [](DatabaseBuilder& b) {
             return b.appendRow("Settings", {Value(1), Value("1"), Value(0), Value(0), Value(0), Value(0), Value("")});
         },
         ErrorCode::Invalid, {"\"Min\"", "row 1"}},
        {"too few values",
         [](DatabaseBuilder& b) { return b.appendRow("Settings", {Value(1)}); }, ErrorCode::Invalid,
         {"\"Settings\"", "row 1"}},
        {"row to a missing table",
         [](DatabaseBuilder& b) { return b.appendRow("Nowhere", {Value(1)}); }, ErrorCode::NoSuchTable,
         {"\"Nowhere\""}},
        {"duplicate table name",
         [](DatabaseBuilder& b) { return b.addTable("SETTINGS", fixtures::propertiesColumns()); },
         ErrorCode::Invalid, {"\"SETTINGS\""}},
        {"the catalog's name",
         [](DatabaseBuilder& b) { return b.addTable("msysobjects", fixtures::propertiesColumns()); },
         ErrorCode::Invalid, {"\"msysobjects\""}},
        {"duplicate column name",
         [](DatabaseBuilder& b) {
             return b.addTable("T", {{"Value", ColumnType::Long}, {"VALUE", ColumnType::Integer}});
         },
         ErrorCode::Invalid, {"\"T\"", "\"VALUE\""}},
        {"table name over 64 characters",
         [](DatabaseBuilder& b) { return b.addTable(repeat("t", 65), fixtures::propertiesColumns()); },
         ErrorCode::Invalid, {"64"}},
        {"column name over 64 characters",
         [](DatabaseBuilder& b) { return b.addTable("T", {{repeat("c", 65), ColumnType::Long}}); },
         ErrorCode::Invalid, {"64"}},
        {"no columns", [](DatabaseBuilder& b) { return b.addTable("T", {}); }, ErrorCode::Invalid, {"\"T\""}},
        {"more than 255 columns",
         [](DatabaseBuilder& b) {
             std::vector<ColumnDef> columns;
             for (int i = 0; i < 256; ++i)
                 columns.push_back({"c" + std::to_string(i), ColumnType::Integer});
             return b.addTable("T", columns);
         },
         ErrorCode::Invalid, {"256"}},
        {"definition over one page",
         [](DatabaseBuilder& b) {
             std::vector<ColumnDef> columns;
             for (int i = 0; i < 30; ++i)
                 columns.push_back({repeat("c", 60) + std::to_string(i), ColumnType::Long});
             return b.addTable("T", columns);
         },
         ErrorCode::TooLarge, {"\"T\"", "one page"}},
        {"Text size 0", [](DatabaseBuilder& b) { return b.addTable("T", {{"c", ColumnType::Text, 0}}); },
         ErrorCode::Invalid, {"\"c\""}},
        {"Text size 256", [](DatabaseBuilder& b) { return b.addTable("T", {{"c", ColumnType::Text, 256}}); },
         ErrorCode::Invalid, {"\"c\"", "256"}},
        {"a type the writer does not write",
         [](DatabaseBuilder& b) { return b.addTable("T", {{"c", ColumnType::Boolean}}); }, ErrorCode::Invalid,
         {"\"c\""}},
        {"row over 2012 bytes",
         [](DatabaseBuilder& b) {
             std::vector<ColumnDef> columns;
             std::vector<Value> row;
             for (int i = 0; i < 8; ++i) {
                 columns.push_back({"c" + std::to_string(i), ColumnType::Text, 255});
                 row.emplace_back(repeat("w", 255));
             }
             if (auto added = b.addTable("Wide", columns); !added)
                 return added;
             return b.appendRow("Wide", row);
         },
         ErrorCode::Invalid, {"\"Wide\"", "row 0", "2012"}},
    };

    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Each case gets its own builder, so a refused attempt cannot affect the next case.
        DatabaseBuilder builder = fixtures::parameterFile(1);
        // The image built before the attempt is the reference for the check below.
        const auto before = builder.build(fixtures::kCreated).value();
        const Result<void> result = r.attempt(builder);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, r.code);
        for (const std::string& part : r.named)
            EXPECT_NE(result.error().message.find(part), std::string::npos) << result.error().message;
        if (r.name == "row over 2012 bytes")
            continue;  // its table was added on purpose before the refused row
        // The same bytes after the refusal show that nothing was written.
        EXPECT_EQ(builder.build(fixtures::kCreated).value(), before);
    }
}

TEST(JetWriter, RefusesMoreTablesOrPagesThanItsLayoutHolds)
{
    DatabaseBuilder tables;
    // Fill the builder to exactly MaxTables tables.
    for (std::size_t i = 0; i < DatabaseBuilder::MaxTables; ++i)
        ASSERT_TRUE(tables.addTable("T" + std::to_string(i), fixtures::propertiesColumns()));
    // One table past the limit is refused as TooLarge.
    auto seventh = tables.addTable("T7", fixtures::propertiesColumns());
    ASSERT_FALSE(seventh);
    EXPECT_EQ(seventh.error().code, ErrorCode::TooLarge);
    // The refusal leaves the full builder able to build.
    EXPECT_TRUE(tables.build(fixtures::kCreated));

    // Full pages: 29 rows of 67 bytes each, so 1024 pages hold under 30,000 rows.
    DatabaseBuilder pages;
    ASSERT_TRUE(pages.addTable("Settings", fixtures::settingsColumns()));
    // Every row is accepted on its own; the limit is only checked when the image is built.
    for (int tag = 0; tag < 30000; ++tag)
        ASSERT_TRUE(pages.appendRow("Settings", settingsRow(tag % 30000, Value(repeat("p", 40)))));
    auto image = pages.build(fixtures::kCreated);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, ErrorCode::TooLarge);
    // The error names the 1024-page limit the image would exceed.
    EXPECT_NE(image.error().message.find("1024"), std::string::npos) << image.error().message;
}

TEST(JetWriter, HoldsTheLargestParameterTable)
{
    // 32,768 Settings rows with names as long as the program's own fit in the 1024 pages.
    auto image = fixtures::parameterFile(32768).build(fixtures::kCreated);
    ASSERT_TRUE(image) << image.error().message;
    auto table = Database::fromBytes(*image)->readTable("Settings");
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(table->rows.size(), 32768u);
    // The last row's tag is 32767, the largest Integer, so every non-negative Integer tag is used.
    EXPECT_EQ(table->rows.back().front(), Value(32767));
}

}  // namespace
}  // namespace vantrel::jet
