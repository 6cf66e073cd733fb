// A file saved by the program, read by two independent readers of the format: the mdbtools
// programs and the mdb-reader package. A missing tool fails the test; it never skips.
#include "FileFixture.h"

#include "interop/MiniJson.h"
#include "support/presets_fixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#ifndef VANTREL_INTEROP_DIR
#error "VANTREL_INTEROP_DIR must name the folder of read-tables.mjs"
#endif

namespace vantrel {
namespace {

using vantrel::jet::interop::Json;

// status stays -1 when the tool does not finish in time or ends abnormally. out holds what it
// wrote to standard output.
struct ToolRun {
    int status = -1;
    QString out;
};

ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables are removed from the tool's environment, so settings on the machine running
    // the test cannot change the text that the tools print.
    for (const char* name : {"MDB_JET3_CHARSET", "MDBICONV", "MDBOPTS"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A run that takes longer than 60 seconds returns the default ToolRun: status -1 and no
    // output.
    if (!process.waitForFinished(60'000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

QString cellText(const jet::Value& value)
{
    // An expected cell is written the way mdb-export prints it under -Q: numbers through
    // QString::number, and text without quotes.
    return value.isNumber() ? QString::number(value.number()) : QString::fromStdString(value.text());
}

TEST(ParameterFileInterop, SavedFileReadsTheSameInMdbToolsAndMdbReader)
{
    // ASSERT stops the test when a tool is not on the path, so a missing reader shows as a failure
    // instead of a skip.
    for (const char* tool : {"mdb-ver", "mdb-tables", "mdb-export", "node"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is missing: install mdbtools and nodejs";
    const QString script = QStringLiteral(VANTREL_INTEROP_DIR "/read-tables.mjs");
    ASSERT_TRUE(QFile::exists(QStringLiteral(VANTREL_INTEROP_DIR "/node_modules/mdb-reader/package.json")))
        << "mdb-reader is missing: run npm ci in " << VANTREL_INTEROP_DIR;

    test::FileFixture f;
    f.start(test::shippedPresets());
    // A non-ASCII name, an empty name and the full int32 range test the text encoding and the
    // number limits in both readers.
    f.at(5).Name = QString::fromUtf8("Überlast µA ±5 °C");
    f.at(6).Name.clear();
    f.at(7).Min = std::numeric_limits<std::int32_t>::min();
    f.at(7).Max = std::numeric_limits<std::int32_t>::max();
    // The notes carry a non-ASCII dash and a CRLF line break, which the JSON comparison below must
    // return unchanged.
    f.state.Notes = QString::fromUtf8("Pump 3 – commissioned\r\nsee log");
    f.state.VirtualSettings = test::sampleChannels();
    f.state.FileName = f.path("interop.Qel");
    f.commands.mnuFileSave_Click(0);
    // An empty message list is the only sign that the save went through with nothing to report.
    ASSERT_TRUE(f.fakes.messages.shown().empty());
    const QString path = f.state.FileName;
    // The expected tables come from the model state after the save, which is the content that both
    // readers must reproduce.
    const test::FixtureFile expected = test::FixtureFile::of(f.state.Params, f.state.Notes, f.state.VirtualSettings);

    EXPECT_EQ(run("mdb-ver", {path}).out, "JET3\n");
    // The -1 option prints one table name per line. The expected order is Settings, Properties,
    // VirtualSettings.
    EXPECT_EQ(run("mdb-tables", {"-1", path}).out, "Settings\nProperties\nVirtualSettings\n");

    // Numbers and names through mdb-export; the notes' line break is checked by mdb-reader below.
    for (const test::FixtureTable& table : expected.tables) {
        // The output is split at '\n', so a line break inside a cell would break one row into two.
        if (table.name == PropertiesTableName)
            continue;
        SCOPED_TRACE(table.name);
        const ToolRun exported = run("mdb-export", {"-H", "-Q", "-d", "\t", path, QString::fromStdString(table.name)});
        ASSERT_EQ(exported.status, 0);
        // SkipEmptyParts drops the empty piece after the last newline, so the row count matches
        // the table.
        const QStringList rows = exported.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(table.rows.size()));
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            QStringList cells;
            for (const jet::Value& value : table.rows[r])
                cells.push_back(cellText(value));
            // Comparing whole joined lines also checks the number and order of the columns in each
            // row, not just the values.
            ASSERT_EQ(rows[static_cast<qsizetype>(r)].toStdString(), cells.join('\t').toStdString()) << "row " << r;
        }
    }

    // The script prints JSON holding a "tables" array. Each entry has a "name" and "rows" made of
    // arrays of cells, in the same order as expected.tables.
    const ToolRun read = run("node", {script, path});
    ASSERT_EQ(read.status, 0);
    const auto json = jet::interop::JsonParser::parse(read.out.toStdString());
    ASSERT_TRUE(json);
    const Json& tables = (*json)["tables"];
    ASSERT_EQ(tables.items.size(), expected.tables.size());
    for (std::size_t t = 0; t < expected.tables.size(); ++t) {
        const test::FixtureTable& want = expected.tables[t];
        const Json& table = tables.items[t];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(table["name"].text, want.name);
        const auto& rows = table["rows"].items;
        ASSERT_EQ(rows.size(), want.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < want.rows[r].size(); ++c) {
                const jet::Value& value = want.rows[r][c];
                // at() throws if the script returned fewer cells than expected, and gtest reports
                // that as a failure of this test.
                const Json& cell = rows[r].items.at(c);
                // A number must come back as a JSON integer of the same value; a float or a text
                // with the same digits does not match.
                if (value.isNumber())
                    ASSERT_TRUE(cell.kind == Json::Kind::Integer && cell.integer == value.number()) << "row " << r << ", column " << c;
                else
                    ASSERT_EQ(cell.text, value.text()) << "row " << r << ", column " << c;
            }
        }
    }
}

}  // namespace
}  // namespace vantrel
