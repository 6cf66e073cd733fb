#include "blocks/ui/RegisterBlockWindows.h"

#include "blocks/ui/BlockWindow.h"
#include "blocks/windows/BlockWindows.h"
#include "shell/MainWindow.h"

#include <QMdiSubWindow>

namespace vantrel {

void registerBlockWindows(MainWindow& window, ParameterModel& model, HelpSeam& help)
{
    const QString wizard = QStringLiteral("FormWizardIO");
    for (const blocks::WindowSpec* spec : blocks::allWindowSpecs()) {
        window.windows().setWindowOpener(QString::fromUtf8(spec->form), [&window, &model, &help, spec, wizard]() -> QWidget* {
            // A numbered window reads its number from FormArgument, which the menu has just set.
            const int instance = spec->numbered() ? window.FormArgument : 0;
            blocks::BlockWindowServices services{
                .help = &help,
                .runIOTutorel = [&window] { window.tutorelIO(); },
                .ioTutorelAvailable = [&window, wizard] { return window.windows().hasOpener(wizard); },
            };
            auto* block = new blocks::BlockWindow(model, *spec, instance, std::move(services));
            QObject::connect(&window.windows(), &WindowRegistry::openersChanged, block,
                             &blocks::BlockWindow::updateIOTutorel);
            return block->wrapInSubWindow();
        });
    }
}

}  // namespace vantrel
