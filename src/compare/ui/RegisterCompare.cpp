#include "compare/ui/RegisterCompare.h"

#include "shell/MainWindow.h"

#include <QTimer>

namespace vantrel {

void registerCompareWindow(MainWindow& window, ParameterModel& model, OnlineController* online, HelpSeam& help,
                           compare::CompareWindowHooks hooks)
{
    window.windows().setWindowOpener(QStringLiteral("FormCompare"), [&window, &model, online, &help, hooks]() -> QWidget* {
        auto* form = new compare::FormCompare(model, online, &help, hooks);
        QObject::connect(&window, &MainWindow::emulationTicked, form, &compare::FormCompare::followProgram);
        // The file question and an online read wait until the window stands in the work area.
        QTimer::singleShot(0, form, &compare::FormCompare::start);
        return form;
    });
}

}  // namespace vantrel
