/*
 * Backs the setup dialog for one virtual channel. Choosing a channel rebuilds the list of writable
 * parameters. When the channel's stored destination is in that list, it is selected and the two
 * value editors are filled from the channel's Bias/Open and Gain/Closed values, clamped to that
 * parameter's range. The editors are text boxes, or lists of names for enumerated parameters.
 * Apply checks for a destination and for a conflict, validates or takes the values, stores them in
 * the channel, and then updates the panel's scroll range, position and caption.
 */
#include "emulation/VirtualOperatorSetupLogic.h"

#include "emulation/VirtualOperatorLogic.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <algorithm>
#include <cstdlib>

namespace vantrel {

DestinationList destinationList(const ParameterModel& model)
{
    DestinationList list;
    // Tags run from 0 to ParamsUB and read-only ones are skipped; items and tags grow together, so
    // a row index maps straight to its tag.
    for (int t = 0; t <= model.state().ParamsUB; ++t) {
        const ParamRecord& r = model.record(t);
        if (r.Attributes & AttrReadOnly)
            continue;
        list.items.push_back(QString::number(t) + QLatin1Char(' ') + r.Name);
        list.tags.push_back(t);
    }
    return list;
}

std::int32_t ClampToParamRange(const ParameterModel& model, std::int32_t value, int tag)
{
    const ParamRecord& r = model.record(tag);
    // Max is tested before Min, so a value above Max returns Max whatever Min holds.
    if (value > r.Max)
        return r.Max;
    if (value < r.Min)
        return r.Min;
    return value;
}

std::optional<int> FindDestinationConflict(const ParameterModel& model, int channel, int tag)
{
    // Tag 0 means no destination and never conflicts.
    if (tag == 0)
        return std::nullopt;
    // Returns the lowest other channel with the same destination; the edited channel is skipped,
    // so re-applying its own destination passes.
    for (int k = 0; k < VirtualSettingCount; ++k)
        if (k != channel && model.state().VirtualSettings[static_cast<std::size_t>(k)].Destination == tag)
            return k;
    return std::nullopt;
}

std::int32_t signalLargeChange(std::int32_t biasOpen, std::int32_t gainClosed)
{
    // Magnitudes in 64 bits: the magnitude of the lowest 32-bit value does not fit in 32.
    const std::int64_t larger = std::max(std::llabs(biasOpen), std::llabs(gainClosed));
    // Bias 0 and Gain 10000 give 1000; Bias 0 and Gain 0 give 0, which the floor below raises to
    // 1.
    const double change = roundHalfToEven(static_cast<double>(larger) / 10.0);
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(change));
}

VirtualOperatorSetupLogic::VirtualOperatorSetupLogic(ParameterModel& model, VirtualOperatorLogic& panel)
    : model_(model), panel_(panel)
{
}

void VirtualOperatorSetupLogic::load(int channel)
{
    selectChannel(std::clamp(channel, 0, VirtualSettingCount - 1));
    // Apply starts disabled even when the stored destination was selected, because that selection
    // is not an edit.
    applyEnabled_ = false;
}

void VirtualOperatorSetupLogic::selectChannel(int k)
{
    channel_ = k;
    // These labels also name the boxes in the validation messages at Apply.
    if (k < VirtualOperatorLogic::kSignals)
        labels_ = {QStringLiteral("Bias"), QStringLiteral("Gain")};
    else
        labels_ = {QStringLiteral("Open Value"), QStringLiteral("Closed Value")};
    // Every refill starts with no destination chosen: only the stored destination's line, when
    // there is one, chooses one again.
    destinations_ = destinationList(model_);
    row_.reset();
    const int current = model_.state().VirtualSettings[static_cast<std::size_t>(k)].Destination;
    // A stored destination that is not in the list, such as a read-only tag, leaves no row chosen,
    // and the editors keep their previous mode and contents.
    const auto it = std::find(destinations_.tags.begin(), destinations_.tags.end(), current);
    if (it != destinations_.tags.end())
        selectDestination(static_cast<int>(it - destinations_.tags.begin()));
}

std::optional<int> VirtualOperatorSetupLogic::chosenDestination() const
{
    if (!row_)
        return std::nullopt;
    return destinations_.tags[static_cast<std::size_t>(*row_)];
}

void VirtualOperatorSetupLogic::selectDestination(int row)
{
    // A row outside the list is ignored and the previous choice stays.
    if (row < 0 || row >= static_cast<int>(destinations_.tags.size()))
        return;
    row_ = row;
    const int d = destinations_.tags[static_cast<std::size_t>(row)];
    const ParamRecord& r = model_.record(d);
    const VirtualSetting& channel = model_.state().VirtualSettings[static_cast<std::size_t>(channel_)];
    // Both stored values are clamped to the new destination's Min to Max for display only; the
    // channel is unchanged until Apply.
    const std::array<std::int32_t, 2> values = {ClampToParamRange(model_, channel.BiasOpen, d),
                                                ClampToParamRange(model_, channel.GainClosed, d)};
    units_ = GetUnitText(r.Attributes);
    const int type = displayTypeOf(r.Attributes);
    if (IsEnumeratedDisplayType(type)) {
        mode_ = Mode::List;
        listItems_.clear();
        // Only names that are not empty become items, so a list index counts non-empty names
        // rather than enumerated values.
        for (int v = 0; v < EnumValueCount; ++v)
            if (const QString name = EnumText(type, v); !name.isEmpty())
                listItems_.push_back(name);
        // A limited value beyond the names shows the last name; Apply stores the index shown.
        const int last = std::max(0, static_cast<int>(listItems_.size()) - 1);
        for (std::size_t b = 0; b < 2; ++b)
            listIndexes_[b] = std::clamp<std::int32_t>(values[b], 0, last);
    } else {
        mode_ = Mode::Text;
        for (std::size_t b = 0; b < 2; ++b)
            texts_[b] = FormatScaledValue(values[b], r.Attributes);
    }
    // Choosing a row enables Apply; load turns it off again after the initial selection.
    applyEnabled_ = true;
}

void VirtualOperatorSetupLogic::setText(int box, const QString& text)
{
    texts_[static_cast<std::size_t>(box)] = text;
    applyEnabled_ = true;
}

void VirtualOperatorSetupLogic::leaveBox(int box)
{
    const auto d = chosenDestination();
    QString& text = texts_[static_cast<std::size_t>(box)];
    // Only numeric text is reformatted; with no destination chosen, record 0's attributes are
    // used.
    if (IsNumericText(text))
        text = FormatEntryText(text, model_.record(d.value_or(0)).Attributes);
}

void VirtualOperatorSetupLogic::setListIndex(int box, int index)
{
    listIndexes_[static_cast<std::size_t>(box)] = index;
    applyEnabled_ = true;
}

VirtualOperatorSetupLogic::ApplyResult VirtualOperatorSetupLogic::ApplyChanges()
{
    // The message seam is dereferenced without a check, so the model must have one attached before
    // Apply runs.
    MessagePrompt& messages = *model_.seam().messages;
    const auto d = chosenDestination();
    if (!d) {
        messages.message(kAppTitle, kNoDestinationMessage, MessageIcon::Exclamation, MessageButtons::Ok);
        return {false, Focus::Destination};
    }
    // On a conflict the channel is left unchanged and no box takes the focus.
    if (FindDestinationConflict(model_, channel_, *d)) {
        messages.message(kAppTitle, QStringLiteral("Conflict"), MessageIcon::None, MessageButtons::Ok);
        return {false, Focus::None};
    }

    std::int32_t biasOpen = 0;
    std::int32_t gainClosed = 0;
    if (mode_ == Mode::Text) {
        // Box 0 is checked before box 1; the first failing box takes the focus and nothing is
        // stored.
        for (int b = 0; b < 2; ++b)
            if (!model_.ValidateParameterEntry(texts_[static_cast<std::size_t>(b)], labels_[static_cast<std::size_t>(b)], *d))
                return {false, b == 0 ? Focus::Box0 : Focus::Box1};
        const std::uint32_t attributes = model_.record(*d).Attributes;
        // Both passed the limits check, so both convert.
        biasOpen = EntryTextToRaw(texts_[0], attributes).value_or(0);
        gainClosed = EntryTextToRaw(texts_[1], attributes).value_or(0);
    } else {
        biasOpen = listIndexes_[0];
        gainClosed = listIndexes_[1];
    }

    VirtualSetting& channel = model_.state().VirtualSettings[static_cast<std::size_t>(channel_)];
    // The tag is narrowed to the 16-bit Destination field.
    channel.Destination = static_cast<std::int16_t>(*d);
    channel.BiasOpen = biasOpen;
    channel.GainClosed = gainClosed;
    if (channel_ < VirtualOperatorLogic::kSignals) {
        // Gain becomes the scroll's top and Bias its bottom: Bias 0 and Gain 10000 put 10000 at
        // the top, 0 at the bottom and a large change of 1000. The change handler then writes the
        // clamped position to the new destination.
        panel_.setSignalRange(channel_, gainClosed, biasOpen, signalLargeChange(biasOpen, gainClosed));
        panel_.VScrollSignal_Change(channel_);
    }
    // Captions are rebuilt for digital channels too, whose clicks later write the new BiasOpen or
    // GainClosed.
    panel_.AssignCaption(channel_);
    return {true, Focus::None};
}

}  // namespace vantrel
