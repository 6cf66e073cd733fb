/*
 * Loads and parses the shipped preset table for tests, and fails the running test by exception
 * when the table is bad. It also builds model states and drive images from the table through the
 * program's own model code.
 */
#include "support/presets_fixture.h"

#include "model/DriveModelList.h"
#include "model/ParameterModel.h"
#include "support/FakeSeam.h"

#include "presets/PresetTable.h"

#include <QFile>

#include <optional>
#include <stdexcept>

namespace vantrel::test {

namespace {

// GoogleTest reports an exception escaping a test body as that test's failure, with its text.
[[noreturn]] void failWith(const QString& message) { throw std::runtime_error(message.toStdString()); }

struct Loaded {
    std::vector<ParamRecord> records;
    QString error;
};

// Returns the error as text instead of throwing, so the static in shippedPresets is set once even
// when the table is broken.
Loaded loadShipped()
{
    QFile file(shippedPresetTablePath());
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString())};
    const QByteArray text = file.readAll();
    PresetTableResult parsed = readPresetTable(text);
    if (!parsed.ok())
        return {{}, presetTableMessage(file.fileName(), *parsed.Error)};
    return {std::move(parsed.Records), {}};
}

}  // namespace

QString shippedPresetTablePath() { return QStringLiteral(VANTREL_PRESET_TABLE); }

const std::vector<ParamRecord>& shippedPresets()
{
    static const Loaded loaded = loadShipped();
    // Throws on every call, not only the first, so each test that uses a broken table fails.
    if (!loaded.error.isEmpty())
        failWith(loaded.error);
    return loaded.records;
}

std::vector<ParamRecord> parsePresetTable(QStringView text)
{
    PresetTableResult parsed = readPresetTable(text.toUtf8(), 0);
    if (!parsed.ok())
        failWith(presetTableMessage(QStringLiteral("inline preset table"), *parsed.Error));
    return std::move(parsed.Records);
}

void installPresets(ModelState& state, const std::vector<ParamRecord>& table)
{
    state.Presets = table;
    for (ParamRecord& r : state.Presets) {
        // The copies start with their read and write flags cleared, whatever the table held.
        r.ReadFlag = 0;
        r.WriteFlag = 0;
    }
    // This is the index of the last entry, so an empty table gives -1.
    state.PresetsUB = static_cast<std::int16_t>(static_cast<int>(table.size()) - 1);
    state.Notes = QStringLiteral(" ");
    state.VirtualSettings = {};
}

std::vector<ParamRecord> shippedDriveImage(std::int32_t modelCode)
{
    // Builds a throwaway model on fake seams. InitGlobals loads the presets into its state,
    // ApplyDriveModel applies the model's rules, and the parameters that result are the drive's
    // image.
    FakeSeam fakes;
    ModelState drive;
    ParameterModel model(drive, fakes.seam);
    InMemoryPresets presets(shippedPresets());
    model.InitGlobals(presets);
    ApplyDriveModel(model, modelCode);
    return drive.Params;
}

}  // namespace vantrel::test
