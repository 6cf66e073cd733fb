// The whole program: its parts built and connected, the start-up, the event loop and the
// shut-down. main() calls runProgram; the in-process program test and the start-up benchmark call
// the same function.
#pragma once

#include <functional>

namespace vantrel {

class MainWindow;

struct ProgramHooks {
    // Called once the application object exists, before the start-up runs: a test can arm its
    // own timers here to answer the start-up's modal dialogs.
    std::function<void()> started;
    // Called once the window is shown, the start-up has ended and the event loop has gone idle
    // for the first time.
    std::function<void(MainWindow&)> ready;
};

// Creates the application from the command line, runs the program and returns its exit status:
// 0 after a normal exit or when another instance is already running, 1 when Presets.fil cannot
// be read. "--version" alone prints the version and returns 0 without a display.
int runProgram(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace vantrel
