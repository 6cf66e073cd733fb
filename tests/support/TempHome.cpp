/*
 * Gives the test process empty home, config, data and runtime folders under the temporary
 * directory. It points HOME, the XDG variables and Qt's platform at them, so it must be
 * constructed before Qt reads them; the destructor removes the tree again.
 */
#include "support/TempHome.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vantrel::test {

TemporaryHome::TemporaryHome()
    : base_(std::filesystem::temp_directory_path() / ("vantrel-home-" + std::to_string(::getpid())))
{
    // Clearing first drops whatever an earlier process with the same id left here.
    std::filesystem::remove_all(base_);
    for (const char* sub : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(base_ / sub);
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
}

void TemporaryHome::writeSettings(const std::string& ini) const
{
    const std::filesystem::path store = config() / "Vantrel" / "Vantrel.ini";
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store) << ini;
}

}  // namespace vantrel::test
