/*
 * Keeps five swatch colours apart from state_.Colors. They are filled from the table at
 * construction and changed by chooseColor and setDefaults. Only apply writes them back, and it
 * also clears the Apply flag.
 */
#include "shell/ColorSettingsPresenter.h"

namespace vantrel {
namespace {

std::int32_t entry(const std::vector<std::int32_t>& table, std::size_t index)
{
    // Reads past the end of a short table as 0: with three colours in the table, swatches 3 and 4
    // get 0.
    return index < table.size() ? table[index] : 0;
}

}  // namespace

ColorSettingsPresenter::ColorSettingsPresenter(ModelState& state, Picker picker)
    : state_(state), picker_(std::move(picker))
{
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i] = entry(state_.Colors, i);
}

void ColorSettingsPresenter::chooseColor(int kind)
{
    if (kind < 0 || kind >= kSwatchCount)
        return;
    auto& swatch = swatches_[static_cast<std::size_t>(kind)];
    if (const std::optional<std::int32_t> chosen = picker_(swatch)) {
        swatch = *chosen;
        applyEnabled_ = true;  // also when the same colour was chosen again
    }
}

void ColorSettingsPresenter::apply()
{
    // A short table grows to five entries, padded with 0; a longer one keeps its extra entries
    // untouched.
    if (state_.Colors.size() < swatches_.size())
        state_.Colors.resize(swatches_.size(), 0);
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        state_.Colors[i] = swatches_[i];
    applyEnabled_ = false;
}

void ColorSettingsPresenter::setDefaults()
{
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i] = entry(state_.DefaultColors, i);
    applyEnabled_ = true;
}

}  // namespace vantrel
