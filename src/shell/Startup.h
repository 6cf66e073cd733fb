// The program's start-up, in its fixed order: developer menus hidden, the instance lock, the
// title, the shared data with the presets, the help object, the stored placement, colours, tips
// option and port, the file association, then a parameter file from the command line or the
// start-up mode dialog, last the tips window. The main window stays hidden until the tips step.
#pragma once

#include "model/UiSeam.h"
#include "shell/StartupSeams.h"

#include <QString>

#include <optional>

namespace vantrel {

class ParameterModel;
class PresetSource;

struct StartupParts {
    StartupWindow& window;
    SettingsStore& settings;
    InstanceLock& lock;
    StartupLink& link;
    StartupDialogs& dialogs;
    StartupHelp& help;
    AssociationWriter& association;
    DocumentCommands& documents;
    ParameterModel& model;
    PresetSource& presets;
    // Messages with the main window as owner, and those shown before it counts (no owner).
    MessagePrompt& messages;
    MessagePrompt& ownerlessMessages;
    QString programDir;
    // The parameter file named on the command line, its quotes already removed; nothing for none.
    std::optional<QString> commandLinePath;
};

enum class StartupResult {
    Running,         // the window is shown and the program runs
    AlreadyRunning,  // another instance holds the lock: end at once, nothing read or written
    NoPresets,       // Presets.fil could not be read: end with exit status 1
};

// The help engine and browser versions the help file needs, as their codes.
inline constexpr int kMinHHVersion = 26;
inline constexpr int kMinIEVersion = 261;

StartupResult runStartup(StartupParts& parts);

// The text of the "Version Information" message.
QString versionInformationText(const QString& hhVersion, const QString& ieVersion);

}  // namespace vantrel
