#include "blocks/windows/BlockWindows.h"

namespace vantrel::blocks {

const std::vector<const WindowSpec*>& allWindowSpecs()
{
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
    };
    return specs;
}

}  // namespace vantrel::blocks
