// Presets.fil read by mdbtools, a reader written by others: the same rows in the same order, and
// the column types every parameter file has.
#include "support/presets_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <charconv>
#include <optional>

namespace vantrel::test {
namespace {

// The tool's standard output; a failure to find or run it fails the calling test.
QString runTool(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        throw std::runtime_error(tool.toStdString() + " not found: install the mdbtools package");
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(tool.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One line of mdb-export's CSV: fields separated by commas, texts in double quotes with inner
// quotes doubled.
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::optional<std::int32_t> number(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (ec != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

TEST(PresetsInterop, MdbExportGivesTheShippedRowsInOrder)
{
    const QStringList lines =
        runTool(QStringLiteral("mdb-export"), {QStringLiteral(VANTREL_PRESETS_FIL), QStringLiteral("Settings")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto& presets = shippedPresets();
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(presets.size()) + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Tag,Min,Max,Attributes,Preset,Value,Name"));
    for (std::size_t tag = 0; tag < presets.size(); ++tag) {
        const QStringList f = csvFields(lines[static_cast<qsizetype>(tag) + 1]);
        const ParamRecord& p = presets[tag];
        ASSERT_EQ(f.size(), 7) << "tag " << tag;
        EXPECT_EQ(number(f[0]), static_cast<std::int32_t>(tag));
        EXPECT_EQ(number(f[1]), p.Min) << "tag " << tag;
        EXPECT_EQ(number(f[2]), p.Max) << "tag " << tag;
        EXPECT_EQ(number(f[3]), static_cast<std::int32_t>(p.Attributes)) << "tag " << tag;
        EXPECT_EQ(number(f[4]), p.Preset) << "tag " << tag;
        EXPECT_EQ(number(f[5]), p.Value) << "tag " << tag;
        EXPECT_EQ(f[6], p.Name) << "tag " << tag;
    }
}

TEST(PresetsInterop, MdbSchemaShowsTheParameterFileColumns)
{
    // The column lines of the schema, without mdb-schema's tabs and trailing commas.
    QStringList columns;
    const QString schema = runTool(QStringLiteral("mdb-schema"), {QStringLiteral(VANTREL_PRESETS_FIL)});
    for (QString line : schema.split(QLatin1Char('\n'))) {
        line = line.simplified();
        if (line.startsWith(QLatin1String("CREATE TABLE")) || line.startsWith(QLatin1Char('['))) {
            if (line.endsWith(QLatin1Char(',')))
                line.chop(1);
            columns.push_back(line.trimmed());
        }
    }
    EXPECT_EQ(columns, (QStringList{
                           QStringLiteral("CREATE TABLE [Settings]"),
                           QStringLiteral("[Tag] Integer"),
                           QStringLiteral("[Min] Long Integer"),
                           QStringLiteral("[Max] Long Integer"),
                           QStringLiteral("[Attributes] Long Integer"),
                           QStringLiteral("[Preset] Long Integer"),
                           QStringLiteral("[Value] Long Integer"),
                           QStringLiteral("[Name] Text (40)"),
                           QStringLiteral("CREATE TABLE [Properties]"),
                           QStringLiteral("[Notes] Text (255)"),
                           QStringLiteral("CREATE TABLE [VirtualSettings]"),
                           QStringLiteral("[Destination] Integer"),
                           QStringLiteral("[BiasOpen] Long Integer"),
                           QStringLiteral("[GainClosed] Long Integer"),
                           QStringLiteral("[Status] Long Integer"),
                       }));
}

}  // namespace
}  // namespace vantrel::test
