// The program as the start-up benchmark runs it: the real entry function, plus the ready line
// once the window is shown, the start-up has ended and the event loop has gone idle; then it ends.
#include "app/Program.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    vantrel::ProgramHooks hooks;
    hooks.ready = [](vantrel::MainWindow&) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    return vantrel::runProgram(argc, argv, hooks);
}
