// The preset database: the preset table written in the parameter file format that the program
// reads (model/ParameterFileFormat.h), so the generator and the loaders share one definition.
#pragma once

#include "jet/Result.h"
#include "model/ParamRecord.h"

#include <cstdint>
#include <vector>

namespace vantrel {

// The database image of a preset table: the records in tag order, empty notes stored as " ",
// and twelve unassigned channels (File Open reads them when a user opens Presets.fil).
jet::Result<std::vector<std::uint8_t>> buildPresetsDatabase(const std::vector<ParamRecord>& records,
                                                           double createdOleDate);

}  // namespace vantrel
