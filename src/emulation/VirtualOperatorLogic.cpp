/*
 * Keeps the virtual operator panel's state over the model's VirtualSettings. Load clears the link
 * parameters and pushes each signal's position to its destination. Run, stop and jog write their
 * command tags. Scroll moves and digital clicks set a channel's Status and write its destination
 * through the writer. Each change rebuilds the affected caption or value text and then calls the
 * change callback, so the panel redraws from the getters. RefreshControls checks the destinations
 * after a file load before rebuilding everything.
 */
#include "emulation/VirtualOperatorLogic.h"

#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <algorithm>

namespace vantrel {

void ModelParameterWriter::SetParameterValue(int tag, std::int32_t value, bool markChanged, bool applyLinks)
{
    // Each write runs inside a write-action scope labelled for the panel, held until the model
    // call returns.
    WriteActionScope action(model_.state(), QStringLiteral("Virtual Operator"));
    model_.SetParameterValue(tag, value, markChanged, applyLinks);
}

QString virtualChannelName(int k)
{
    // The letter is k modulo 6, so 0 and 6 both give A and 11 gives F; k below 6 names a signal, 6
    // and above a digital channel.
    const QChar letter(u'A' + k % VirtualOperatorLogic::kSignals);
    return (k < VirtualOperatorLogic::kSignals ? QStringLiteral("Signal ") : QStringLiteral("Digital ")) + letter;
}

VirtualOperatorLogic::VirtualOperatorLogic(ParameterModel& model, ParameterWriter& writer)
    : model_(model), writer_(writer)
{
    // Captions start as the plain channel names until load or RefreshControls assigns them from
    // destinations.
    for (int k = 0; k < kChannels; ++k)
        captions_[static_cast<std::size_t>(k)].text = virtualChannelName(k);
}

void VirtualOperatorLogic::notify()
{
    if (changed_)
        changed_();
}

void VirtualOperatorLogic::load()
{
    // The panel drives the inputs' destinations itself, so no input may also drive them.
    for (int tag = 0; tag <= model_.state().ParamsUB; ++tag)
        if (model_.HasAttribute(AttrLink, tag))
            writer_.SetParameterValue(tag, 0, true, false);
    writer_.SetParameterValue(kLogicSelectTag, 1, true, false);
    for (int k = 0; k < kSignals; ++k) {
        VScrollSignal_Change(k);
        AssignCaption(k + kSignals);
    }
    // All twelve captions are rebuilt after every signal has written, so a digital caption whose
    // destination a signal also writes shows the new value.
    for (int k = 0; k < kChannels; ++k)
        AssignCaption(k);
    // The running flag is read from the Run tag's current value and is false when the table has no
    // such tag; nothing is written here.
    running_ = model_.hasTag(kRunTag) && model_.record(kRunTag).Value != 0;
    notify();
}

void VirtualOperatorLogic::run()
{
    running_ = true;
    // The command tags are marked changed but run no link rules, and the flag is set before the
    // callback so the panel sees the new enabled states.
    writer_.SetParameterValue(kRunTag, 1, true, false);
    notify();
}

void VirtualOperatorLogic::stop()
{
    running_ = false;
    writer_.SetParameterValue(kRunTag, 0, true, false);
    notify();
}

void VirtualOperatorLogic::jogPressed()
{
    jogHeld_ = true;
    writer_.SetParameterValue(kJogTag, 1, true, false);
    notify();
}

void VirtualOperatorLogic::jogReleased()
{
    // A release without a held Jog writes nothing, so losing the grab after a normal release does
    // not write Jog 0 twice.
    if (!jogHeld_)
        return;
    jogHeld_ = false;
    writer_.SetParameterValue(kJogTag, 0, true, false);
    notify();
}

bool VirtualOperatorLogic::isAssigned(int k) const
{
    const std::int16_t d = model_.state().VirtualSettings[static_cast<std::size_t>(k)].Destination;
    // Destination 0 counts as unassigned even when the table has a tag 0.
    return d != 0 && model_.hasTag(d);
}

void VirtualOperatorLogic::setSignalPosition(int k, std::int32_t position)
{
    SignalScroll& s = scrolls_[static_cast<std::size_t>(k)];
    // Clamped between the smaller and the larger end, since top may exceed bottom: top 500, bottom
    // -500 and position 800 give 500.
    s.position = std::clamp(position, std::min(s.top, s.bottom), std::max(s.top, s.bottom));
    VScrollSignal_Change(k);
}

void VirtualOperatorLogic::setSignalRange(int k, std::int32_t top, std::int32_t bottom, std::int32_t largeChange)
{
    SignalScroll& s = scrolls_[static_cast<std::size_t>(k)];
    s.top = top;
    s.bottom = bottom;
    s.largeChange = largeChange;
    // Only the position is clamped; no Status or destination is written, so the caller runs
    // VScrollSignal_Change to apply it.
    s.position = std::clamp(s.position, std::min(top, bottom), std::max(top, bottom));
    notify();
}

void VirtualOperatorLogic::VScrollSignal_Change(int k)
{
    VirtualSetting& channel = model_.state().VirtualSettings[static_cast<std::size_t>(k)];
    // Status follows the position even for an unassigned channel, so a later assignment finds it
    // current.
    channel.Status = scrolls_[static_cast<std::size_t>(k)].position;
    const bool assigned = isAssigned(k);
    if (assigned)
        writer_.SetParameterValue(channel.Destination, channel.Status, true, false);
    // An unassigned channel's value text is formatted with record 0's attributes.
    const int d = assigned ? channel.Destination : 0;
    valueTexts_[static_cast<std::size_t>(k)] = FormatParameterValue(channel.Status, model_.record(d).Attributes);
    notify();
}

void VirtualOperatorLogic::digitalClicked(int k)
{
    VirtualSetting& channel = model_.state().VirtualSettings[static_cast<std::size_t>(k)];
    // -1 and 0 swap. Any other stored state (only a file written elsewhere holds one) would
    // alternate between two values that are both off; it counts as off and becomes 0, so the
    // next click switches the channel on.
    channel.Status = ~channel.Status;
    // Status 5 becomes ~5 = -6, which is not -1, so it is stored as 0.
    if (channel.Status != -1)
        channel.Status = 0;
    const bool on = channel.Status == -1;
    if (isAssigned(k)) {
        // Queued and linked like any change, but the file and the drive are not marked changed.
        writer_.SetParameterValue(channel.Destination, on ? channel.GainClosed : channel.BiasOpen, false, true);
    }
    AssignCaption(k);
}

void VirtualOperatorLogic::AssignCaption(int k)
{
    ChannelCaption& c = captions_[static_cast<std::size_t>(k)];
    const bool assigned = isAssigned(k);
    const int d = model_.state().VirtualSettings[static_cast<std::size_t>(k)].Destination;
    if (k >= kSignals) {
        if (assigned) {
            const ParamRecord& r = model_.record(d);
            // The digital caption shows the destination's name and, on a second line after '=',
            // its current value, which is why each click rebuilds it.
            c.text = r.Name + QLatin1Char('\n') + QLatin1Char('=') + FormatParameterValue(r.Value, r.Attributes);
            c.tooltip = r.Name;
        } else {
            c.text = virtualChannelName(k);
            c.tooltip = QStringLiteral("Unassigned");
        }
    } else {
        // Signal captions set no tooltip, so any earlier tooltip text is left as it was.
        c.text = assigned ? model_.record(d).Name : virtualChannelName(k);
    }
    notify();
}

bool VirtualOperatorLogic::RefreshControls()
{
    // A zero destination passes; only a nonzero destination missing from the table stops the
    // refresh, before any caption or signal is touched.
    for (int k = 0; k < kChannels; ++k) {
        const std::int16_t d = model_.state().VirtualSettings[static_cast<std::size_t>(k)].Destination;
        if (d != 0 && !model_.hasTag(d))
            return false;
    }
    for (int k = 0; k < kChannels; ++k)
        AssignCaption(k);
    for (int k = 0; k < kSignals; ++k)
        VScrollSignal_Change(k);
    return true;
}

std::optional<int> VirtualOperatorLogic::signalColumnAt(int xTwips)
{
    for (int k = 0; k < kSignals; ++k)
        if (1440 * (k + 1) >= xTwips)
            return k;
    return std::nullopt;
}

}  // namespace vantrel
