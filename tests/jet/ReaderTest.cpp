// The strict reader: damaged files fail as a whole with an error naming the damage, and files
// rearranged the way the engine rearranges them read the same as the plain file.

#include "JetFixtures.h"

#include "jet/Database.h"
#include "jet/Format.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace vantrel::jet {
namespace {

using namespace format;
using fixtures::Bender;

// Opens the image and reads every user table; the first error, or all tables.
Result<std::vector<Table>> readAll(std::vector<std::uint8_t> bytes)
{
    // Any failure to open is returned unchanged, so the caller gets that error and no tables.
    auto db = Database::fromBytes(std::move(bytes));
    if (!db)
        return db.error();
    std::vector<Table> tables;
    // Tables are read in the order tableNames gives them, and the loop stops at the first one that
    // fails. One damaged table therefore fails the whole image, even when the others read.
    for (const std::string& name : db->tableNames()) {
        auto table = db->readTable(name);
        if (!table)
            return table.error();
        tables.push_back(std::move(*table));
    }
    return tables;
}

// This is the index the Bender helpers take for the Settings table, whose name the expected
// messages below quote. kProperties is the index for Properties.
constexpr int kSettings = 0;
constexpr int kProperties = 1;

TEST(JetReader, RefusesDamagedFilesWithAnErrorNamingTheDamage)
{
    // Each case bends its own copy of the plain image. readAll must then fail with code, and the
    // message must contain named as a substring, not as the whole text.
    struct Damage {
        std::string name;
        std::function<void(Bender&)> bend;
        ErrorCode code;
        std::string named;  // part of the message
    };
    // Points at the first data page of Settings. at(0) throws if the image has no such page, which
    // ends the test instead of writing outside the image.
    auto settingsPage = [](Bender& b) { return b.page(b.dataPages(kSettings).at(0)); };
    const std::vector<Damage> damages{
        {"empty file", [](Bender& b) { b.bytes().clear(); }, ErrorCode::NotJet3, "not a Jet 3 database"},
        {"random bytes",
         [](Bender& b) {
             // The fixed seed gives the same noise on every run, so a failing case can be repeated
             // exactly.
             std::mt19937 random(7);
             for (auto& byte : b.bytes())
                 byte = static_cast<std::uint8_t>(random());
         },
         ErrorCode::NotJet3, "not a Jet 3 database"},
        {"wrong magic", [](Bender& b) { b.bytes()[6] = 'X'; }, ErrorCode::NotJet3, "header"},
        {"Jet 4 version byte", [](Bender& b) { b.bytes()[HeaderVersion] = 1; }, ErrorCode::NotJet3,
         "not a Jet 3 database"},
        {"truncated to its first pages", [](Bender& b) { b.bytes().resize(3 * PageSize); }, ErrorCode::Corrupt,
         "\"MSysObjects\""},
        {"truncated before its last page",
         [](Bender& b) { b.bytes().resize(b.bytes().size() - PageSize); }, ErrorCode::Corrupt, "MSysObjects"},
        {"size not a multiple of 2048", [](Bender& b) { b.bytes().resize(b.bytes().size() - 100); },
         ErrorCode::Corrupt, "whole number of pages"},
        {"a zeroed data page",
         [&](Bender& b) { std::fill_n(settingsPage(b), PageSize, 0); }, ErrorCode::Corrupt,
         "\"Settings\": page 5 is not a data page"},
        {"a definition page of the wrong type",
         [](Bender& b) { b.page(b.definitionPage(kProperties))[0] = PageData; }, ErrorCode::Corrupt,
         "not a table definition"},
        {"a data page owned by another table",
         [&](Bender& b) { writeU32({settingsPage(b), PageSize}, DataOwner, b.definitionPage(kProperties)); },
         ErrorCode::Corrupt, "belongs to the table defined on page"},
        {"a row offset past the page",
         [&](Bender& b) { writeU16({settingsPage(b), PageSize}, DataSlots + 2 * 3, 0x1FFF); }, ErrorCode::Corrupt,
         "row 3"},
        {"a row offset inside the offset table",
         [&](Bender& b) { writeU16({settingsPage(b), PageSize}, DataSlots + 2 * 3, 12); }, ErrorCode::Corrupt,
         "row 3"},
        {"offsets out of order",
         [&](Bender& b) {
             // The slot table starts at DataSlots with two bytes per row, so rows 1 and 2 sit at
             // +2 and +4.
             std::span<std::uint8_t> page(settingsPage(b), PageSize);
             // Swapping the offsets of rows 1 and 2 leaves each offset inside the page but breaks
             // their order, and the reader must refuse the page for that alone.
             const std::uint16_t second = readU16(page, DataSlots + 2);
             writeU16(page, DataSlots + 2, readU16(page, DataSlots + 4));
             writeU16(page, DataSlots + 4, second);
         },
         ErrorCode::Corrupt, "\"Settings\": page 5"},
        {"a page with fewer rows than the definition counts",
         [&](Bender& b) {
             std::span<std::uint8_t> page(settingsPage(b), PageSize);
             // Lowers the page's own row count by one, so the rows found across Settings' pages
             // fall one short of the count its definition holds.
             writeU16(page, DataRowCount, static_cast<std::uint16_t>(readU16(page, DataRowCount) - 1));
         },
         ErrorCode::Corrupt, "rows found, the definition counts"},
        {"a definition row count one too high",
         [](Bender& b) {
             std::span<std::uint8_t> def(b.page(b.definitionPage(kSettings)), PageSize);
             // This is the opposite mismatch: the pages are untouched and the definition claims
             // one row more than they hold.
             writeU32(def, TdefRowCount, readU32(def, TdefRowCount) + 1);
         },
         ErrorCode::Corrupt, "rows found"},
        {"a variable offset past the end of the data",
         [&](Bender& b) {
             // Row 0 ends the page: eod, Name's offset, the variable count, the null mask.
             settingsPage(b)[PageSize - 3] = 0xF0;
         },
         ErrorCode::Corrupt, "page 5, row 0"},
        {"a text longer than its column",
         [](Bender& b) {
             std::span<std::uint8_t> def(b.page(b.definitionPage(kSettings)), PageSize);
             // The offset skips the definition header and six whole column entries to reach the
             // seventh entry's length field. Any stored name longer than 3 bytes must then be
             // refused.
             writeU16(def, TdefHeaderSize + 6 * TdefColumnSize + ColLength, 3);  // Name: Text(3)
         },
         ErrorCode::Corrupt, "\"Name\""},
        {"a used-pages map naming a page past the end",
         [](Bender& b) {
             // Reads where row 2 of page 3 starts. The mask keeps only the position bits of the
             // slot.
             std::uint8_t* maps = b.page(3);
             const std::size_t start = readU16({maps, PageSize}, DataSlots + 2 * 2) & SlotPositionMask;
             // Byte 127 of the bitmap, after the record's first 5 bytes, has its top bit set. 127
             // × 8 + 7 = 1023, so the map now claims page 1023, beyond the image.
             maps[start + 5 + 127] = 0x80;  // page 1023
         },
         ErrorCode::Corrupt, "page 1023"},
        {"a definition continuing on itself",
         [](Bender& b) {
             std::span<std::uint8_t> def(b.page(b.definitionPage(kSettings)), PageSize);
             // The continuation now points at the page the definition already sits on.
             writeU32(def, TdefNextPage, b.definitionPage(kSettings));
             // The declared length is raised to the whole image size, so the length alone never
             // marks the definition as complete.
             writeU32(def, TdefLength, static_cast<std::uint32_t>(b.bytes().size()));
         },
         ErrorCode::Corrupt, "\"Settings\""},
        {"a password", [](Bender& b) { b.setPassword("secret"); }, ErrorCode::Password, "password"},
    };

    // The unbent image must read cleanly, or a case below could fail for a reason unrelated to its
    // damage.
    const auto plain = fixtures::parameterFileBytes();
    ASSERT_TRUE(readAll(plain));
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each case starts from a fresh copy of the plain bytes, so one case's damage never
        // carries into the next.
        Bender bender(plain);
        d.bend(bender);
        auto result = readAll(bender.bytes());
        // The streamed text runs only when the read wrongly succeeded, and it then reports how
        // many tables came back.
        ASSERT_FALSE(result) << "read " << result->size() << " tables";
        EXPECT_EQ(result.error().code, d.code) << result.error().message;
        EXPECT_NE(result.error().message.find(d.named), std::string::npos) << result.error().message;
    }
}

TEST(JetReader, NamesTheFileAndAMissingTable)
{
    fixtures::TempFolder folder;
    // The file name has this extension and the folder is temporary, so the path in the messages
    // below is known exactly.
    const auto path = folder / "drive.Qel";
    fixtures::writeFile(path, fixtures::parameterFileBytes());
    auto db = Database::openFile(path);
    ASSERT_TRUE(db) << db.error().message;
    auto missing = db->readTable("Setting");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::NoSuchTable);
    // The message leads with the path the file was opened by. "Setting" is not found even though
    // "Settings" starts with it, so the lookup matches the whole name only.
    EXPECT_EQ(missing.error().message, path.string() + ": no table \"Setting\"");

    // A file that does not exist is an Io error, and its name appears in the message.
    auto absent = Database::openFile(folder / "absent.Qel");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().code, ErrorCode::Io);
    EXPECT_NE(absent.error().message.find("absent.Qel"), std::string::npos);

    fixtures::writeFile(folder / "empty.Qel", {});
    auto empty = Database::openFile(folder / "empty.Qel");
    ASSERT_FALSE(empty);
    // An empty file exists and is opened, but it fails the Jet 3 check with its own reason after
    // the path.
    EXPECT_EQ(empty.error().message, (folder / "empty.Qel").string() + ": not a Jet 3 database: the file is empty");
}

TEST(JetReader, OpeningLeavesTheFolderAsItWas)
{
    fixtures::TempFolder folder;
    fixtures::writeFile(folder / "drive.Qel", fixtures::parameterFileBytes());
    // Only the owner can read the file, so opening and reading must not need write access.
    std::filesystem::permissions(folder / "drive.Qel", std::filesystem::perms::owner_read);
    auto db = Database::openFile(folder / "drive.Qel");
    ASSERT_TRUE(db) << db.error().message;
    ASSERT_TRUE(db->readTable("Settings"));
    // After the read, the folder must still hold just the one file, with nothing created beside
    // it.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"drive.Qel"});
}

Table settingsOf(const std::vector<std::uint8_t>& bytes)
{
    auto db = Database::fromBytes(bytes);
    EXPECT_TRUE(db) << db.error().message;
    auto table = db->readTable("Settings");
    EXPECT_TRUE(table) << table.error().message;
    // A failed read yields an empty Table, so the caller's comparisons still run after the EXPECTs
    // have marked the failure.
    return table ? *table : Table{};
}

TEST(JetReader, AMovedRowKeepsItsPlace)
{
    const auto plain = fixtures::parameterFileBytes();
    Bender bender(plain);
    const auto pages = bender.dataPages(kSettings);
    // Moves row 0 of the first Settings page and row 5 of the second to other places in the file.
    // The reader must still give them at their original positions.
    bender.moveRow(kSettings, pages.at(0), 0);
    bender.moveRow(kSettings, pages.at(1), 5);
    const Table moved = settingsOf(bender.bytes());
    // Each of the 434 rows must carry its own index as its first value, so any row out of place
    // fails at its index.
    ASSERT_EQ(moved.rows.size(), 434u);
    for (std::size_t tag = 0; tag < moved.rows.size(); ++tag)
        ASSERT_EQ(moved.rows[tag][0], Value(static_cast<std::int32_t>(tag))) << "row " << tag;
    EXPECT_EQ(moved.rows, settingsOf(plain).rows);
}

TEST(JetReader, ADeletedRowIsSkipped)
{
    const auto plain = fixtures::parameterFileBytes();
    Bender bender(plain);
    const auto page = bender.dataPages(kSettings).at(1);
    // Deletes the third row, index 2, of the second Settings data page.
    bender.deleteRow(kSettings, page, 2);
    const Table table = settingsOf(bender.bytes());
    auto expected = settingsOf(plain).rows;
    // Row 2 of the second page: the tag after the first page's rows and two more.
    const std::size_t removed = bender.rowCountOn(bender.dataPages(kSettings).at(0)) + 2;
    // The plain read minus that one row is what the bent image must give. Every other row keeps
    // its order.
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(removed));
    EXPECT_EQ(table.rows, expected);
}

TEST(JetReader, EncryptedPagesReadAsThePlainFile)
{
    const auto plain = fixtures::parameterFileBytes();
    auto expected = readAll(plain);
    ASSERT_TRUE(expected);
    // Three keys, including all ones and 1, each applied to a fresh copy of the plain image.
    for (std::uint32_t key : {0x12345678u, 0xFFFFFFFFu, 1u}) {
        SCOPED_TRACE(key);
        Bender bender(plain);
        bender.encrypt(key);
        // The bytes must really change, or the read below could pass by reading the unencrypted
        // image.
        ASSERT_NE(bender.bytes(), plain);
        auto tables = readAll(bender.bytes());
        ASSERT_TRUE(tables) << tables.error().message;
        ASSERT_EQ(tables->size(), expected->size());
        for (std::size_t t = 0; t < tables->size(); ++t) {
            // Columns and rows are compared table by table, in the order readAll returns them.
            EXPECT_EQ((*tables)[t].columns, (*expected)[t].columns);
            EXPECT_EQ((*tables)[t].rows, (*expected)[t].rows);
        }
    }
}

}  // namespace
}  // namespace vantrel::jet
