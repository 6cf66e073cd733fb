/*
 * Supplies the data the jet tests share: the column lists and generated rows of a three-table
 * parameter file, turned into a written image by a DatabaseBuilder, and the Bender that edits such
 * an image in place. Bender finds its pages by their type byte and, for data pages, by the owner
 * field naming the table's definition page, so the image must come from the writer's layout.
 * moveRow appends a page, so pageCount grows and earlier page pointers must be taken again
 * afterwards. TempFolder and the two file helpers carry images to and from disk for tests that
 * open files.
 */
#include "JetFixtures.h"

#include "jet/Format.h"
#include "jet/Rc4.h"

#include <array>
#include <atomic>
#include <fstream>
#include <random>
#include <unistd.h>

namespace vantrel::jet::fixtures {

using namespace format;

std::vector<ColumnDef> settingsColumns()
{
    return {{"Tag", ColumnType::Integer},    {"Min", ColumnType::Long},    {"Max", ColumnType::Long},
            {"Attributes", ColumnType::Long}, {"Preset", ColumnType::Long}, {"Value", ColumnType::Long},
            {"Name", ColumnType::Text, 40}};
}

std::vector<ColumnDef> propertiesColumns()
{
    return {{"Notes", ColumnType::Text, 255}};
}

std::vector<ColumnDef> virtualSettingsColumns()
{
    return {{"Destination", ColumnType::Integer},
            {"BiasOpen", ColumnType::Long},
            {"GainClosed", ColumnType::Long},
            {"Status", ColumnType::Long}};
}

namespace {

// Names as a drive's parameter table has them: a subject, a quantity, sometimes a number.
std::string parameterName(int tag)
{
    static const char* const subjects[] = {"Motor", "Armature", "Field", "Speed Loop", "Current Loop", "Analog In",
                                           "Digital In", "Relay", "Ramp", "Tach", "Encoder", "Bridge", "Jog",
                                           "Preset Speed", "Fault Log", "Serial Link"};
    static const char* const quantities[] = {"Current Limit", "Gain P", "Gain I", "Offset", "Scale",
                                             "Filter Time", "Threshold", "Max Voltage", "Accel Time",
                                             "Decel Time", "Select", "Deadband", "Output", "Polarity"};
    constexpr int kSubjects = sizeof subjects / sizeof *subjects;
    constexpr int kQuantities = sizeof quantities / sizeof *quantities;
    // Subject and quantity cycle independently. For example, tag 20 gives subjects[20 % 16]
    // "Current Loop" and quantities[(20 / 16) % 14] "Gain P", which makes "Current Loop Gain P".
    std::string name = std::string(subjects[tag % kSubjects]) + " " + quantities[(tag / kSubjects) % kQuantities];
    // The 224 subject and quantity pairs repeat from tag 224 on, so a numeric suffix keeps later
    // names apart. For example, tag 230 becomes "Digital In Current Limit 2" because 230 / 224 + 1
    // = 2.
    if (tag >= kSubjects * kQuantities)
        name += " " + std::to_string(tag / (kSubjects * kQuantities) + 1);
    return name;
}

}  // namespace

Result<void> addTable(DatabaseBuilder& builder, const ExpectedTable& table)
{
    // Stops at the first failure, whether it comes from the table or from one of its rows. Rows
    // appended before the failure stay in the builder.
    if (auto added = builder.addTable(table.name, table.columns); !added)
        return added;
    for (const auto& row : table.rows) {
        if (auto appended = builder.appendRow(table.name, row); !appended)
            return appended;
    }
    return {};
}

std::vector<ExpectedTable> parameterFileTables(int settingsRows)
{
    ExpectedTable settings{"Settings", settingsColumns(), {}};
    for (int tag = 0; tag < settingsRows; ++tag) {
        // Only every seventh tag has a negative minimum. For example, tag 14 gives -32768 * (14 %
        // 5 + 1) = -163840.
        const std::int32_t min = (tag % 7 == 0) ? -32768 * (tag % 5 + 1) : 0;
        // Tag 14 is not a multiple of 3, so its maximum is 1000 * (14 % 50 + 1) = 15000, and its
        // preset is (-163840 + 15000) / 2 = -74420.
        const std::int32_t max = (tag % 3 == 0) ? 65535 : 1000 * (tag % 50 + 1);
        const auto attributes = static_cast<std::int32_t>((tag * 37) & 0x1FFB);
        const std::int32_t preset = (min + max) / 2;
        const std::int32_t value = preset + tag % 11;
        settings.rows.push_back({Value(tag), Value(min), Value(max), Value(attributes), Value(preset), Value(value),
                                 Value(parameterName(tag))});
    }
    ExpectedTable properties{"Properties", propertiesColumns(),
                             {{Value("Line 3 winder, 7.5 kW motor. Current loop retuned after the bridge was "
                                     "replaced; tach scaling checked against a hand-held meter at 1500 rpm.")}}};
    ExpectedTable virtualSettings{"VirtualSettings", virtualSettingsColumns(), {}};
    for (int channel = 0; channel < 12; ++channel) {
        // Channels 2, 5, 8 and 11 get Destination 0. Only channels 0 to 5 get a nonzero bias and
        // gain.
        const bool assigned = channel % 3 != 2;
        virtualSettings.rows.push_back({Value(assigned ? 100 + channel * 7 : 0), Value(channel < 6 ? -500 * channel : 0),
                                        Value(channel < 6 ? 1000 + channel : 0), Value(channel % 2)});
    }
    return {std::move(settings), std::move(properties), std::move(virtualSettings)};
}

DatabaseBuilder parameterFile(int settingsRows)
{
    DatabaseBuilder builder;
    for (const ExpectedTable& table : parameterFileTables(settingsRows))
        (void)addTable(builder, table);
    return builder;
}

std::vector<std::uint8_t> parameterFileBytes(int settingsRows)
{
    // Uses the fixed creation date kCreated. value() assumes the build succeeds.
    return parameterFile(settingsRows).build(kCreated).value();
}

std::uint32_t Bender::definitionPage(int table) const
{
    // Counts definition pages after the catalog from zero. It returns 0 when there are fewer than
    // table + 1 of them; the search starts above the catalog page, so 0 is never a match.
    int seen = -1;
    for (std::uint32_t n = CatalogPage + 1; n < pageCount(); ++n) {
        if (m_image[std::size_t{n} * PageSize] == PageTableDef && ++seen == table)
            return n;
    }
    return 0;
}

std::vector<std::uint32_t> Bender::dataPages(int table) const
{
    const std::uint32_t owner = definitionPage(table);
    std::vector<std::uint32_t> pages;
    // Page numbers come out in ascending order, so at(0) in callers is the lowest-numbered data
    // page of the table.
    for (std::uint32_t n = 1; n < pageCount(); ++n) {
        const auto page = std::span<const std::uint8_t>(m_image).subspan(std::size_t{n} * PageSize, PageSize);
        if (page[0] == PageData && readU32(page, DataOwner) == owner)
            pages.push_back(n);
    }
    return pages;
}

std::uint16_t Bender::rowCountOn(std::uint32_t n) const
{
    return readU16(std::span<const std::uint8_t>(m_image).subspan(std::size_t{n} * PageSize, PageSize),
                   DataRowCount);
}

void Bender::moveRow(int table, std::uint32_t pageNumber, int row)
{
    const std::uint32_t owner = definitionPage(table);
    std::span<std::uint8_t> home(page(pageNumber), PageSize);
    const std::size_t slotAt = DataSlots + 2 * static_cast<std::size_t>(row);
    const std::size_t start = readU16(home, slotAt) & SlotPositionMask;
    // Rows are laid down from the page's end backwards. A row therefore ends where the previous
    // slot's row starts, and row 0 ends at the page end. For example, row 0 at 1900 spans 1900 to
    // 2048.
    const std::size_t end = row == 0 ? PageSize : readU16(home, slotAt - 2) & SlotPositionMask;
    const std::vector<std::uint8_t> content(home.begin() + static_cast<std::ptrdiff_t>(start),
                                            home.begin() + static_cast<std::ptrdiff_t>(end));

    // The appended page will have the index equal to the current page count.
    const std::uint32_t target = pageCount();
    std::vector<std::uint8_t> moved(PageSize, 0);
    moved[0] = PageData;
    moved[1] = 0x01;
    writeU32(moved, DataOwner, owner);
    writeU16(moved, DataRowCount, 1);
    const std::size_t copyAt = PageSize - content.size();
    std::copy(content.begin(), content.end(), moved.begin() + static_cast<std::ptrdiff_t>(copyAt));
    // The copy's slot is flagged deleted and pointer, so a scan of the new page does not count the
    // row a second time. The row is reached only through its home slot.
    writeU16(moved, DataSlots, static_cast<std::uint16_t>(copyAt | SlotDeleted | SlotPointer));
    // Free space is the gap between the end of the one slot entry and the start of the copied row.
    writeU16(moved, DataFreeSpace, static_cast<std::uint16_t>(copyAt - DataSlots - 2));
    m_image.insert(m_image.end(), moved.begin(), moved.end());

    // The insert above may reallocate m_image, so the earlier span over the home page must be
    // taken again before it is written.
    home = std::span<std::uint8_t>(page(pageNumber), PageSize);
    // The home slot keeps its offset but gains the pointer flag. The first four bytes of the old
    // row become row number 0 and the target page as 24 bits, low byte first.
    writeU16(home, slotAt, static_cast<std::uint16_t>(start | SlotPointer));
    home[start] = 0;  // row 0 of the target page
    home[start + 1] = static_cast<std::uint8_t>(target);
    home[start + 2] = static_cast<std::uint8_t>(target >> 8);
    home[start + 3] = static_cast<std::uint8_t>(target >> 16);

    // The new page joins the table's used pages.
    std::span<std::uint8_t> definition(page(owner), PageSize);
    // The map reference packs a page number in the upper 24 bits and a row number in the low byte.
    const std::uint32_t map = readU32(definition, TdefUsedPagesMap);
    std::span<std::uint8_t> mapPage(page(map >> 8), PageSize);
    const std::size_t mapRow = map & 0xFF;
    const std::size_t mapStart = readU16(mapPage, DataSlots + 2 * mapRow) & SlotPositionMask;
    // Sets bit target % 8 of byte target / 8 in the bitmap that begins 5 bytes into the map row.
    // For example, target 40 sets bit 0 at mapStart + 10.
    mapPage[mapStart + 5 + target / 8] |= static_cast<std::uint8_t>(1u << (target % 8));
}

void Bender::deleteRow(int table, std::uint32_t pageNumber, int row)
{
    std::span<std::uint8_t> home(page(pageNumber), PageSize);
    const std::size_t slotAt = DataSlots + 2 * static_cast<std::size_t>(row);
    // The row's bytes stay where they are; only the slot flag and the table's row count change.
    writeU16(home, slotAt, static_cast<std::uint16_t>(readU16(home, slotAt) | SlotDeleted));
    std::span<std::uint8_t> definition(page(definitionPage(table)), PageSize);
    writeU32(definition, TdefRowCount, readU32(definition, TdefRowCount) - 1);
}

void Bender::rewriteHeader(std::size_t offset, const std::vector<std::uint8_t>& plain)
{
    std::span<std::uint8_t> masked(m_image.data() + HeaderMaskStart, HeaderMaskLength);
    // The masked header range is RC4 over a fixed key. Applying it once unmasks the range, and
    // applying it again masks it, so the plain bytes are written between the two calls.
    rc4Apply(HeaderMaskKey, masked);
    std::copy(plain.begin(), plain.end(), m_image.begin() + static_cast<std::ptrdiff_t>(offset));
    rc4Apply(HeaderMaskKey, masked);
}

void Bender::encrypt(std::uint32_t key)
{
    // The key is stored in the header low byte first before the pages are transformed.
    rewriteHeader(HeaderDatabaseKey, {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                      static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)});
    for (std::uint32_t n = 1; n < pageCount(); ++n) {
        std::array<std::uint8_t, 4> pageKey{};
        writeU32(pageKey, 0, key ^ n);
        // Each page from 1 on gets its own RC4 key, key ^ n. For example, key 0x5EED1234 on page 3
        // uses 0x5EED1237. Page 0 changes only in its key field.
        rc4Apply(pageKey, std::span<std::uint8_t>(page(n), PageSize));
    }
}

void Bender::setPassword(const std::string& password)
{
    rewriteHeader(HeaderPassword, std::vector<std::uint8_t>(password.begin(), password.end()));
}

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    std::random_device seed;
    // The process id, a per-process counter and a random value together keep folders apart across
    // parallel tests and processes.
    m_path = std::filesystem::temp_directory_path() /
             ("vantrel-jet-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(seed()));
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    // The error_code overloads keep the destructor from throwing when cleanup fails.
    std::error_code ec;
    // Folders made read-only by a test must become writable again to be removed.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector. The mutation test relies on this to
    // detect missing corpus files.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Truncates any earlier content, so the file holds exactly the given bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vantrel::jet::fixtures
