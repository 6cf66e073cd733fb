/*
 * Gathers every topic constant from HelpTopics.h into one static array of pointers and hands it
 * out as a span. Callers can then walk all topic file names without naming each one.
 */
#include "help/HelpTopics.h"

namespace vantrel::topic {

std::span<const char* const> allTopics()
{
    // Holds the addresses of the header's inline arrays, not copies of their text. A topic added
    // to the header has to be added here as well, or allTopics never yields it.
    static constexpr const char* kAll[] = {
        ZolteQelManual, Communications, SelectCommMode, SelectDriveModel, ColorSettings, Notes,
        AnalogInputs, DigitalInputs, FrequencyInput, AccelDecel, AuxPI, Calibration, CurrentLoop,
        Diagnostics, FaultLogic, FaultLog, FieldLoop, Setpoints, SetpointSum, StartStopLogic,
        VelocityLoop, ZeroSpeed, FieldCrossover, Auxillary, DateTime, InternalLinks, MinMax, Mop,
        System, Timer, Thresholds, RelayOutputs, AnalogOutputs, FrequencyDigitalOutput, Custom,
        WinderSpeedCalculator, Compare, ChangeJournal, IOSimulator, VirtualOperator, VirtualOperatorSetup, Trend,
        BasicIntroduction, BasicVerifyDriveModel, BasicOperatingMode, BasicMotorData,
        BasicVelocityFeedback, BasicMaxSpeeds, BasicInternalReferences, BasicAccelDecel,
        BasicStartStopOptions, BasicCurrentLimits, BasicFinished, IOIntroduction, IOSelectIO,
        IOSelectInput, IOSelectDestination, IOSelectTypeAndPolarity, IOCalibrateInput,
        IOSetInputBiasAndGain, IOSelectOutput, IOSelectSource, IOSetOutputBiasAndGain, IOFinished,
    };
    // Fails the build whenever the list and this count differ, so adding a topic here also means
    // raising 64.
    static_assert(std::size(kAll) == 64);
    return kAll;
}

}  // namespace vantrel::topic
