// The process-wide state of the parameter model. The program makes one for its run; every
// test makes a fresh one. Routines reach records through ParameterModel's checked accessors.
#pragma once

#include "model/ParamRecord.h"
#include "model/WriteOrigin.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace vantrel {

inline constexpr int ColorCount = 6;  // one per access kind, plus the never-chosen "EMPTY"

// Where the I/O wizard starts: set by the I/O block windows' button, read by the wizard when it
// loads, never reset, so the menu entry opens it on the input or output a button chose last.
struct IOWizardArgs {
    std::uint8_t WizardIODirection = 0;    // 0 inputs, 1 outputs
    std::uint8_t WizardIOType = 0;         // inputs: 0 analog, 1 digital, 2 frequency; outputs: 0 analog, 1 frequency/digital, 2 relay
    std::uint8_t WizardIOIndex = 0;        // 0-based input or output number
    std::uint8_t WizardIOFreqDigMode = 0;  // 0 frequency, 1 digital

    friend bool operator==(const IOWizardArgs&, const IOWizardArgs&) = default;
};

struct ModelState {
    std::vector<ParamRecord> Params;
    std::vector<ParamRecord> Presets;
    std::int16_t PresetsUB = -1;
    std::int16_t ParamsUB = -1;

    bool WritesPending = false;
    bool FileChanged = false;
    bool DriveChanged = false;
    QString FileName = QStringLiteral("unnamed");
    QString Notes;

    std::array<VirtualSetting, VirtualSettingCount> VirtualSettings{};

    // Colours in the settings store's form 0x00BBGGRR, index = access kind.
    std::vector<std::int32_t> Colors;
    std::vector<std::int32_t> DefaultColors;
    std::vector<std::int16_t> ModelCurrentRating;

    std::int16_t ModifyTag = 0;
    std::int32_t ModifyValue = 0;
    bool ModifyOK = false;

    IOWizardArgs WizardIOArgs;

    // Who queued each write waiting for the link, for the change journal.
    WriteOrigins Origins;
};

}  // namespace vantrel
