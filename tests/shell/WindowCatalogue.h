// Every top-level window the program can open, each as a test can open it: the shared checks
// (captions that fit, see WindowFitTest.cpp) walk this list. A new window joins by adding its
// entry to windowCatalogue() or, from another source file of the same test, by registerWindow().
#pragma once

#include "link/OnlineController.h"
#include "support/FakeSeam.h"
#include "support/link/ClockWaiter.h"
#include "support/link/FakeSerialPort.h"
#include "support/link/ManualClock.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vantrel::wizards {
class WizardDialog;
}

namespace vantrel::test {

// What the windows need behind them: the model on the shipped presets with the scripted seam,
// and the link on a fake port and a manual clock. One per window opened.
struct WindowContext {
    WindowContext();
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    ManualClock clock;
    ManualTimer scanTimer{clock}, replyTimer{clock}, pauseTimer{clock};
    FakeSerialPort port{clock};
    ClockWaiter waiter{clock};
    OnlineController online{model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, waiter};
    // Whatever a window refers to and must outlive it (a transfer monitor, ...).
    std::vector<std::shared_ptr<void>> keep;
};

struct CatalogueWindow {
    QString name;  // names the window and its state in failures and screenshots
    // Builds the window as the program shows it (not yet shown), top-level.
    std::function<std::unique_ptr<QWidget>(WindowContext&)> open;
};

// The windows in the order they are checked: those registered last come last.
const std::vector<CatalogueWindow>& windowCatalogue();

// Adds a window to the catalogue; returns true so that a file can register at namespace scope:
// `const bool registered = registerWindow({...});`.
bool registerWindow(CatalogueWindow window);

// Next from the wizard's first page to the page, with entries every check accepts: motor data in
// the basic wizard (which needs a drive model), calibration, bias and gain in the I/O wizard,
// whose pages 7 to 9 are analog output 1's. False where a check held the wizard back.
bool walkWizardTo(wizards::WizardDialog& wizard, int page);

}  // namespace vantrel::test
