/*
 * Registers one opener per window name with the main window's window list. The simulator is
 * returned from its wrapInSubWindow, the panel as a bare widget. The lambdas hold references, so
 * the window, model and help must outlive the openers.
 */
#include "emulation/ui/RegisterOperatorTools.h"

#include "emulation/ui/FormIOSimulator.h"
#include "emulation/ui/FormVirtualOperator.h"
#include "shell/MainWindow.h"

#include <QMdiSubWindow>

namespace vantrel {

void registerOperatorTools(MainWindow& window, ParameterModel& model, HelpSeam& help)
{
    window.windows().setWindowOpener(QStringLiteral("FormIOSimulator"), [&model, &help]() -> QWidget* {
        return (new FormIOSimulator(model, &help))->wrapInSubWindow();
    });
    window.windows().setWindowOpener(QStringLiteral("FormVirtualOperator"), [&window, &model, &help]() -> QWidget* {
        return new FormVirtualOperator(model, &help, window.FormArgument);
    });
}

}  // namespace vantrel
