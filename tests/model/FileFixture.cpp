/*
 * Builds parameter-file databases for tests and compares model states. FixtureFile::of lays
 * settings, notes and channels out as the three tables the program writes. The editing methods
 * find a table or column by name, change it in place and return the file so calls can chain. write
 * passes every table, row by row, to jet::DatabaseBuilder and stores the image on disk. A missing
 * table or column is reported as a test failure, not an exception.
 */
#include "FileFixture.h"

#include "jet/DatabaseBuilder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vantrel::test {

// Each settings row takes its tag from its index in the vector; the properties table always gets
// one row, with a null cell when notes is nullopt.
FixtureFile FixtureFile::of(const std::vector<ParamRecord>& settings, std::optional<QString> notes,
                            const VirtualSettingArray& channels)
{
    FixtureFile file;
    FixtureTable s{SettingsTableName, settingsColumns(), {}};
    for (std::size_t tag = 0; tag < settings.size(); ++tag) {
        const ParamRecord& r = settings[tag];
        s.rows.push_back({static_cast<std::int32_t>(tag), r.Min, r.Max, static_cast<std::int32_t>(r.Attributes),
                          r.Preset, r.Value, r.Name.toStdString()});
    }
    FixtureTable p{PropertiesTableName, propertiesColumns(), {}};
    p.rows.push_back({notes ? jet::Value(notes->toStdString()) : jet::Value::null()});
    FixtureTable v{VirtualSettingsTableName, virtualSettingsColumns(), {}};
    for (const VirtualSetting& c : channels)
        v.rows.push_back({static_cast<std::int32_t>(c.Destination), c.BiasOpen, c.GainClosed, c.Status});
    file.tables = {std::move(s), std::move(p), std::move(v)};
    return file;
}

FixtureTable* FixtureFile::table(std::string_view name)
{
    for (FixtureTable& t : tables) {
        if (t.name == name)
            return &t;
    }
    // After the failure the caller gets nullptr; the editing methods below use the result
    // directly.
    ADD_FAILURE() << "no fixture table " << name;
    return nullptr;
}

FixtureFile& FixtureFile::dropTable(std::string_view name)
{
    // Every table with that name is removed; a name that matches none changes nothing and reports
    // nothing.
    std::erase_if(tables, [&](const FixtureTable& t) { return t.name == name; });
    return *this;
}

static std::size_t columnAt(const FixtureTable& t, std::string_view column)
{
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i].name == column)
            return i;
    }
    // Index 0 is returned after the failure, so the caller goes on with the first column.
    ADD_FAILURE() << "no fixture column " << column;
    return 0;
}

FixtureFile& FixtureFile::dropColumn(std::string_view tableName, std::string_view column)
{
    FixtureTable* t = table(tableName);
    const std::size_t at = columnAt(*t, column);
    // The column definition and each row's cell are erased at the same index, which keeps every
    // row aligned with the columns.
    t->columns.erase(t->columns.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& row : t->rows)
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
}

FixtureFile& FixtureFile::retype(std::string_view tableName, std::string_view column, jet::ColumnType type, int size)
{
    FixtureTable* t = table(tableName);
    const std::size_t at = columnAt(*t, column);
    t->columns[at].type = type;
    t->columns[at].size = size;
    // Only cells whose kind clashes with the new type are converted: numbers to their text for a
    // Text column, texts to 0 otherwise. Nulls and matching cells are kept.
    for (auto& row : t->rows) {
        jet::Value& cell = row[at];
        if (type == jet::ColumnType::Text && cell.isNumber())
            cell = jet::Value(std::to_string(cell.number()));
        else if (type != jet::ColumnType::Text && cell.isText())
            cell = jet::Value(std::int32_t{0});
    }
    return *this;
}

FixtureFile& FixtureFile::setCell(std::string_view tableName, std::size_t row, std::string_view column, jet::Value value)
{
    FixtureTable* t = table(tableName);
    // rows.at throws std::out_of_range for a row past the end.
    t->rows.at(row)[columnAt(*t, column)] = std::move(value);
    return *this;
}

FixtureFile& FixtureFile::keepRows(std::string_view tableName, std::size_t count)
{
    // resize drops trailing rows, or appends default-constructed values when count is larger.
    table(tableName)->rows.resize(count);
    return *this;
}

void FixtureFile::write(const QString& path) const
{
    jet::DatabaseBuilder builder;
    for (const FixtureTable& t : tables) {
        auto added = builder.addTable(t.name, t.columns);
        // ASSERT_TRUE returns from write on failure, so a refused table or row means no file is
        // written.
        ASSERT_TRUE(added.ok()) << added.error().message;
        for (const auto& row : t.rows) {
            auto appended = builder.appendRow(t.name, row);
            ASSERT_TRUE(appended.ok()) << appended.error().message;
        }
    }
    auto image = builder.build(45000.0);
    ASSERT_TRUE(image.ok()) << image.error().message;
    QFile out(path);
    // Truncate makes a shorter image replace an older file completely.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    out.write(reinterpret_cast<const char*>(image->data()), static_cast<qsizetype>(image->size()));
}

// Rows past the presets start from a default ParamRecord. Every field is moved (Min -1, Max +1,
// Preset +2, Value +3, a new name), and the flags are zeroed so that compared records agree on
// them.
std::vector<ParamRecord> changedSettings(const std::vector<ParamRecord>& presets, std::size_t rows)
{
    std::vector<ParamRecord> settings;
    for (std::size_t tag = 0; tag < rows; ++tag) {
        ParamRecord r = tag < presets.size() ? presets[tag] : ParamRecord{};
        r.Min -= 1;
        r.Max += 1;
        r.Attributes ^= 0x80000000u;  // a bit nothing reads: it must travel all the same
        r.Preset += 2;
        r.Value += 3;
        r.Name = QStringLiteral("File %1").arg(tag);
        r.ReadFlag = 0;
        r.WriteFlag = 0;
        settings.push_back(r);
    }
    return settings;
}

VirtualSettingArray sampleChannels()
{
    // Channel i gets the values 100 + i, -i, 1000 * i, and 7 for even i or -1 for odd i. For
    // example, i = 3 gives 103, -3, 3000, -1.
    VirtualSettingArray channels{};
    for (int i = 0; i < VirtualSettingCount; ++i)
        channels[static_cast<std::size_t>(i)] = VirtualSetting{static_cast<std::int16_t>(100 + i), -i, 1000 * i, i % 2 ? -1 : 7};
    return channels;
}

static void expectSameRecords(const char* table, const std::vector<ParamRecord>& expected,
                              const std::vector<ParamRecord>& actual)
{
    // Sizes are asserted first so the loop reads only indexes both vectors have; each differing
    // tag then gives one failure that prints both records in full.
    ASSERT_EQ(expected.size(), actual.size()) << table;
    for (std::size_t tag = 0; tag < expected.size(); ++tag) {
        const ParamRecord& e = expected[tag];
        const ParamRecord& a = actual[tag];
        const bool same = e.Min == a.Min && e.Max == a.Max && e.Attributes == a.Attributes && e.Preset == a.Preset &&
                          e.Value == a.Value && e.Name == a.Name && e.ReadFlag == a.ReadFlag &&
                          e.WriteFlag == a.WriteFlag;
        EXPECT_TRUE(same) << table << " tag " << tag << ": expected {" << e.Min << ", " << e.Max << ", " << e.Attributes
                          << ", " << e.Preset << ", " << e.Value << ", " << e.Name.toStdString() << ", flags "
                          << int(e.ReadFlag) << "/" << int(e.WriteFlag) << "} got {" << a.Min << ", " << a.Max << ", "
                          << a.Attributes << ", " << a.Preset << ", " << a.Value << ", " << a.Name.toStdString()
                          << ", flags " << int(a.ReadFlag) << "/" << int(a.WriteFlag) << "}";
    }
}

void expectSameState(const ModelState& expected, const ModelState& actual)
{
    expectSameRecords("Params", expected.Params, actual.Params);
    expectSameRecords("Presets", expected.Presets, actual.Presets);
    EXPECT_EQ(expected.PresetsUB, actual.PresetsUB);
    EXPECT_EQ(expected.ParamsUB, actual.ParamsUB);
    EXPECT_EQ(expected.WritesPending, actual.WritesPending);
    EXPECT_EQ(expected.FileChanged, actual.FileChanged);
    EXPECT_EQ(expected.DriveChanged, actual.DriveChanged);
    EXPECT_EQ(expected.FileName, actual.FileName);
    EXPECT_EQ(expected.Notes, actual.Notes);
    EXPECT_TRUE(expected.VirtualSettings == actual.VirtualSettings);
}

QByteArray fileBytes(const QString& path)
{
    QFile in(path);
    // An unreadable or missing file gives an empty array, the same as an empty file.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

FileFixture::FileFixture()
{
    // root is a member built before this body runs, so the program folder is created inside its
    // temporary directory.
    QDir().mkpath(programDir());
}

}  // namespace vantrel::test
