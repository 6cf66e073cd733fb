// The list of drive models offered wherever the user picks one (the model dialog, the offline
// start-up, File New, the basic wizard): the non-regenerative models 17 to 26, then the
// regenerative ones 1 to 10. Code 27 shares 23's name and is never offered.
#pragma once

#include "model/ModelState.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vantrel {

class ParameterModel;

struct DriveModelItem {
    std::int32_t code = 0;
    QString text;  // "QZN020-000 (36 Amps)"
};

// The twenty items, in the order shown, rated from the state's ModelCurrentRating.
std::vector<DriveModelItem> DriveModelItems(const ModelState& state);

// The item to select for the model code now in tag 411: the one with the same model name, or
// the first item when the code names no model.
int DriveModelPreselection(const std::vector<DriveModelItem>& items, std::int32_t currentCode);

// Stores the chosen code in tag 411 directly and applies its link rule. No write is queued and
// the changed flags and the title stay as they are.
void ApplyDriveModel(ParameterModel& model, std::int32_t code);

}  // namespace vantrel
