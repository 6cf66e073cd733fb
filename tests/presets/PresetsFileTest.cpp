// The generated Presets.fil and its generator: the build's file holds exactly the shipped table,
// and a generator run that fails leaves nothing behind and changes nothing.
#include "support/presets_fixture.h"

#include "jet/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using jet::ColumnDef;
using jet::ColumnType;

const std::vector<ColumnDef> kSettingsColumns{
    {"Tag", ColumnType::Integer, 0},   {"Min", ColumnType::Long, 0},   {"Max", ColumnType::Long, 0},
    {"Attributes", ColumnType::Long, 0}, {"Preset", ColumnType::Long, 0}, {"Value", ColumnType::Long, 0},
    {"Name", ColumnType::Text, 40}};
const std::vector<ColumnDef> kPropertiesColumns{{"Notes", ColumnType::Text, 255}};
const std::vector<ColumnDef> kVirtualSettingsColumns{{"Destination", ColumnType::Integer, 0},
                                                     {"BiasOpen", ColumnType::Long, 0},
                                                     {"GainClosed", ColumnType::Long, 0},
                                                     {"Status", ColumnType::Long, 0}};

jet::Table readTable(const jet::Database& db, const char* name)
{
    auto table = db.readTable(name);
    if (!table)
        throw std::runtime_error(table.error().message);
    return std::move(table).value();
}

TEST(PresetsFile, BuildOutputHoldsTheShippedTable)
{
    auto db = jet::Database::openFile(VANTREL_PRESETS_FIL);
    ASSERT_TRUE(db.ok()) << db.error().message;
    EXPECT_EQ(db->tableNames(), (std::vector<std::string>{"Settings", "Properties", "VirtualSettings"}));

    const jet::Table settings = readTable(*db, "Settings");
    EXPECT_EQ(settings.columns, kSettingsColumns);
    const auto& presets = shippedPresets();
    ASSERT_EQ(settings.rows.size(), presets.size());
    for (std::size_t tag = 0; tag < presets.size(); ++tag) {
        const auto& row = settings.rows[tag];
        const ParamRecord& p = presets[tag];
        SCOPED_TRACE("tag " + std::to_string(tag));
        EXPECT_EQ(row[0], jet::Value(static_cast<std::int32_t>(tag)));
        EXPECT_EQ(row[1], jet::Value(p.Min));
        EXPECT_EQ(row[2], jet::Value(p.Max));
        EXPECT_EQ(row[3], jet::Value(static_cast<std::int32_t>(p.Attributes)));
        EXPECT_EQ(row[4], jet::Value(p.Preset));
        EXPECT_EQ(row[5], jet::Value(p.Value));
        EXPECT_EQ(row[5], row[4]);
        EXPECT_EQ(row[6], jet::Value(p.Name.toStdString()));
    }

    const jet::Table properties = readTable(*db, "Properties");
    EXPECT_EQ(properties.columns, kPropertiesColumns);
    EXPECT_EQ(properties.rows, (std::vector<std::vector<jet::Value>>{{jet::Value(" ")}}));

    const jet::Table channels = readTable(*db, "VirtualSettings");
    EXPECT_EQ(channels.columns, kVirtualSettingsColumns);
    const std::vector<jet::Value> zeros(4, jet::Value(std::int32_t{0}));
    EXPECT_EQ(channels.rows, std::vector<std::vector<jet::Value>>(12, zeros));
}

// Runs the generator; its exit code and what it printed on stderr.
struct GeneratorRun {
    int exitCode = -1;
    QString errors;
};

GeneratorRun generate(const QString& table, const QString& output)
{
    QProcess process;
    process.start(QStringLiteral(VANTREL_PRESETGEN), {table, output});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray shippedTableText()
{
    QFile file(shippedPresetTablePath());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error(file.errorString().toStdString());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Presetgen, TableErrorLeavesTheExistingFileAndNoTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("presets.tsv"));
    const QString output = dir.filePath(QStringLiteral("Presets.fil"));
    // The shipped table with a second row for tag 0 right after the first.
    QByteArray text = shippedTableText();
    const qsizetype firstRow = text.indexOf("\n0\t") + 1;
    const qsizetype lineOfSecondRow = text.left(firstRow).count('\n') + 2;
    const qsizetype firstRowEnd = text.indexOf('\n', firstRow) + 1;
    text.insert(firstRowEnd, text.mid(firstRow, firstRowEnd - firstRow));
    writeFile(table, text);
    writeFile(output, "previous database");

    const GeneratorRun run = generate(table, output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.trimmed(),
              QStringLiteral("%1:%2: tag 0 where tag 1 is expected: rows run from tag 0 upwards in order, without gaps")
                  .arg(table)
                  .arg(lineOfSecondRow));
    EXPECT_EQ(readFile(output), QByteArray("previous database"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Presets.fil"), QStringLiteral("presets.tsv")}));
}

TEST(Presetgen, WriteErrorNamesTheOutputAndRemovesItsTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("presets.tsv"));
    writeFile(table, shippedTableText());
    // A folder where the file should go: the temporary file is written, the rename fails.
    const QString output = dir.filePath(QStringLiteral("Presets.fil"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Presets.fil")));

    const GeneratorRun run = generate(table, output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(output)) << run.errors.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Presets.fil"), QStringLiteral("presets.tsv")}));
    EXPECT_TRUE(QDir(output).isEmpty());
}

TEST(Presetgen, ReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("presets.tsv"));
    const QString output = dir.filePath(QStringLiteral("Presets.fil"));
    writeFile(table, shippedTableText());
    writeFile(output, "previous database");

    const GeneratorRun run = generate(table, output);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    auto db = jet::Database::openFile(output.toStdString());
    ASSERT_TRUE(db.ok()) << db.error().message;
    EXPECT_EQ(readTable(*db, "Settings").rows.size(), shippedPresets().size());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Presets.fil"), QStringLiteral("presets.tsv")}));
}

}  // namespace
}  // namespace vantrel::test
