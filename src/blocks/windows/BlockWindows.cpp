#include "blocks/windows/BlockWindows.h"

namespace vantrel::blocks {

const std::vector<const WindowSpec*>& allWindowSpecs()
{
    static const std::vector<const WindowSpec*> specs = {
        &analogInputsWindow(),
        &digitalInputsWindow(),
        &frequencyInputWindow(),
        &startStopLogicWindow(), &auxillaryWindow(), &internalLinksWindow(), &mopWindow(), &systemWindow(),
        &winderSpeedCalculatorWindow(), &calibrationWindow(), &diagnosticsWindow(), &faultLogicWindow(),
        &auxPIWindow(), &accelDecelWindow(), &currentLoopWindow(), &fieldLoopWindow(),
    };
    return specs;
}

}  // namespace vantrel::blocks
