// The logic of the value editor, free of widgets: which layout and controls the dialog shows
// for the parameter in ModifyTag, the candidate text the controls feed, and the OK checks.
// The dialog only mirrors this state and forwards its events; tests drive it directly.
#pragma once

#include "model/ParameterModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vantrel {

enum class EditorLayout { List, TwoOptions, ThreeOptions, FourOptions, Numeric };

inline constexpr int EditorOptionCount = 4;

struct EditorOption {
    QString caption;
    bool shown = false;
    bool enabled = true;
};

// Where the dialog puts the focus after an OK that it refused.
enum class EditorFocus {
    Unchanged,  // nothing to point at (the option layouts)
    NewValue,   // the New Value box, its whole text selected
    List,       // the parameter list
};

struct OkVerdict {
    bool accepted = false;
    std::int32_t value = 0;  // the raw value to hand back, when accepted
    EditorFocus focus = EditorFocus::Unchanged;

    static OkVerdict accept(std::int32_t raw) { return {true, raw, EditorFocus::Unchanged}; }
    static OkVerdict stay(EditorFocus where) { return {false, 0, where}; }
};

class ValueEditorPresenter {
public:
    // Takes the tag from ModifyTag and the value to start from from ModifyValue.
    explicit ValueEditorPresenter(ParameterModel& model);

    EditorLayout layout() const { return layout_; }
    QString caption() const { return caption_; }
    std::int16_t tag() const { return tag_; }

    // Option layouts.
    const std::array<EditorOption, EditorOptionCount>& options() const { return options_; }
    std::optional<int> selectedOption() const { return selectedOption_; }

    // List layout.
    const LinkChoices& linkChoices() const { return choices_; }

    // Numeric layout: the three boxes and the unit shown beside each.
    QString maxText() const { return maxText_; }
    QString minText() const { return minText_; }
    QString newValueText() const { return newValueText_; }
    QString unitText() const { return unitText_; }

    // The text OK will check. Every way of choosing feeds it, from the user or from code.
    QString candidate() const { return candidate_; }
    void chooseListItem(int index);
    void chooseOption(int index);
    void newValueTextChanged(const QString& text);

    // Runs the checks in order; messages go through the model's message seam. Never writes
    // ModifyOK or ModifyValue: whoever runs the dialog hands the verdict back.
    OkVerdict ok();

private:
    OkVerdict rejectRange();

    ParameterModel& model_;
    std::int16_t tag_;
    std::int32_t startValue_;
    EditorLayout layout_ = EditorLayout::Numeric;
    QString caption_;
    std::array<EditorOption, EditorOptionCount> options_{};
    std::optional<int> selectedOption_;
    LinkChoices choices_;
    QString maxText_;
    QString minText_;
    QString newValueText_;
    QString unitText_;
    QString candidate_;
};

}  // namespace vantrel
