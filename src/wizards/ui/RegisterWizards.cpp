#include "wizards/ui/RegisterWizards.h"

#include "shell/MainWindow.h"
#include "wizards/ui/FormWizardBasic.h"
#include "wizards/ui/FormWizardIO.h"

namespace vantrel {

void registerWizards(MainWindow& window, ParameterModel& model, HelpSeam& help)
{
    // The main window is the owner: a modal window without one can fall behind it on Linux
    // desktops and leave the program looking frozen.
    window.windows().setDialogOpener(QStringLiteral("FormWizardBasic"),
                                     [&window, &model, &help] { wizards::runBasicWizard(model, help, &window); });
    window.windows().setDialogOpener(QStringLiteral("FormWizardIO"),
                                     [&window, &model, &help] { wizards::runIOWizard(model, help, &window); });
}

}  // namespace vantrel
