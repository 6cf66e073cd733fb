#include "shell/Startup.h"

#include "link/CommPort.h"
#include "model/ParameterModel.h"
#include "widgets/Twips.h"

#include <cstddef>

namespace vantrel {

QString versionInformationText(const QString& hhVersion, const QString& ieVersion)
{
    return QStringLiteral("HTML Help needs to be updated before the help ") +
           QStringLiteral("files may be viewed properly. Internet Explorer 4.0 ") +
           QStringLiteral("or later is also required.") + QStringLiteral("\r\n\r\nHTML Help Version: ") + hhVersion +
           QStringLiteral("\r\nInternet Explorer Version: ") + ieVersion;
}

StartupResult runStartup(StartupParts& p)
{
    p.window.hideDeveloperMenus();

    if (!p.lock.tryAcquire()) {
        p.ownerlessMessages.message(kAppTitle, QStringLiteral("Vantrel is already running!"),
                                    MessageIcon::Exclamation, MessageButtons::Ok);
        return StartupResult::AlreadyRunning;
    }

    p.window.setApplicationTitle(kAppTitle);

    if (!p.model.InitGlobals(p.presets))
        return StartupResult::NoPresets;
    // The tick finds the table filled from here on, also inside the modal dialogs below.
    p.window.startEmulationTick();

    // The serial line's settings belong to the port adapter, and the scan starts at tag 0 each
    // time the port opens: nothing to prepare here.

    p.help.setCHMFile(p.programDir + QStringLiteral("/vantrel.chm"));
    p.help.setHHShowOnTop(true);
    if (!p.help.HHVerifyMinConfig(kMinHHVersion, kMinIEVersion))
        p.messages.message(QStringLiteral("Version Information"),
                           versionInformationText(p.help.HHVersion(), p.help.IEVersion()), MessageIcon::Information,
                           MessageButtons::Ok);

    // Read in the store's key order; the placement is applied as a whole so that the off-screen
    // check sees all four values.
    const double top = p.settings.top();
    const double left = p.settings.left();
    const double height = p.settings.height();
    const double width = p.settings.width();
    const WindowPlacement placement{pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width),
                                    pixelsFromTwips(height)};
    p.window.applyPlacement(placement, p.settings.windowState());

    ModelState& state = p.model.state();
    for (int kind = 0; kind <= AccessKindLinkedDestination; ++kind) {
        const auto k = static_cast<std::size_t>(kind);
        if (k < state.Colors.size() && k < state.DefaultColors.size())
            state.Colors[k] = p.settings.color(kind, state.DefaultColors[k]);
    }

    p.window.setShowTipsChecked(p.settings.showTipsAtStartup());

    // A stored text that names no port counts as none: the user picks one.
    if (const std::optional<CommPort> port = CommPort::fromSettingsText(p.settings.commPortText()))
        p.link.setCommPort(*port);
    else
        p.dialogs.showCommunications();

    // Without the association the program still works, and a message would come back at
    // every start.
    p.association.registerAssociation();

    if (p.commandLinePath) {
        p.documents.LoadSettingsFromFile(*p.commandLinePath);
        p.window.applyComStatus();
    } else if (p.dialogs.selectCommMode()) {
        p.link.GoOnLine();
        if (p.link.isOnline()) {
            p.link.SetAllReadFlags(1);
            p.window.setFormArgument(1);
            p.link.showReadAllProgress();
        } else {
            p.window.applyComStatus();
        }
    } else {
        p.window.applyComStatus();
    }

    p.window.showWindow();
    if (p.settings.showTipsAtStartup())
        p.window.openTips();
    return StartupResult::Running;
}

}  // namespace vantrel
