// The presets every test starts from: the table the program ships (data/presets.tsv), parsed by
// the same code that generates Presets.fil, without going through the database file. Tests take
// preset facts from here (shippedPresets()[99].Max) rather than repeating numbers.
#pragma once

#include "model/ModelState.h"
#include "model/ParamRecord.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace vantrel::test {

// Path of the shipped table in the source tree.
QString shippedPresetTablePath();

// The shipped table, parsed once. A table that does not parse fails the calling test with the
// parser's "presets.tsv:LINE: reason" message.
const std::vector<ParamRecord>& shippedPresets();

// A small table in the same format (header, tab-separated rows from tag 0), for tests that need
// a shorter or different table. It need not reach the shipped table's last tag. A table that
// does not parse fails the calling test with the parser's message.
std::vector<ParamRecord> parsePresetTable(QStringView text);

// Leaves a fresh model state as reading Presets.fil at start-up does: Presets and PresetsUB
// from the table, Notes " " (how an empty note is stored), every virtual operator channel 0.
void installPresets(ModelState& state, const std::vector<ParamRecord>& table);

// The shipped table as a drive of the given model holds it: the presets with the model's rules
// applied, as the drive simulators start from.
std::vector<ParamRecord> shippedDriveImage(std::int32_t modelCode);

}  // namespace vantrel::test
