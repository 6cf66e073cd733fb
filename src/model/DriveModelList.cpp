/*
 * Builds the model list shown to the user, chooses which item starts selected, and stores a chosen
 * code in the parameter model.
 */
#include "model/DriveModelList.h"

#include "model/ParameterModel.h"
#include "model/StringTables.h"

namespace vantrel {

std::vector<DriveModelItem> DriveModelItems(const ModelState& state)
{
    std::vector<DriveModelItem> items;
    items.reserve(20);
    auto add = [&](std::int32_t code) {
        // The rating index is the code's low four bits: codes 17 and 1 both read
        // ModelCurrentRating[1]. An index past the table rates 0.
        const auto index = static_cast<std::size_t>(code & 15);
        const int rating = index < state.ModelCurrentRating.size() ? state.ModelCurrentRating[index] : 0;
        items.push_back({code, ModelName(code) + QStringLiteral(" (%1 Amps)").arg(rating)});
    };
    for (std::int32_t code = 17; code <= 26; ++code)
        add(code);
    for (std::int32_t code = 1; code <= 10; ++code)
        add(code);
    return items;
}

int DriveModelPreselection(const std::vector<DriveModelItem>& items, std::int32_t currentCode)
{
    const QString name = ModelName(currentCode);
    // A code named like code 0 counts as naming no model.
    if (name == ModelName(0))
        return 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ModelName(items[i].code) == name)
            return static_cast<int>(i);
    }
    return 0;
}

void ApplyDriveModel(ParameterModel& model, std::int32_t code)
{
    if (ParamRecord* r = model.writableRecord(TagDriveModel))
        r->Value = code;
    // The link rule runs even when the tag has no writable record.
    model.UpdateLinkedParameters(TagDriveModel);
}

}  // namespace vantrel
