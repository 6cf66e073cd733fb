#include "shell/Shutdown.h"

#include "link/OnlineController.h"
#include "model/ParameterModel.h"
#include "shell/Settings.h"
#include "widgets/Twips.h"

#include <cstddef>

namespace vantrel {

ShutdownResult Shutdown::run()
{
    // Going offline waits in a nested event loop; a second Exit there must not start again.
    if (running_)
        return ShutdownResult::Busy;
    running_ = true;

    if (p_.link.isOnline())
        p_.link.GoOffLine(OffLineByUser);

    // What the settings store cannot keep is lost; the exit goes on regardless.
    writeSettings();

    const bool cancelled = p_.documents.PromptSaveChanges();
    p_.help.HHClose();
    running_ = false;
    return cancelled ? ShutdownResult::Cancelled : ShutdownResult::Exit;
}

void Shutdown::writeSettings()
{
    SettingsStore& s = p_.settings;
    s.setCommPortText(p_.link.commPort().settingsText());
    s.setShowTipsAtStartup(p_.window.showTipsChecked());
    const WindowPlacement placement = p_.window.placementToStore();
    s.setTop(twipsFromPixels(placement.top));
    s.setLeft(twipsFromPixels(placement.left));
    s.setHeight(twipsFromPixels(placement.height));
    s.setWidth(twipsFromPixels(placement.width));
    // A minimised window keeps the state stored before, so the next start does not open as an icon.
    if (const int state = p_.window.windowStateToStore(); state != WindowStateMinimized)
        s.setWindowState(state);
    for (int kind = 0; kind <= AccessKindLinkedDestination; ++kind) {
        if (const auto k = static_cast<std::size_t>(kind); k < p_.state.Colors.size())
            s.setColor(kind, p_.state.Colors[k]);
    }
    // On disk now, so a cancelled exit or a crash later does not lose them.
    s.sync();
}

}  // namespace vantrel
