/*
 * Gathers a pointer to every window kind's table into one list, in the order of the header's
 * declarations, and builds that list once, on first use.
 */
#include "blocks/windows/BlockWindows.h"

namespace vantrel::blocks {

const std::vector<const WindowSpec*>& allWindowSpecs()
{
    // Building this list calls every window function once, so the first call of allWindowSpecs
    // builds all 29 tables.
    static const std::vector<const WindowSpec*> specs = {
        &analogInputsWindow(),
        &digitalInputsWindow(),
        &frequencyInputWindow(),
        &thresholdsWindow(),
        &relayOutputsWindow(),
        &analogOutputsWindow(),
        &freqDigOutputWindow(),
        &setpointsWindow(),
        &setpointSumWindow(),
        &velocityLoopWindow(),
        &zeroSpeedLogicWindow(),
        &fieldCrossoverWindow(),
        &faultLogWindow(),
        &timerWindow(),
        &dateTimeWindow(),
        &minMaxWindow(),
        &startStopLogicWindow(), &auxillaryWindow(), &internalLinksWindow(), &mopWindow(), &systemWindow(),
        &winderSpeedCalculatorWindow(), &calibrationWindow(), &diagnosticsWindow(), &faultLogicWindow(),
        &auxPIWindow(), &accelDecelWindow(), &currentLoopWindow(), &fieldLoopWindow(),
    };
    return specs;
}

}  // namespace vantrel::blocks
