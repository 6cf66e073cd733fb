/*
 * Keeps the rules of the live parameter table in ModelState: reading and writing records by tag,
 * resetting them from the presets, the link rules that derive one record's limits from another, a
 * tag's access kind and writability, entry checks with their messages, and the window title. Reads
 * go through record, which returns a default record for tags outside Params. Writes go through
 * writableRecord, which returns null there, so callers may pass any tag number. SetParameterValue
 * carries a user's change: it queues the record for the drive when that applies, optionally runs
 * the link rules, and marks the file and drive as changed.
 */
#include "model/ParameterModel.h"

#include "model/StringTables.h"
#include "model/ValueText.h"

#include <algorithm>

namespace vantrel {
namespace {

// Returned for tags outside the table: a default-constructed record, which callers only read.
const ParamRecord kNoRecord{};

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

InMemoryPresets::InMemoryPresets(std::vector<ParamRecord> records, QString notes)
    : records_(std::move(records)), notes_(std::move(notes))
{
}

bool InMemoryPresets::LoadPresets(ParameterModel& model)
{
    ModelState& s = model.state();
    s.Presets = records_;
    // Read and write flags are cleared, so ResetToPresets never copies a pending write into the
    // live table.
    for (ParamRecord& r : s.Presets) {
        r.ReadFlag = 0;
        r.WriteFlag = WriteFlagNone;
    }
    // Tags run from 0 to size-1; an empty list gives -1.
    s.PresetsUB = static_cast<std::int16_t>(static_cast<int>(s.Presets.size()) - 1);
    s.Notes = notes_;
    model.ClearVirtualSettings();
    s.FileName = QStringLiteral("unnamed");
    model.UpdateTitle();
    return true;
}

ParameterModel::ParameterModel(ModelState& state, UiSeam& seam) : state_(state), seam_(seam) {}

// The bound is the size of Params, not ParamsUB, so tags above ParamsUB can still be read and
// written.
bool ParameterModel::hasTag(int tag) const
{
    return tag >= 0 && tag < static_cast<int>(state_.Params.size());
}

const ParamRecord& ParameterModel::record(int tag) const
{
    return hasTag(tag) ? state_.Params[static_cast<std::size_t>(tag)] : kNoRecord;
}

ParamRecord* ParameterModel::writableRecord(int tag)
{
    return hasTag(tag) ? &state_.Params[static_cast<std::size_t>(tag)] : nullptr;
}

// Checked against Presets, which can be shorter than Params.
const ParamRecord& ParameterModel::presetRecord(int tag) const
{
    if (tag < 0 || tag >= static_cast<int>(state_.Presets.size()))
        return kNoRecord;
    return state_.Presets[static_cast<std::size_t>(tag)];
}

// ---------------------------------------------------------------------------------------------
// Start-up data

bool ParameterModel::InitGlobals(PresetSource& presets)
{
    state_.DefaultColors = {0x000000, 0x00FF00, 0x0000FF, 0x7F7F7F, 0xFF0000, 0x7F7F7F};
    // Colors starts as one zero for each of the six default colors.
    state_.Colors.assign(state_.DefaultColors.size(), 0);
    // Indexed by the low four bits of the drive model code in applyModelRule: eleven entries,
    // indices 0 to 10.
    state_.ModelCurrentRating = {0, 36, 71, 107, 140, 174, 206, 256, 340, 425, 510};
    // The string tables are constants (StringTables.h): nothing to fill at run time.
    if (!presets.LoadPresets(*this))
        return false;
    // The live table is built only after the presets load; a failed load returns false before this
    // point.
    ResetToPresets();
    // The drive state is always polled while online; nothing in the program lowers this count
    // (vantrel-cli record does, which shows no state).
    if (ParamRecord* state = writableRecord(TagDriveState))
        state->ReadFlag = 1;
    return true;
}

void ParameterModel::ResetToPresets()
{
    // Params is resized to exactly PresetsUB+1 records. Rows beyond the presets are dropped, and
    // added rows start as defaults before being copied.
    state_.ParamsUB = state_.PresetsUB;
    const int count = state_.PresetsUB + 1;
    state_.Params.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int tag = 0; tag < count; ++tag) {
        ParamRecord& live = state_.Params[static_cast<std::size_t>(tag)];
        const ParamRecord& preset = presetRecord(tag);
        live.Min = preset.Min;
        live.Max = preset.Max;
        live.Attributes = preset.Attributes;
        live.Name = preset.Name;
        live.Preset = preset.Preset;
        live.Value = preset.Value;
        live.WriteFlag = preset.WriteFlag;  // always 0: every queued write is dropped
    }
    // The link rules run in a second pass, after every record has been reset, so no rule reads a
    // record that still holds old values.
    for (int tag = 0; tag < count; ++tag)
        UpdateLinkedParameters(tag);
}

void ParameterModel::ClearVirtualSettings() { state_.VirtualSettings.fill(VirtualSetting{}); }

void ParameterModel::raiseReadFlag(int tag, int by)
{
    // A saturating counter: raising 250 by 10 gives 255, and lowering 3 by 5 gives 0. Tags outside
    // the table are ignored.
    if (ParamRecord* r = writableRecord(tag))
        r->ReadFlag = static_cast<std::uint8_t>(std::clamp(r->ReadFlag + by, 0, 255));
}

void ParameterModel::lowerReadFlag(int tag, int by)
{
    if (ParamRecord* r = writableRecord(tag))
        r->ReadFlag = static_cast<std::uint8_t>(std::clamp(r->ReadFlag - by, 0, 255));
}

// ---------------------------------------------------------------------------------------------
// Access kinds and value changes

AccessKind ParameterModel::GetAccessKind(int tag) const
{
    // Read-only outranks everything else. A non-ICR tag is a linked destination when a Link record
    // names it. An ICR tag is read-write only while the drive is stopped.
    const std::uint32_t attributes = record(tag).Attributes;
    if (attributes & AttrReadOnly)
        return AccessKindReadOnly;
    if (!(attributes & AttrIcr))
        return FindLinkSource(tag) != 0 ? AccessKindLinkedDestination : AccessKindReadWrite;
    return IsDriveStopped() ? AccessKindIcrReadWrite : AccessKindIcrReadOnly;
}

QString ParameterModel::GetAccessText(int tag, int kind) const
{
    QString text = AccessKindName(kind);
    if (kind == AccessKindLinkedDestination) {
        // The text is the kind's name followed by " from (12) " and the source's name, for a
        // source at tag 12.
        const int source = FindLinkSource(tag);
        text += QStringLiteral(" from (") + QString::number(source) + QStringLiteral(") ") +
                record(source).Name;
    }
    return text;
}

bool ParameterModel::IsParameterWritable(int tag) const
{
    // With no table loaded, every tag counts as writable.
    if (state_.ParamsUB < 0)
        return true;
    const std::uint32_t attributes = record(tag).Attributes;
    if (attributes & AttrReadOnly)
        return false;
    if ((attributes & AttrIcr) && !IsDriveStopped())
        return false;
    // A tag named by any Link record is not writable. This search starts at tag 0, unlike
    // FindLinkSource.
    for (int i = 0; i <= state_.ParamsUB; ++i) {
        const ParamRecord& r = record(i);
        if ((r.Attributes & AttrLink) && r.Value == tag)
            return false;
    }
    return true;
}

bool ParameterModel::IsDriveStopped() const
{
    const std::int32_t driveState = record(TagDriveState).Value;
    // Drive state values 0 and 8 both count as stopped.
    return driveState == 0 || driveState == 8;
}

void ParameterModel::SetParameterValue(int tag, std::int32_t value, bool markChanged, bool applyLinks)
{
    ParamRecord* r = writableRecord(tag);
    if (!r)
        return;
    // WriteFlagBeingSet holds while the value changes. A drive command tag changed offline is only
    // stored; any other change is queued, stamped with its origin and flagged as pending.
    r->WriteFlag = WriteFlagBeingSet;
    r->Value = value;
    if (IsDriveCommandTag(tag) && !isOnline()) {
        r->WriteFlag = WriteFlagNone;
    } else {
        r->WriteFlag = WriteFlagQueued;
        state_.Origins.stamp(tag);
        state_.WritesPending = true;
    }
    if (applyLinks)
        UpdateLinkedParameters(tag);
    // The save and load command tags never mark the file or drive as changed. The title is updated
    // in every case.
    if (markChanged && tag != TagSaveParameters && tag != TagLoadParameters) {
        state_.FileChanged = true;
        state_.DriveChanged = true;
    }
    UpdateTitle();
}

void ParameterModel::EditParameter(int kind, int tag)
{
    // Only kinds from 0 up to, but not including, AccessKindIcrReadOnly open the editor; other
    // kinds return at once.
    if (kind < 0 || kind >= AccessKindIcrReadOnly)
        return;
    // The editor receives the tag and returns its result through ModifyTag, ModifyValue and
    // ModifyOK. ModifyOK starts false, so closing the editor without confirming changes nothing.
    state_.ModifyTag = static_cast<std::int16_t>(tag);
    state_.ModifyValue = record(tag).Value;
    state_.ModifyOK = false;
    // The editor's own writes (a link destination taken from another input) and its value are
    // one action.
    WriteActionScope action(state_, QStringLiteral("Value Editor"));
    if (seam_.editor)
        seam_.editor->editValue(*this);
    // The port may have opened or closed while the editor was open: ask only now.
    if (state_.ModifyOK)
        SetParameterValue(state_.ModifyTag, state_.ModifyValue, true, !isOnline());
}

void ParameterModel::UpdateTitle()
{
    // A changed file "C:/p/a.fil" gives the program title followed by " - [a.fil*]".
    const QString title = kAppTitle + QStringLiteral(" - [") + GetFileNameFromPath(state_.FileName) +
                          (state_.FileChanged ? QStringLiteral("*]") : QStringLiteral("]"));
    seam_.title->setTitle(title);
}

bool ParameterModel::HasAttribute(std::uint32_t mask, int tag) const
{
    // True when any bit of the mask is set, not only when all of them are.
    return (record(tag).Attributes & mask) > 0;
}

bool ParameterModel::IsModelDefined() const
{
    // A model counts as defined when its name differs from the name shown for code 0.
    return ModelName(record(TagDriveModel).Value) != ModelName(0);
}

// Model codes with the bit of value 16 clear count as regenerative.
bool ParameterModel::IsRegenerativeModel() const { return (record(TagDriveModel).Value & 16) == 0; }

bool ParameterModel::isOnline() const { return seam_.online && seam_.online->isOnline(); }

// ---------------------------------------------------------------------------------------------
// Entry checks

bool ParameterModel::IsWithinLimits(QStringView text, int tag) const
{
    // Text that is not a number fails. The limits are inclusive, so Min and Max themselves pass.
    const auto x = NumericTextValue(text);
    if (!x)
        return false;
    const ParamRecord& r = record(tag);
    return r.Min <= *x && *x <= r.Max;
}

bool ParameterModel::ValidateParameterEntry(QStringView text, const QString& fieldName, int tag)
{
    if (!IsNumericText(text)) {
        ShowNumberRequiredMessage(fieldName);
        return false;
    }
    const ParamRecord& r = record(tag);
    // The entry is converted to its raw value using the record's attributes, then checked as a
    // plain number against the raw limits.
    const auto raw = EntryTextToRaw(text, r.Attributes);
    if (raw && IsWithinLimits(QString::number(*raw), tag))
        return true;
    ShowRangeMessage(fieldName, r.Min, r.Max, r.Attributes, false);
    return false;
}

void ParameterModel::ShowNumberRequiredMessage(const QString& fieldName)
{
    seam_.messages->message(kTutorelTitle,
                            QStringLiteral("Please enter a numerical value for the ") + fieldName +
                                QLatin1Char('.'),
                            MessageIcon::Exclamation, MessageButtons::Ok);
}

void ParameterModel::ShowRangeMessage(const QString& fieldName, std::int32_t min, std::int32_t max,
                                      std::uint32_t attributes, bool generic)
{
    // A generic message omits the model; otherwise the message names the current drive model's
    // range.
    QString first = QStringLiteral("The valid ") + fieldName;
    if (generic)
        first += QStringLiteral(" range is:");
    else
        first += QStringLiteral(" range for model ") + ModelName(record(TagDriveModel).Value) +
                 QStringLiteral(" is:");
    const QString text = first + kCrLf + QStringLiteral("  Min: ") + FormatParameterValue(min, attributes) +
                         kCrLf + QStringLiteral("  Max: ") + FormatParameterValue(max, attributes);
    seam_.messages->message(kTutorelTitle, text, MessageIcon::Exclamation, MessageButtons::Ok);
}

void ParameterModel::ShowStopModeMessage()
{
    seam_.messages->message(kAppTitle, QStringLiteral("Drive must be in Stop mode to perform this command."),
                            MessageIcon::Exclamation, MessageButtons::Ok);
}

// ---------------------------------------------------------------------------------------------
// Link rules

void ParameterModel::UpdateLinkedParameters(int tag)
{
    // Dispatches by tag number. Selectors 1 to 7 drive the tags 7 and 14 above them (3 drives 10
    // and 17), and 23 to 27 drive the tags 25 and 30 above (25 drives 50 and 55). Selectors 28 to
    // 32 set polarity limits 10 and 15 above. Selectors 69 to 71, and their flags 72 to 74, drive
    // the tags 6 and 9 above the selector. Other tags have no rule.
    if (tag >= 1 && tag <= 7)
        applySourceRule(tag, tag + 7, tag + 14);
    else if (tag >= 23 && tag <= 27)
        applySourceRule(tag, tag + 25, tag + 30);
    else if (tag >= 28 && tag <= 32)
        applyPolarityRule(tag);
    else if (tag == 63)
        applySourceRule(63, 66, 67);
    else if (tag >= 69 && tag <= 71)
        UpdateScaledDependents(tag);
    else if (tag >= 72 && tag <= 74)
        UpdateScaledDependents(tag - 3);
    else if (tag == 89)
        applySourceRule(89, 92, 93);
    else if (tag == TagDriveModel)
        applyModelRule();
}

void ParameterModel::applySourceRule(int selector, int a, int b)
{
    const std::int32_t s = record(selector).Value;
    // A selector naming no row is taken as unassigned: there is nothing to copy from.
    if (s == 0 || !hasTag(s)) {
        RestoreLimitsFromPresets(a);
        RestoreLimitsFromPresets(b);
        return;
    }
    // The source is copied before the dependents are written, so both dependents get the same
    // limits even when one of them is the source itself.
    const ParamRecord source = record(s);
    for (int dependent : {a, b}) {
        if (ParamRecord* r = writableRecord(dependent)) {
            r->Min = source.Min;
            r->Max = source.Max;
            // Only the attribute bits in AttrDependentMask are taken from the source.
            r->Attributes = source.Attributes & AttrDependentMask;
        }
    }
    // Values are clamped to the new limits; the restore path above leaves values as they are.
    ClampToLimits(a);
    ClampToLimits(b);
}

void ParameterModel::applyPolarityRule(int selector)
{
    // Selector value 0 gives the zero tag 0 to 4095 and the full tag 0 to 4095; any other value
    // gives -2048 to 2047 and 0 to 2047. Example: selector 28 set to 1 gives tag 38 the range
    // -2048 to 2047 and tag 43 the range 0 to 2047.
    const bool unipolar = record(selector).Value == 0;
    if (ParamRecord* zero = writableRecord(selector + 10)) {
        zero->Min = unipolar ? 0 : -2048;
        zero->Max = unipolar ? 4095 : 2047;
    }
    if (ParamRecord* full = writableRecord(selector + 15)) {
        full->Min = 0;
        full->Max = unipolar ? 4095 : 2047;
    }
    ClampToLimits(selector + 10);
    ClampToLimits(selector + 15);
}

void ParameterModel::UpdateScaledDependents(int relaySource)
{
    const int a = relaySource + 6;
    const int b = relaySource + 9;
    const std::int32_t s = record(relaySource).Value;
    if (s == 0 || !hasTag(s)) {
        RestoreLimitsFromPresets(a);
        RestoreLimitsFromPresets(b);
        return;
    }
    const ParamRecord source = record(s);
    // The flag three tags above the selector makes the minimum 0 instead of the source's minimum.
    // Unlike applySourceRule, this rule does not clamp values.
    const bool absolute = record(relaySource + 3).Value != 0;
    for (int dependent : {a, b}) {
        if (ParamRecord* r = writableRecord(dependent)) {
            r->Attributes = source.Attributes & AttrDependentMask;
            r->Max = source.Max;
            r->Min = absolute ? 0 : source.Min;
        }
    }
}

void ParameterModel::applyModelRule()
{
    const std::int32_t code = record(TagDriveModel).Value;
    const std::size_t index = static_cast<std::size_t>(code & 15);
    // Codes without a size in the table (low bits 11 to 15, or negative) are rated 0.
    const std::int32_t rating =
        (code >= 0 && index < state_.ModelCurrentRating.size()) ? state_.ModelCurrentRating[index] : 0;
    // Example: code 19 has low bits 3 and rating 107. The motor current gets Preset, Max and Value
    // 107 and Min (214+5)/10 = 21.
    if (ParamRecord* rated = writableRecord(TagRatedCurrent))
        rated->Value = rating;
    if (ParamRecord* motor = writableRecord(TagMotorCurrent)) {
        motor->Preset = rating;
        motor->Max = rating;
        // 20 % rounded; 2r/10 never ends in exactly one half, so this is also halves-to-even.
        motor->Min = (2 * rating + 5) / 10;
        // The motor current value is reset to the full rating, whatever it held before.
        motor->Value = motor->Max;
    }
}

void ParameterModel::RestoreLimitsFromPresets(int tag)
{
    if (ParamRecord* r = writableRecord(tag)) {
        // Only limits and attributes return to the presets; the value stays. A tag without a
        // preset row gets the default record's limits.
        const ParamRecord& preset = presetRecord(tag);
        r->Min = preset.Min;
        r->Max = preset.Max;
        r->Attributes = preset.Attributes;
    }
}

void ParameterModel::ClampToLimits(int tag)
{
    if (ParamRecord* r = writableRecord(tag)) {
        if (r->Value < r->Min)
            r->Value = r->Min;
        else if (r->Value > r->Max)
            r->Value = r->Max;
    }
}

std::int16_t ParameterModel::FindLinkSource(int tag) const
{
    // Returns the lowest tag from 1 to ParamsUB whose Link record holds this tag as its value. A
    // result of 0 means none, so tag 0 is never searched or named.
    if (state_.ParamsUB < 1 || tag == 0)
        return 0;
    for (int i = 1; i <= state_.ParamsUB; ++i) {
        const ParamRecord& r = record(i);
        if ((r.Attributes & AttrLink) && r.Value == tag)
            return static_cast<std::int16_t>(i);
    }
    return 0;
}

std::int16_t ParameterModel::FindOtherLinkTo(int tag, int dest) const
{
    // Works like FindLinkSource but skips the asking tag, so it finds a conflicting link.
    if (dest == 0 || state_.ParamsUB < 1)
        return 0;
    for (int i = 1; i <= state_.ParamsUB; ++i) {
        if (i == tag)
            continue;
        const ParamRecord& r = record(i);
        if ((r.Attributes & AttrLink) && r.Value == dest)
            return static_cast<std::int16_t>(i);
    }
    return 0;
}

bool ParameterModel::ConfirmLinkDestination(int tag, int dest)
{
    const int other = FindOtherLinkTo(tag, dest);
    if (other == 0)
        return true;
    const QString text = record(other).Name + QStringLiteral(" is already set to (") + QString::number(dest) +
                         QStringLiteral(") ") + record(dest).Name + QLatin1Char('.') + kCrLf +
                         QStringLiteral("Overwrite this input?");
    const MessageResult answer = seam_.messages->message(QStringLiteral("Overwrite Destination Conflict?"), text,
                                                         MessageIcon::None, MessageButtons::YesNo);
    if (answer != MessageResult::Yes)
        return false;
    // Yes sets the other link to 0 as a user change, with link rules applied, before the caller
    // sets its own.
    SetParameterValue(other, 0, true, true);
    return true;
}

LinkChoices ParameterModel::FillLinkCombo(int tag) const
{
    LinkChoices choices;
    const ParamRecord& self = record(tag);
    const bool isLink = (self.Attributes & AttrLink) != 0;
    // Offers every tag up to ParamsUB except the tag itself; a Link tag is not offered read-only
    // tags. selected is the entry whose tag equals the current value, and keeps its default when
    // no entry matches.
    for (int i = 0; i <= state_.ParamsUB; ++i) {
        if (i == tag)
            continue;
        const ParamRecord& r = record(i);
        if (isLink && (r.Attributes & AttrReadOnly))
            continue;
        choices.items.append(LinkChoiceText(i));
        choices.tags.push_back(static_cast<std::int16_t>(i));
        if (i == self.Value)
            choices.selected = static_cast<int>(choices.items.size()) - 1;
    }
    return choices;
}

QString ParameterModel::LinkChoiceText(int tag) const
{
    return QString::number(tag) + QLatin1Char(' ') + record(tag).Name;
}

QString GetFileNameFromPath(const QString& path)
{
    // Only '/' separates parts. A path without one is its own file name, so "unnamed" stays
    // "unnamed".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace vantrel
