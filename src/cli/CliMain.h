// The whole vantrel-cli program: the application object, standard output and error, then the
// command line. main() only calls this.
#pragma once

namespace vantrel::cli {

int runCliMain(int argc, char* argv[]);

}  // namespace vantrel::cli
