/*
 * Registers the one Trend window with the main window: the opener builds a FormTrend fed by the
 * emulation tick, and the value boxes' "Add to Trend" hook opens or finds it and adds the tag. The
 * hook is cleared when the main window goes.
 */
#include "trend/ui/RegisterTrendWindow.h"

#include "blocks/ui/ValueBox.h"
#include "shell/MainWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace vantrel {

void registerTrendWindow(MainWindow& window, ParameterModel& model, HelpSeam& help,
                         std::function<TrendEnvironment()> environment)
{
    window.windows().setWindowOpener(QStringLiteral("FormTrend"), [&window, &model, &help, environment]() -> QWidget* {
        // The environment is asked anew for each window built; an empty function gives the
        // defaults.
        auto* form = new FormTrend(model, &help, environment ? environment() : TrendEnvironment{});
        QObject::connect(&window, &MainWindow::emulationTicked, form, &FormTrend::tick);
        return form;
    });
    blocks::ValueBox::setAddToTrend([&window](int tag) {
        // The window the user asked from keeps the keyboard.
        QMdiSubWindow* asking = window.mdiArea()->activeSubWindow();
        // Opened without focus; the active sub-window is put back below.
        FormTrend* form = showTrendWindow(window, false);
        if (asking)
            window.mdiArea()->setActiveSubWindow(asking);
        if (form)
            form->addTag(tag);
    });
    // The hook captures the window by reference, so it must not outlive it.
    QObject::connect(&window, &QObject::destroyed, [] { blocks::ValueBox::setAddToTrend({}); });
}

FormTrend* showTrendWindow(MainWindow& window, bool focus)
{
    QWidget* shown = window.windows().showSingle(QStringLiteral("FormTrend"), focus);
    // showSingle may hand back the MDI wrapper rather than the form itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(shown))
        shown = sub->widget();
    return qobject_cast<FormTrend*>(shown);
}

}  // namespace vantrel
