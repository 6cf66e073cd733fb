// What the colour settings dialog does, without the widgets: five swatches edited apart from
// the colour table until Apply or OK, and the Apply button's state.
#pragma once

#include "model/ModelState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

class ColorSettingsPresenter {
public:
    static constexpr int kSwatchCount = 5;  // access kinds 0 to 4; the sixth is never shown

    // Asks the user for a colour starting from the given one; nothing means Cancel.
    using Picker = std::function<std::optional<std::int32_t>(std::int32_t initial)>;

    ColorSettingsPresenter(ModelState& state, Picker picker);

    std::int32_t swatch(int kind) const { return swatches_.at(static_cast<std::size_t>(kind)); }
    bool applyEnabled() const { return applyEnabled_; }

    void chooseColor(int kind);
    void apply();
    void setDefaults();

private:
    ModelState& state_;
    Picker picker_;
    std::array<std::int32_t, kSwatchCount> swatches_{};
    bool applyEnabled_ = false;
};

}  // namespace vantrel
