/*
 * Runs the value editor for the parameter named by the model's ModifyTag, starting from
 * ModifyValue. The constructor picks a layout from the record's display type: a list of link
 * targets, two to four labelled options, or numeric entry. Each user action (picking a list item,
 * picking an option, or typing) rewrites a single candidate text. ok() then checks that text as a
 * number, converts it to a raw value, and either accepts it or says where focus should stay. Link
 * parameters are judged only by the link-conflict check; all others by their Min and Max.
 */
#include "model/ValueEditorPresenter.h"

#include "model/StringTables.h"
#include "model/ValueText.h"

namespace vantrel {
namespace {

struct LayoutChoice {
    EditorLayout layout;
    QString caption;
};

// Display types not listed here, such as number, percent and the unit types, fall to numeric
// entry; some types share a caption.
LayoutChoice layoutFor(int displayType)
{
    switch (displayType) {
    case DisplayTypeParameterNumber: return {EditorLayout::List, QStringLiteral("Select Parameter")};
    case DisplayTypePolarity: return {EditorLayout::TwoOptions, QStringLiteral("Select Polarity")};
    case DisplayTypeAnalogType: return {EditorLayout::TwoOptions, QStringLiteral("Select Analog Type")};
    case DisplayTypeBoolean:
    case DisplayTypeOpenClosed: return {EditorLayout::TwoOptions, QStringLiteral("Select Value")};
    case DisplayTypeFreqDigital:
    case DisplayTypeWireMode:
    case DisplayTypeAutoOn: return {EditorLayout::TwoOptions, QStringLiteral("Select Mode")};
    case DisplayTypeSign: return {EditorLayout::TwoOptions, QStringLiteral("Select Sign")};
    case DisplayTypeTachType: return {EditorLayout::TwoOptions, QStringLiteral("Select Type")};
    case DisplayTypeFeedback: return {EditorLayout::ThreeOptions, QStringLiteral("Select Feedback")};
    case DisplayTypeStopMode: return {EditorLayout::ThreeOptions, QStringLiteral("Select Mode")};
    case DisplayTypeEncoderLines: return {EditorLayout::FourOptions, QStringLiteral("Select Value")};
    default: return {EditorLayout::Numeric, QStringLiteral("Enter New Value")};
    }
}

// List and Numeric have no fixed option buttons, so they count 0.
int shownOptionCount(EditorLayout layout)
{
    switch (layout) {
    case EditorLayout::TwoOptions: return 2;
    case EditorLayout::ThreeOptions: return 3;
    case EditorLayout::FourOptions: return 4;
    case EditorLayout::List:
    case EditorLayout::Numeric: break;
    }
    return 0;
}

// The first non-regenerative model code: "Quick" stop needs a regenerative drive.
constexpr std::int32_t kFirstNonRegenerativeModel = 17;
// Index of "Quick" in the stop-mode row; it is disabled when the drive model's current value is at
// or past the first non-regenerative code.
constexpr int kQuickStopOption = 1;

}  // namespace

ValueEditorPresenter::ValueEditorPresenter(ParameterModel& model)
    : model_(model), tag_(model.state().ModifyTag), startValue_(model.state().ModifyValue)
{
    const std::uint32_t attributes = model_.record(tag_).Attributes;
    const int type = displayTypeOf(attributes);
    const LayoutChoice choice = layoutFor(type);
    layout_ = choice.layout;
    caption_ = choice.caption;

    switch (layout_) {
    case EditorLayout::List:
        choices_ = model_.FillLinkCombo(tag_);
        // When FillLinkCombo finds the item naming the current value, choosing it also seeds the
        // candidate with that item's number.
        if (choices_.selected)
            chooseListItem(*choices_.selected);
        break;
    case EditorLayout::Numeric:
        unitText_ = GetUnitText(attributes);
        maxText_ = FormatScaledValue(model_.record(tag_).Max, attributes);
        minText_ = FormatScaledValue(model_.record(tag_).Min, attributes);
        // The limits and the start value are shown scaled, and the candidate starts as the scaled
        // start text, so pressing OK without changes sends it back through the same conversion.
        newValueText_ = FormatScaledValue(startValue_, attributes);
        candidate_ = newValueText_;
        break;
    case EditorLayout::TwoOptions:
    case EditorLayout::ThreeOptions:
    case EditorLayout::FourOptions: {
        const int shown = shownOptionCount(layout_);
        // Every option slot gets its enumeration text, but only the first few are shown; the
        // three-option layout shows options 0 to 2 and hides 3.
        for (int i = 0; i < EditorOptionCount; ++i) {
            EditorOption& option = options_[static_cast<std::size_t>(i)];
            option.caption = EnumText(type, i);
            option.shown = i < shown;
        }
        if (type == DisplayTypeStopMode &&
            model_.record(TagDriveModel).Value >= kFirstNonRegenerativeModel)
            options_[kQuickStopOption].enabled = false;
        // A value with an option selects it even when that option is hidden or disabled.
        if (startValue_ >= 0 && startValue_ < EditorOptionCount)
            chooseOption(startValue_);
        break;
    }
    }
}

void ValueEditorPresenter::chooseListItem(int index)
{
    if (index < 0 || index >= choices_.items.size())
        return;
    choices_.selected = index;
    const QString& item = choices_.items[index];
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    // The candidate is the text before the first blank, which is the number in "23 Name"; an item
    // without a blank is taken whole.
    candidate_ = blank < 0 ? item : item.left(blank);
}

void ValueEditorPresenter::chooseOption(int index)
{
    if (index < 0 || index >= EditorOptionCount)
        return;
    selectedOption_ = index;
    // The index is written as decimal text, so ok() converts it just like typed input.
    candidate_ = QString::number(index);
}

void ValueEditorPresenter::newValueTextChanged(const QString& text)
{
    newValueText_ = text;
    // Typing replaces any earlier list or option choice as the candidate.
    candidate_ = text;
}

OkVerdict ValueEditorPresenter::ok()
{
    // Nothing chosen leaves the candidate empty, which is not a number either.
    if (!IsNumericText(candidate_)) {
        model_.seam().messages->message(kAppTitle, QStringLiteral("Must be a numeric value. Please Re-enter."),
                                        MessageIcon::Exclamation, MessageButtons::Ok);
        // Only numeric entry asks for focus on the value field; the other layouts leave focus
        // where it is.
        return OkVerdict::stay(layout_ == EditorLayout::Numeric ? EditorFocus::NewValue : EditorFocus::Unchanged);
    }
    const ParamRecord& r = model_.record(tag_);
    // A number too large for 32 bits has no raw value: there is nothing to check it against,
    // so it is refused as out of range, link parameters included.
    const std::optional<std::int32_t> raw = EntryTextToRaw(candidate_, r.Attributes);
    if (!raw)
        return rejectRange();
    if (model_.HasAttribute(AttrLink, tag_)) {
        // A link's choice is not compared with its limits; only the conflict counts.
        if (!model_.ConfirmLinkDestination(tag_, *raw))
            return OkVerdict::stay(layout_ == EditorLayout::List ? EditorFocus::List : EditorFocus::Unchanged);
        return OkVerdict::accept(*raw);
    }
    // Both limits are inclusive raw values: with Min 0 and Max 100, 100 is accepted and 101 is
    // refused.
    if (*raw < r.Min || *raw > r.Max)
        return rejectRange();
    return OkVerdict::accept(*raw);
}

OkVerdict ValueEditorPresenter::rejectRange()
{
    const ParamRecord& r = model_.record(tag_);
    // The limits in this message use FormatParameterValue, while the numeric fields were filled
    // with FormatScaledValue.
    model_.seam().messages->message(kAppTitle,
                                    QStringLiteral("Please enter a value between ") +
                                        FormatParameterValue(r.Min, r.Attributes) + QStringLiteral(" and ") +
                                        FormatParameterValue(r.Max, r.Attributes),
                                    MessageIcon::None, MessageButtons::Ok);
    return OkVerdict::stay(layout_ == EditorLayout::Numeric ? EditorFocus::NewValue : EditorFocus::Unchanged);
}

}  // namespace vantrel
