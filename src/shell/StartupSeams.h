// What start-up and shut-down ask of the rest of the program, each concern a small interface:
// the main window, the settings store, the instance lock, the drive link with its progress
// window, the port and mode dialogs, the help object, the file association and the parameter-file
// commands. The program answers with its real parts; the tests with fakes that record the order
// of the calls.
#pragma once

#include "link/CommPort.h"
#include "shell/WindowPlacement.h"

#include <QString>

#include <cstdint>

namespace vantrel {

// Window states as the store keeps them.
inline constexpr int WindowStateNormal = 0;
inline constexpr int WindowStateMinimized = 1;
inline constexpr int WindowStateMaximized = 2;

class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    virtual void hideDeveloperMenus() = 0;
    virtual void setApplicationTitle(const QString& title) = 0;
    virtual void startEmulationTick() = 0;
    // Applied while the window is still hidden; a placement that lies off every screen is moved
    // back onto the primary one.
    virtual void applyPlacement(const WindowPlacement& placement, int windowState) = 0;
    // The check mark of "Show Tips on Startup".
    virtual void setShowTipsChecked(bool checked) = 0;
    virtual bool showTipsChecked() const = 0;
    // Panel "ComStatus" and the menus after the port state.
    virtual void applyComStatus() = 0;
    virtual void setFormArgument(std::uint8_t value) = 0;
    virtual void showWindow() = 0;
    virtual void openTips() = 0;

    // For the shut-down: the placement to store (the normal placement while minimised) and the
    // state (one of the WindowState values).
    virtual WindowPlacement placementToStore() const = 0;
    virtual int windowStateToStore() const = 0;
};

// "Startup", "Colors" and "Options" of the settings store; Settings is the program's.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Placement in twips; every read falls back to its key's default.
    virtual double top() const = 0;
    virtual double left() const = 0;
    virtual double height() const = 0;
    virtual double width() const = 0;
    virtual int windowState() const = 0;
    virtual std::int32_t color(int kind, std::int32_t defaultColor) const = 0;
    virtual bool showTipsAtStartup() const = 0;
    virtual QString commPortText() const = 0;

    virtual void setCommPortText(const QString& text) = 0;
    virtual void setShowTipsAtStartup(bool show) = 0;
    virtual void setTop(int twips) = 0;
    virtual void setLeft(int twips) = 0;
    virtual void setHeight(int twips) = 0;
    virtual void setWidth(int twips) = 0;
    virtual void setWindowState(int state) = 0;
    virtual void setColor(int kind, std::int32_t color) = 0;
    // Puts everything on disk now; false when the store reports an error.
    virtual bool sync() = 0;
};

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // False while another running program holds the lock.
    virtual bool tryAcquire() = 0;
};

// The drive link as start-up and shut-down use it.
class StartupLink {
public:
    virtual ~StartupLink() = default;
    virtual CommPort commPort() const = 0;
    virtual void setCommPort(const CommPort& port) = 0;
    virtual bool isOnline() const = 0;
    virtual bool GoOnLine() = 0;
    virtual void GoOffLine(std::uint8_t errorCode) = 0;
    virtual void SetAllReadFlags(std::int16_t newState) = 0;
    // The modal progress window over a read-all; returns when it has closed.
    virtual void showReadAllProgress() = 0;
};

// The port and start-up mode dialogs, modal and owned by the main window.
class StartupDialogs {
public:
    virtual ~StartupDialogs() = default;
    // Puts the chosen port into the link.
    virtual void showCommunications() = 0;
    // True when the user chose Online; an Offline choice has already stored its drive model.
    virtual bool selectCommMode() = 0;
};

// The main window's help object.
class StartupHelp {
public:
    virtual ~StartupHelp() = default;
    virtual void setCHMFile(const QString& path) = 0;
    virtual void setHHShowOnTop(bool onTop) = 0;
    virtual bool HHVerifyMinConfig(int minHHVersion, int minIEVersion) = 0;
    virtual QString HHVersion() const = 0;
    virtual QString IEVersion() const = 0;
    virtual void HHClose() = 0;
};

class AssociationWriter {
public:
    virtual ~AssociationWriter() = default;
    // False when the association could not be written; nobody is told.
    virtual bool registerAssociation() = 0;
};

// The parameter-file commands of start-up and shut-down.
class DocumentCommands {
public:
    virtual ~DocumentCommands() = default;
    virtual bool LoadSettingsFromFile(const QString& fileName) = 0;
    // True when the user cancelled.
    virtual bool PromptSaveChanges() = 0;
};

}  // namespace vantrel
