// The parameter model's routines over one ModelState: start-up data, access kinds, value
// changes, entry checks and the link rules. Every record is reached through the checked
// accessors, so a tag outside the table reads as an all-zero record and is never written.
#pragma once

#include "model/ModelState.h"
#include "model/UiSeam.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

inline const QString kAppTitle = QStringLiteral("Vantrel");
inline const QString kTutorelTitle = QStringLiteral("Vantrel Tutorel");

enum AccessKind : int {
    AccessKindReadWrite = 0,
    AccessKindIcrReadWrite = 1,
    AccessKindIcrReadOnly = 2,
    AccessKindReadOnly = 3,
    AccessKindLinkedDestination = 4,
};

// Where the presets come from. The program reads Presets.fil; tests hand over a table.
class PresetSource {
public:
    virtual ~PresetSource() = default;
    // Fills Presets, PresetsUB and Notes, clears VirtualSettings, sets FileName to "unnamed"
    // and updates the title. False, after telling the user, when there are no presets: the
    // program cannot run without them.
    virtual bool LoadPresets(ParameterModel& model) = 0;
};

// A preset source holding its table in memory.
class InMemoryPresets : public PresetSource {
public:
    explicit InMemoryPresets(std::vector<ParamRecord> records, QString notes = QStringLiteral(" "));
    bool LoadPresets(ParameterModel& model) override;

private:
    std::vector<ParamRecord> records_;
    QString notes_;
};

// The list of possible link targets for a parameter, as the value editor shows it.
struct LinkChoices {
    QStringList items;                 // "23 Name"
    std::vector<std::int16_t> tags;    // the tag of each item
    std::optional<int> selected;       // index of the item naming the current value
};

class ParameterModel {
public:
    ParameterModel(ModelState& state, UiSeam& seam);

    ModelState& state() { return state_; }
    const ModelState& state() const { return state_; }
    UiSeam& seam() { return seam_; }
    const UiSeam& seam() const { return seam_; }

    // Checked access: outside the table a read gives a shared zero record, a write nothing.
    bool hasTag(int tag) const;
    const ParamRecord& record(int tag) const;
    ParamRecord* writableRecord(int tag);
    const ParamRecord& presetRecord(int tag) const;

    // Start-up data.
    // False when the presets could not be loaded; the program then ends.
    bool InitGlobals(PresetSource& presets);
    void ResetToPresets();
    void ClearVirtualSettings();

    // Poll counts, kept within 0 to 255.
    void raiseReadFlag(int tag, int by = 1);
    void lowerReadFlag(int tag, int by = 1);

    // Access kinds and value changes.
    AccessKind GetAccessKind(int tag) const;
    QString GetAccessText(int tag, int kind) const;
    bool IsParameterWritable(int tag) const;
    bool IsDriveStopped() const;
    void SetParameterValue(int tag, std::int32_t value, bool markChanged, bool applyLinks);
    void EditParameter(int kind, int tag);
    void UpdateTitle();
    bool HasAttribute(std::uint32_t mask, int tag) const;
    bool IsModelDefined() const;
    bool IsRegenerativeModel() const;

    // Entry checks and their messages.
    bool IsWithinLimits(QStringView text, int tag) const;
    bool ValidateParameterEntry(QStringView text, const QString& fieldName, int tag);
    void ShowNumberRequiredMessage(const QString& fieldName);
    void ShowRangeMessage(const QString& fieldName, std::int32_t min, std::int32_t max,
                          std::uint32_t attributes, bool generic);
    void ShowStopModeMessage();

    // Link parameters and their dependents.
    void UpdateLinkedParameters(int tag);
    void RestoreLimitsFromPresets(int tag);
    void ClampToLimits(int tag);
    void UpdateScaledDependents(int relaySource);
    std::int16_t FindLinkSource(int tag) const;
    std::int16_t FindOtherLinkTo(int tag, int dest) const;
    bool ConfirmLinkDestination(int tag, int dest);
    LinkChoices FillLinkCombo(int tag) const;
    // A parameter as a link target is chosen and shown: its number, a blank and its name.
    QString LinkChoiceText(int tag) const;

private:
    void applySourceRule(int selector, int a, int b);
    void applyPolarityRule(int selector);
    void applyModelRule();
    bool isOnline() const;

    ModelState& state_;
    UiSeam& seam_;
};

constexpr std::uint8_t BoolToByte(bool b) { return b ? 1 : 0; }

// The part of a path after its last "/"; the whole text when there is none.
QString GetFileNameFromPath(const QString& path);

}  // namespace vantrel
