// What the parameter-file tests share: a model with the scripted seam and the file seam, a
// private folder standing for the program's folder, fixture databases written with the Jet
// writer table by table (so a test can drop, retype or empty any part), and a whole-state
// comparison.
#pragma once

#include "ModelFixture.h"
#include "jet/Table.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "support/FakeFileSeam.h"

#include <QTemporaryDir>

#include <ostream>

#include <optional>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel::test {

struct FixtureTable {
    std::string name;
    std::vector<jet::ColumnDef> columns;
    std::vector<std::vector<jet::Value>> rows;
};

// A parameter file as tables, in the form the program writes it.
struct FixtureFile {
    std::vector<FixtureTable> tables;

    static FixtureFile of(const std::vector<ParamRecord>& settings, std::optional<QString> notes = QStringLiteral(" "),
                          const VirtualSettingArray& channels = {});

    FixtureTable* table(std::string_view name);
    FixtureFile& dropTable(std::string_view name);
    FixtureFile& dropColumn(std::string_view table, std::string_view column);
    // Gives a column another type; numbers become their text and texts become 0.
    FixtureFile& retype(std::string_view table, std::string_view column, jet::ColumnType type, int size = 0);
    FixtureFile& setCell(std::string_view table, std::size_t row, std::string_view column, jet::Value value);
    FixtureFile& keepRows(std::string_view table, std::size_t count);

    // Writes the database; fails the test when the writer refuses it.
    void write(const QString& path) const;
};

// Settings rows that differ from the presets in every field, so a test sees which rows loaded.
std::vector<ParamRecord> changedSettings(const std::vector<ParamRecord>& presets, std::size_t rows);

VirtualSettingArray sampleChannels();

// Every part of the model state a file command may touch, compared field by field.
void expectSameState(const ModelState& expected, const ModelState& actual);

QByteArray fileBytes(const QString& path);

struct FileFixture : ModelFixture {
    FileFixture();

    QString path(const QString& name) const { return root.path() + QLatin1Char('/') + name; }
    QString programDir() const { return root.path() + QStringLiteral("/program"); }

    QTemporaryDir root;
    FakeFileSeam files{state};
    ParameterFiles commands{model, files.seam, programDir()};
};

}  // namespace vantrel::test
