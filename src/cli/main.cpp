// Entry point of vantrel-cli, the program's command line.
#include "cli/CliMain.h"

int main(int argc, char* argv[])
{
    return vantrel::cli::runCliMain(argc, argv);
}
