// A private, empty home and XDG folders for a test process, set in the environment before any Qt
// object exists, so nothing the test runs touches the user's own settings, data or lock. The
// runtime folder has mode 0700, as the XDG rules want it. Removed again when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel::test {

class TemporaryHome {
public:
    // Also selects Qt's offscreen platform.
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& base() const { return base_; }
    std::filesystem::path config() const { return base_ / "config"; }
    std::filesystem::path data() const { return base_ / "data"; }
    std::filesystem::path runtime() const { return base_ / "runtime"; }
    // Writes the program's settings file (Vantrel/Vantrel.ini under config()) with this text.
    void writeSettings(const std::string& ini) const;

private:
    std::filesystem::path base_;
};

}  // namespace vantrel::test
