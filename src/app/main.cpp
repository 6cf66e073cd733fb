// Entry point of the Vantrel program.
#include "app/Program.h"

int main(int argc, char* argv[])
{
    return vantrel::runProgram(argc, argv);
}
