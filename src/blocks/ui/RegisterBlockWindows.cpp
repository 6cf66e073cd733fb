/*
 * Registers openers with the main window's registry for each block window spec, the Custom window
 * and the parameter list. Each opener builds its window only when it is called and returns it, all
 * but the parameter list already inside an MDI frame. Block windows get services that call back
 * into the main window, an emulation when their form is listed in kEmulations, and extra controls
 * for the fault log and date/time forms.
 */
#include "blocks/ui/RegisterBlockWindows.h"

#include "blocks/CustomSlots.h"
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/FormCustom.h"
#include "blocks/ui/FormViewParameters.h"
#include "blocks/ui/SpecialWindowControls.h"
#include "blocks/windows/BlockWindows.h"
#include "emulation/TimerEmulation.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QMdiSubWindow>

#include <cstring>

namespace vantrel {
namespace {

using EmulationFactory = std::unique_ptr<BlockEmulation> (*)(ParameterModel&);

// The blocks that the program emulates only while their window is open.
struct WindowEmulation {
    // Compared by content with a spec's form name.
    const char* form;
    EmulationFactory make;
};
// Pairs a form name with a factory; the factory runs each time such a window opens, so each window
// gets its own emulation.
constexpr WindowEmulation kEmulations[] = {
    {"FormTimer", &makeTimerEmulation},
};

// strcmp compares the characters, so a match does not depend on both names being the same pointer.
bool isForm(const blocks::WindowSpec& spec, const char* form) { return std::strcmp(spec.form, form) == 0; }

}  // namespace

void registerBlockWindows(MainWindow& window, ParameterModel& model, HelpSeam& help, BlockWindowEnvironment environment)
{
    const QString wizard = QStringLiteral("FormWizardIO");
    // Built once from the locale and copied by value into every opener.
    const DateTimeText texts(environment.locale);
    for (const blocks::WindowSpec* spec : blocks::allWindowSpecs()) {
        // window, model and help are captured by reference, so they must outlive the registry's
        // openers.
        window.windows().setWindowOpener(QString::fromUtf8(spec->form), [&window, &model, &help, spec, wizard, texts,
                                                                         clock = environment.clock]() -> QWidget* {
            // A numbered window reads its number from FormArgument, which the menu has just set.
            const int instance = spec->numbered() ? window.FormArgument : 0;
            // Whether the I/O tutorial is offered is asked again each time it is needed, through
            // the opener registry.
            blocks::BlockWindowServices services{
                .help = &help,
                .runIOTutorel = [&window] { window.tutorelIO(); },
                .ioTutorelAvailable = [&window, wizard] { return window.windows().hasOpener(wizard); },
            };
            auto* block = new blocks::BlockWindow(model, *spec, instance, std::move(services));
            // The block re-checks the tutorial's availability whenever openers change; the
            // connection ends when the block is destroyed.
            QObject::connect(&window.windows(), &WindowRegistry::openersChanged, block,
                             &blocks::BlockWindow::updateIOTutorel);
            for (const WindowEmulation& emulation : kEmulations)
                if (isForm(*spec, emulation.form))
                    block->model().setEmulation(emulation.make(model));
            if (isForm(*spec, "FormFaultLog"))
                blocks::addFaultLogControls(*block, texts);
            else if (isForm(*spec, "FormDateTime"))
                blocks::addDateTimeControls(*block, texts, clock);
            return block->wrapInSubWindow();
        });
    }

    // With no store factory in the environment, each Custom window gets its own settings store.
    window.windows().setWindowOpener(QStringLiteral("FormCustom"), [&model, &help, customStore = environment.customStore]() -> QWidget* {
        std::unique_ptr<blocks::CustomSlotStore> store =
            customStore ? customStore() : std::make_unique<blocks::SettingsCustomSlotStore>();
        return (new blocks::FormCustom(model, std::move(store), &help))->wrapInSubWindow();
    });

    // The list's Print and File > Print run one command.
    window.windows().setWindowOpener(QStringLiteral("FormViewParameters"), [&window, &model]() -> QWidget* {
        // FormArgument picks the view (0 every parameter, 1 the changed ones); this window is
        // returned without an MDI frame.
        return new blocks::FormViewParameters(model, window.FormArgument, [&window] {
            if (QAction* print = window.action("mnuFilePrint"))
                print->trigger();
        });
    });
}

}  // namespace vantrel
