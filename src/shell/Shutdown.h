// The program's shut-down, run by the main window's close: offline first (with the question
// about unsaved drive changes), the settings written and put on disk, then the question about a
// modified parameter file, which may cancel the exit; the help windows close either way.
#pragma once

#include "model/ModelState.h"
#include "shell/StartupSeams.h"

namespace vantrel {

struct ShutdownParts {
    StartupWindow& window;
    SettingsStore& settings;
    StartupLink& link;
    StartupHelp& help;
    DocumentCommands& documents;
    const ModelState& state;
};

enum class ShutdownResult {
    Exit,       // the program ends
    Cancelled,  // the user kept it running (offline, settings written)
    Busy,       // a shut-down is already under way (a second close during its waits)
};

class Shutdown {
public:
    explicit Shutdown(ShutdownParts parts) : p_(parts) {}

    ShutdownResult run();
    bool isRunning() const { return running_; }

private:
    void writeSettings();

    ShutdownParts p_;
    bool running_ = false;
};

}  // namespace vantrel
