/*
 * Builds the list of windows the fit checks walk: each entry pairs a name with a factory that
 * takes a WindowContext and returns an unshown top-level widget in a prepared state.
 * builtInWindows gathers the hand-written entries, then the value editor for a link parameter and
 * for each of 32 display types, then each page of the basic and I/O wizards. windowCatalogue
 * appends the entries added through registerWindow, once, on its first call. Objects a window
 * refers to but does not own go into the context's keep list, so they outlive the window.
 * walkWizardTo fills entries the wizard's checks accept and presses Next until the wanted page
 * shows.
 */
#include "shell/WindowCatalogue.h"

#include "compare/ui/FormCompare.h"
#include "journal/JournalStore.h"
#include "journal/ui/FormChangeJournal.h"
#include "emulation/ui/FormIOSimulator.h"
#include "emulation/ui/FormVirtualOperator.h"
#include "emulation/ui/FormVirtualOperatorSetup.h"
#include "link/TransferMonitor.h"
#include "link/ui/FormCommunications.h"
#include "link/ui/FormProgressBar.h"
#include "link/ui/FormSelectCommMode.h"
#include "model/DriveModelList.h"
#include "model/ParameterFileFormat.h"
#include "model/StringTables.h"
#include "model/ui/FormModifyParameterValue.h"
#include "model/ui/FormNotes.h"
#include "shell/AboutDialog.h"
#include "shell/FormColorSettings.h"
#include "shell/FormSelectDriveModel.h"
#include "shell/GettingStartedWindow.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "trend/ui/AddTraceDialog.h"
#include "trend/ui/FormTrend.h"
#include "wizards/ui/FormWizardBasic.h"
#include "wizards/ui/FormWizardIO.h"

#include <QAction>
#include <QMdiArea>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// The value editor lays itself out by the display type of the parameter it edits; one probe
// tag takes each type in turn.
constexpr int kProbeTag = 100;

// The editor is given only the model, so the tag and value it edits go through the state's
// ModifyTag and ModifyValue, which must be set before the form is built.
std::unique_ptr<QWidget> valueEditor(WindowContext& c, std::uint32_t attributes)
{
    // at() throws if the shipped presets hold no tag 100, so every value-editor entry relies on
    // that tag existing.
    ParamRecord& probe = c.state.Params.at(kProbeTag);
    probe.Attributes = attributes;
    probe.Value = 1;
    // With the link attribute, the range is set to the tag indices 0 to ParamsUB; other types keep
    // the probe's preset limits.
    if (attributes & AttrLink) {
        probe.Min = 0;
        probe.Max = c.state.ParamsUB;
    }
    c.state.ModifyTag = kProbeTag;
    c.state.ModifyValue = probe.Value;
    return std::make_unique<FormModifyParameterValue>(c.model, nullptr);
}

// The trend with its settings in a folder of its own, and with its eight traces of the longest
// names sampled a few times.
std::unique_ptr<QWidget> trendWindow(WindowContext& c, bool full)
{
    // The folder is held in keep so it, and the settings file in it, outlast the trend window;
    // otherwise the folder would be removed when this function returns.
    auto dir = std::make_shared<QTemporaryDir>();
    c.keep.push_back(dir);
    TrendEnvironment environment;
    environment.settingsFile = dir->filePath(QStringLiteral("Vantrel.ini"));
    // The clock reads a counter the lambda shares with this function, so the loop below advances
    // time between ticks: four ticks sample at 0, 0.5, 1.0 and 1.5.
    auto now = std::make_shared<double>(0);
    environment.clock = [now] { return *now; };
    auto w = std::make_unique<FormTrend>(c.model, nullptr, std::move(environment));
    if (full) {
        std::vector<int> tags;
        for (int tag = 0; tag <= c.state.PresetsUB; ++tag)
            tags.push_back(tag);
        // Sorting by name length, longest first, with stable_sort keeps tied tags in index order,
        // so the same eight tags are picked on every run. It needs at least eight tags, PresetsUB
        // of 7 or more.
        std::stable_sort(tags.begin(), tags.end(), [&c](int a, int b) {
            return c.model.record(a).Name.size() > c.model.record(b).Name.size();
        });
        for (int k = 0; k < 8; ++k)
            w->addTag(tags[static_cast<std::size_t>(k)]);
        for (int k = 0; k < 4; ++k) {
            w->tick(false);
            *now += 0.5;
        }
        // Refreshing after the samples lets the traces and their captions be laid out before the
        // window is checked.
        w->refresh();
    }
    return w;
}

// Yields 33 entries: the link parameter first, then display types 0 to 31. The attributes carry
// the display type from bit 5 up and 3 in the low bits; type 4 gives (4 << 5) | 3 = 131.
std::vector<CatalogueWindow> valueEditors()
{
    std::vector<CatalogueWindow> list;
    list.push_back({QStringLiteral("FormModifyParameterValue, link parameter"), [](WindowContext& c) {
                        return valueEditor(c, (DisplayTypeParameterNumber << 5) | AttrLink);
                    }});
    for (std::uint32_t type = 0; type < 32; ++type) {
        list.push_back({QStringLiteral("FormModifyParameterValue, display type %1").arg(type),
                        [type](WindowContext& c) { return valueEditor(c, (type << 5) | 3); }});
    }
    return list;
}

std::unique_ptr<QWidget> progressWindow(WindowContext& c, TransferMode mode)
{
    // The port is opened and the controller told before the monitor is built on it, so the
    // controller has already seen the status change.
    c.port.open(QStringLiteral("/dev/ttyS0"));
    c.online.OnComStatusChange();
    auto monitor = std::make_shared<TransferMonitor>(c.online, mode);
    // FormProgressBar takes the monitor by reference, so keep owns it for as long as the context
    // lives.
    c.keep.push_back(monitor);
    return std::make_unique<FormProgressBar>(*monitor);
}

// The virtual operator panel with its longest default captions and one assigned channel of each
// kind; it and the channel it hands over outlive the windows built on it.
FormVirtualOperator* operatorPanel(WindowContext& c)
{
    // The panel takes this byte by reference; keeping it in keep makes it outlast every window
    // built on the panel.
    auto argument = std::make_shared<std::uint8_t>(0);
    c.keep.push_back(argument);
    // Channels 0 and 11 are the two the setup entries below open: 0 for the signal case, 11 for
    // the digital case with a list.
    c.state.VirtualSettings[0] = VirtualSetting{48, 0, 1000, 0};
    c.state.VirtualSettings[11] = VirtualSetting{239, 0, 1, 0};
    // The caller owns the returned panel and wraps it in a unique_ptr or a shared_ptr.
    return new FormVirtualOperator(c.model, nullptr, *argument);
}

// Declared here because builtInWindows uses them before their definitions below.
std::vector<CatalogueWindow> basicWizardPages();
std::vector<CatalogueWindow> ioWizardPages();

// Order of the result: the hand-written entries, then the value editors, then the basic wizard's
// pages, then the I/O wizard's.
std::vector<CatalogueWindow> builtInWindows()
{
    std::vector<CatalogueWindow> list = {
        {QStringLiteral("FormCommunications"),
         [](WindowContext& c) {
             return std::make_unique<FormCommunications>(c.online, nullptr, nullptr, [] {
                 return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
             });
         }},
        {QStringLiteral("FormSelectCommMode, online"),
         [](WindowContext& c) { return std::make_unique<FormSelectCommMode>(c.model, nullptr); }},
        {QStringLiteral("FormSelectCommMode, offline with the model list"),
         [](WindowContext& c) {
             auto form = std::make_unique<FormSelectCommMode>(c.model, nullptr);
             // This entry differs from the online one only in this option being checked before the
             // window is shown.
             form->findChild<QRadioButton*>(QStringLiteral("OptionSerialCommMode1"))->setChecked(true);
             return form;
         }},
        {QStringLiteral("FormSelectDriveModel"),
         [](WindowContext& c) { return std::make_unique<FormSelectDriveModel>(c.model, nullptr); }},
        {QStringLiteral("FormColorSettings"),
         [](WindowContext& c) { return std::make_unique<FormColorSettings>(c.state, nullptr); }},
        {QStringLiteral("FormNotes"),
         [](WindowContext& c) {
             c.state.Notes = QStringLiteral("Line 3 extruder drive, commissioned with the tacho feedback.");
             return std::make_unique<FormNotes>(c.model, ShowHelp{}, nullptr);
         }},
        {QStringLiteral("FormAbout"),
         [](WindowContext& c) { return std::make_unique<AboutDialog>(c.fakes.messages, nullptr, [] { return true; }); }},
        {QStringLiteral("FormGettingStarted in a main window's area"),
         [](WindowContext&) -> std::unique_ptr<QWidget> {
             // The getting started window opens inside an area, so the area is sized, shown and
             // returned; the checks then walk the window as a child of the area.
             auto area = std::make_unique<QMdiArea>();
             area->resize(800, 560);
             area->show();
             // Parented to the area, the action is deleted with it.
             auto* showTips = new QAction(QStringLiteral("Show Tips on Startup"), area.get());
             showTips->setCheckable(true);
             GettingStartedWindow::open(area.get(), showTips);
             return area;
         }},
        {QStringLiteral("MDIFormMain with its status panels"),
         [](WindowContext& c) {
             auto main = std::make_unique<MainWindow>();
             main->attachModel(c.model);
             main->resize(800, 560);
             // The longest texts of the panels that are as wide as their longest text.
             c.state.Params.at(TagDriveModel).Value = 17;
             // The tick comes after the value is set, so the status panels show the text for model
             // 17 before the check.
             main->emulationTick();
             return main;
         }},
        {QStringLiteral("FormCompare with a file of another model and fewer tags"),
         [](WindowContext& c) {
             auto dir = std::make_shared<QTemporaryDir>();
             c.keep.push_back(dir);
             ParameterFileContent content;
             content.Settings = shippedPresets();
             // Cut to 420 settings, the file carries tags 0 to 419 only.
             content.Settings.resize(420);
             content.Settings[TagDriveModel].Value = 3;
             content.Settings[40].Value = 5000;  // outside the limits: the longest reason
             content.Settings[100].Value = -10000;
             content.Channels = VirtualSettingArray{};
             const QString path = dir->filePath(QStringLiteral("commissioning line 4.prm"));
             EXPECT_FALSE(writeParameterFile(path, content));
             auto form = std::make_unique<compare::FormCompare>(
                 c.model, &c.online, nullptr, compare::CompareWindowHooks{[path] { return std::optional<QString>(path); }, {}});
             form->start();
             return std::unique_ptr<QWidget>(std::move(form));
         }},
        {QStringLiteral("FormChangeJournal with entries"),
         [](WindowContext& c) {
             auto dir = std::make_shared<QTemporaryDir>();
             c.keep.push_back(dir);
             QString error;
             // If opening fails, the failure is recorded with its message and the form gets a null
             // store.
             std::shared_ptr<journal::JournalStore> store =
                 journal::JournalStore::open(dir->filePath(QStringLiteral("journal.sqlite")), &error);
             EXPECT_TRUE(store) << error.toStdString();
             c.keep.push_back(store);
             if (store) {
                 journal::JournalEntry e;
                 // The action and the entry share one timestamp, in milliseconds.
                 e.action = store->newAction(QStringLiteral("Basic Setup Wizard: Finish"), 1'796'892'000'000);
                 e.timeMs = 1'796'892'000'000;
                 e.drive = {QStringLiteral("socket://drive-server.line4:4001"), QStringLiteral("Line 4 Press 2"), {}, {}, {}};
                 e.source = QStringLiteral("Basic Setup Wizard: Finish");
                 e.tag = 100;
                 e.name = c.model.record(100).Name;
                 e.rawSent = -10000;
                 e.sent = QStringLiteral("-100.00 %");
                 // A nonzero return from addEntry is taken as the entry being stored.
                 EXPECT_NE(store->addEntry(e), 0);
             }
             return std::make_unique<journal::FormChangeJournal>(c.model, store.get(), nullptr, journal::ChangeJournalHooks{});
         }},
        {QStringLiteral("FormChangeJournal without a journal"),
         [](WindowContext& c) {
             // Here the store is null and the last argument carries the text of why the journal
             // could not be opened.
             return std::make_unique<journal::FormChangeJournal>(
                 c.model, nullptr, nullptr, journal::ChangeJournalHooks{},
                 QStringLiteral("The change journal /home/engineer/.local/share/Vantrel/journal.sqlite cannot be "
                                "opened: it is read-only (Read-only file system)."));
         }},
        {QStringLiteral("FormIOSimulator"),
         [](WindowContext& c) { return std::make_unique<FormIOSimulator>(c.model, nullptr); }},
        {QStringLiteral("FormVirtualOperator"),
         [](WindowContext& c) { return std::unique_ptr<QWidget>(operatorPanel(c)); }},
        {QStringLiteral("FormVirtualOperatorSetup, signal"),
         [](WindowContext& c) {
             // The panel sits in keep because the setup window is given its logic and must not
             // outlive it.
             std::shared_ptr<FormVirtualOperator> panel(operatorPanel(c));
             c.keep.push_back(panel);
             return std::make_unique<FormVirtualOperatorSetup>(c.model, panel->logic(), 0, nullptr, nullptr);
         }},
        {QStringLiteral("FormVirtualOperatorSetup, digital with a list"),
         [](WindowContext& c) {
             std::shared_ptr<FormVirtualOperator> panel(operatorPanel(c));
             c.keep.push_back(panel);
             return std::make_unique<FormVirtualOperatorSetup>(c.model, panel->logic(), 11, nullptr, nullptr);
         }},
        {QStringLiteral("FormTrend, empty"), [](WindowContext& c) { return trendWindow(c, false); }},
        {QStringLiteral("FormTrend, eight traces"), [](WindowContext& c) { return trendWindow(c, true); }},
        {QStringLiteral("FormAddTrace"),
         [](WindowContext& c) { return std::make_unique<AddTraceDialog>(c.model, 8, nullptr); }},
        {QStringLiteral("FormProgressBar, read-all"),
         [](WindowContext& c) { return progressWindow(c, TransferMode::ReadAll); }},
        {QStringLiteral("FormProgressBar, write-all"),
         [](WindowContext& c) { return progressWindow(c, TransferMode::WriteAll); }},
    };
    // The generated entries follow the hand-written ones, in this order.
    for (CatalogueWindow& editor : valueEditors())
        list.push_back(std::move(editor));
    for (CatalogueWindow& page : basicWizardPages())
        list.push_back(std::move(page));
    for (CatalogueWindow& page : ioWizardPages())
        list.push_back(std::move(page));
    return list;
}

// The basic wizard on each of its pages, walked there with Next and motor data the checks accept.
std::vector<CatalogueWindow> basicWizardPages()
{
    // One help recorder, static so that it outlives every basic-wizard window built from these
    // entries.
    static RecordingHelp help;
    std::vector<CatalogueWindow> list;
    for (int shown = 0; shown < 12; ++shown) {
        // The last page twice: offline, and online with its longer text.
        const bool online = shown == 11;
        const int page = online ? 10 : shown;
        list.push_back({QStringLiteral("FormWizardBasic, page %1%2").arg(page).arg(online ? QStringLiteral(" online") : QString()),
                        [page, online](WindowContext& c) {
                            // The drive model is applied before the wizard is built, since the
                            // walk through the basic wizard's motor data needs one.
                            ApplyDriveModel(c.model, 3);
                            if (online) {
                                c.port.open(QStringLiteral("/dev/ttyS0"));
                                c.online.OnComStatusChange();
                            }
                            auto w = std::make_unique<wizards::FormWizardBasic>(c.model, help);
                            walkWizardTo(*w, page);
                            return w;
                        }});
    }
    return list;
}

// A function-local static is built on first use, so registerWindow calls made at namespace scope
// from other files work whatever the order of static initialisation.
std::vector<CatalogueWindow>& registeredWindows()
{
    static std::vector<CatalogueWindow> windows;
    return windows;
}

// The I/O wizard on each of its pages: analog input 1 for pages 2 to 6 and 10, analog output 1
// for pages 7 to 9, with entries the checks accept.
std::vector<CatalogueWindow> ioWizardPages()
{
    static RecordingHelp help;
    std::vector<CatalogueWindow> list;
    // Pages 0 to 10, one entry each, 11 in all.
    for (int page = 0; page <= 10; ++page) {
        list.push_back({QStringLiteral("FormWizardIO, page %1").arg(page), [page](WindowContext& c) {
                            auto w = std::make_unique<wizards::FormWizardIO>(c.model, help);
                            walkWizardTo(*w, page);
                            return w;
                        }});
    }
    return list;
}

}  // namespace

// The model starts from an in-memory copy of the shipped presets, and the seam is pointed at this
// context's controller for as long as the context lives.
WindowContext::WindowContext()
{
    InMemoryPresets presets(shippedPresets());
    model.InitGlobals(presets);
    fakes.seam.online = &online;
}

// The port is closed and the controller told while both still exist; then the seam is pointed back
// at the fakes' own controller.
WindowContext::~WindowContext()
{
    if (port.isOpen()) {
        port.close();
        online.OnComStatusChange();
    }
    fakes.seam.online = &fakes.online;
}

const std::vector<CatalogueWindow>& windowCatalogue()
{
    // Built once, on the first call: windows registered after that call are not in the list.
    static const std::vector<CatalogueWindow> windows = [] {
        std::vector<CatalogueWindow> all = builtInWindows();
        all.insert(all.end(), registeredWindows().begin(), registeredWindows().end());
        return all;
    }();
    return windows;
}

// Always returns true, so its result can initialise a namespace-scope constant.
bool registerWindow(CatalogueWindow window)
{
    registeredWindows().push_back(std::move(window));
    return true;
}

bool walkWizardTo(wizards::WizardDialog& wizard, int page)
{
    // findChild searches the whole dialog, so fields on pages not yet shown are found too.
    const auto fill = [&wizard](const QString& name, const char* text) {
        wizard.findChild<QLineEdit*>(name)->setText(QString::fromLatin1(text));
    };
    const bool io = qobject_cast<wizards::FormWizardIO*>(&wizard) != nullptr;
    // The I/O entries are filled once, before the first Next, and hold on every page the walk
    // passes.
    if (io) {
        fill(QStringLiteral("TextCal(0)"), "0");
        fill(QStringLiteral("TextCal(1)"), "4095");
        fill(QStringLiteral("TextBiasGain(0)"), "0");
        fill(QStringLiteral("TextBiasGain(1)"), "100");
        fill(QStringLiteral("TextOutputBiasGain(0)"), "0");
        fill(QStringLiteral("TextOutputBiasGain(1)"), "10");
    }
    while (wizard.shownPage() != page) {
        // Choosing the outputs option on page 1 sends the walk to analog output 1's pages, 7 to 9.
        if (io && wizard.shownPage() == 1 && page >= 7 && page <= 9)
            wizard.findChild<QRadioButton*>(QStringLiteral("OptionInputsOutputs(1)"))->click();
        // The basic wizard's motor data is filled on page 3, before Next leaves it.
        if (!io && wizard.shownPage() == 3) {
            const char* const data[] = {"25", "240", "1750", "6", "3"};
            for (int row = 0; row < 5; ++row)
                fill(QStringLiteral("TextMotorData(%1)").arg(row), data[row]);
        }
        const int before = wizard.shownPage();
        wizard.navButton(wizards::WizardDialog::Next)->click();
        // A Next that leaves the page unchanged ends the walk with false, so a page that can't be
        // reached stops the loop instead of spinning.
        if (wizard.shownPage() == before)
            return false;
    }
    return true;
}

}  // namespace vantrel::test
