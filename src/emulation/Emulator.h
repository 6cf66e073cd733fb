// The offline drive: the block models that recompute the drive's output and status parameters
// from the parameter table on every emulation tick, so that the block windows behave as with a
// live drive. A model writes the Value of records and nothing else: no write flag, no changed
// flag, no title, no link rule, nothing queued and no window told. The tick runs them only
// offline; the emulation never asks whether it is online.
#pragma once

#include "emulation/Conversions.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vantrel {

class ParameterModel;

class Emulator {
public:
    explicit Emulator(ParameterModel& model);

    // Every model once, in the drive's order: a value written by an earlier step is seen by the
    // later steps of the same tick, one written by a later step only at the next tick.
    void runModels();

    // The models, each under its block's name. Instance numbers: analog inputs 1 to 5, digital
    // inputs 1 to 7, analog outputs 1 and 2, relays 1 to 3, thresholds 1 (A) and 2 (B).
    void EmulateAnalogInput(int n);
    void EmulateDigitalInput(int n);
    void EmulateAuxPI();
    void EmulateCurrentLoop();
    void EmulateFieldLoop();
    void EmulateFreqDigitalOutput();
    void EmulateFreqInput();
    void EmulateInternalLinks();
    void EmulateMinMax();
    void EmulateMOP();
    void EmulateAnalogOutput(int n);
    void EmulateRelayOutput(int n);
    void EmulateThreshold(int n);
    void EmulateVelocityLoop();

    // The comparator states of thresholds A and B (true is ON). They start OFF and live as long
    // as the emulator: going online, loading a file or choosing a model keeps them.
    const std::array<bool, 2>& thresholdState() const { return ThresholdState; }

private:
    std::int32_t P(int tag) const;
    void store(int tag, std::int64_t value);
    // The tag a link parameter names; none when the link or the tag it names is not in the table.
    std::optional<int> linkedTag(int linkTag) const;
    // A scaled result into a destination, limited to the destination's Min and Max.
    void storeLimited(int tag, double x, Conversion conversion);

    ParameterModel& model_;
    std::array<bool, 2> ThresholdState{};
};

}  // namespace vantrel
