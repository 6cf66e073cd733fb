#include "emulation/ui/RegisterOperatorTools.h"

#include "emulation/ui/FormIOSimulator.h"
#include "shell/MainWindow.h"

#include <QMdiSubWindow>

namespace vantrel {

void registerOperatorTools(MainWindow& window, ParameterModel& model, HelpSeam& help)
{
    window.windows().setWindowOpener(QStringLiteral("FormIOSimulator"), [&model, &help]() -> QWidget* {
        return (new FormIOSimulator(model, &help))->wrapInSubWindow();
    });
}

}  // namespace vantrel
