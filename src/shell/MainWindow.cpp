/*
 * Builds the program's main window: an MDI work area, a menu bar grown from the kMenuTree table, a
 * status bar of five panels with an extra online-port label, and timers for the clock and the
 * emulation tick. Every leaf menu entry calls runCommand with its object name, which looks up a
 * handler in commands_. Handlers come from connectHandlers or from setCommand. refreshMenuStates
 * works out each entry's enabled state from entries_, commands_, the registry's openers and the
 * online state, and it runs again after every command and after each change to those inputs. Move,
 * resize and state-change events keep normalPlacement_ current; applyPlacement seeds it and
 * placementToStore reads it back.
 */
#include "shell/MainWindow.h"
#include "widgets/WaitCursor.h"

#include "desktop/ProgramIcon.h"
#include "model/DateTimeText.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"
#include "shell/FormColorSettings.h"
#include "shell/FormSelectDriveModel.h"
#include "shell/GettingStartedWindow.h"
#include "shell/MdiArrange.h"
#include "shell/Settings.h"
#include "shell/WorkArea.h"
#include "widgets/Twips.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>

namespace vantrel {
namespace {

// The menu tree as it reads on screen. A row followed by deeper rows is a menu; "-" is a
// separator. needs: nullptr for entries this window handles itself, "" for a command connected
// with setCommand, otherwise the window whose opener enables the entry.
struct MenuRow {
    // Nesting level. 0 is a menu-bar title, and a row's parent is the nearest earlier row one
    // level shallower.
    int depth;
    // The action's object name, the key in actions_ (and in menus_ for menus), and the key
    // runCommand looks up.
    const char* name;
    // Display text, with & marking the mnemonic; exactly "-" makes a separator.
    const char* caption;
    // Key-sequence text parsed by QKeySequence; only leaf entries read it.
    const char* shortcut = nullptr;
    // buildMenus maps a null pointer to Needs::Nothing, an empty string to Needs::Command, and any
    // other text to Needs::Opener with that text as the opener name.
    const char* needs = nullptr;
};

// Not null but empty. buildMenus tests its first character to tell it apart from nullptr.
constexpr const char* kCommand = "";

// clang-format off
const MenuRow kMenuTree[] = {
    {0, "mnuFile", "&File"},
    {1, "mnuFileNew", "&New", "Ctrl+N", kCommand},
    {1, "mnuFileOpen", "&Open...", "Ctrl+O", kCommand},
    {1, "mnuFileSave(0)", "&Save", "Ctrl+S", kCommand},
    {1, "mnuFileSave(1)", "Save &As...", nullptr, kCommand},
    {1, "mnuFileSeparator(0)", "-"},
    {1, "mnuFileRead", "&Read Settings from Drive", nullptr, kCommand},
    {1, "mnuFileWrite", "&Write Settings to Drive", nullptr, kCommand},
    {1, "mnuSettingsSeparator", "-"},
    {1, "mnuFileNotes", "No&tes", nullptr, kCommand},
    {1, "mnuPrintSeparator", "-"},
    {1, "mnuFilePrint", "&Print...", "Ctrl+P", kCommand},
    {1, "mnuExitSeparator", "-"},
    {1, "mnuFileExit", "E&xit"},
    {0, "mnuOptions", "&Options"},
    {1, "mnuOptionsCommunications", "&Communications", nullptr, kCommand},
    {1, "mnuOptionsColorSettings", "Color &Settings"},
    {1, "mnuOptionsShowTipsonStartup", "Show Tips on Startup"},
    {0, "mnuBlock", "&Blocks"},
    {1, "mnuBlockAccelDecel", "&Accel/Decel", nullptr, "FormAccelDecel"},
    {1, "mnuBlockApplications", "Applicatio&ns"},
    {2, "mnuBlockAuxPI", "A&ux PI Loop", nullptr, "FormAuxPI"},
    {2, "mnuBlockWSCalc", "&Winder Speed Calculator", nullptr, "FormWinderSpeedCalculator"},
    {1, "mnuBlockCalibration", "&Calibration", nullptr, "FormCalibration"},
    {1, "mnuBlockCloop", "Cu&rrent Loop", nullptr, "FormCurrentLoop"},
    {1, "mnuBlockDiagnostics", "&Diagnostics", nullptr, "FormDiagnostics"},
    {1, "mnuBlockFaultLog", "&Fault Log", nullptr, "FormFaultLog"},
    {1, "mnuBlockFaultLogic", "Fault Lo&gic", nullptr, "FormFaultLogic"},
    {1, "mnuBlockFieldCrossover", "Fie&ld Crossover", nullptr, "FormFieldCrossover"},
    {1, "mnuBlockFloop", "Field Loo&p", nullptr, "FormFieldLoop"},
    {1, "mnuBlockInputs", "&Inputs"},
    {2, "mnuBlockAnalogInputs", "&Analog Inputs"},
    {3, "mnuBlockAnalogInputsAll", "&All", nullptr, "FormAnalogInputs"},
    {3, "mnuBlockAnalogInput(1)", "Analog Input &1", nullptr, "FormAnalogInputs"},
    {3, "mnuBlockAnalogInput(2)", "Analog Input &2", nullptr, "FormAnalogInputs"},
    {3, "mnuBlockAnalogInput(3)", "Analog Input &3", nullptr, "FormAnalogInputs"},
    {3, "mnuBlockAnalogInput(4)", "Analog Input &4", nullptr, "FormAnalogInputs"},
    {3, "mnuBlockAnalogInput(5)", "Analog Input &5", nullptr, "FormAnalogInputs"},
    {2, "mnuBlockDigitalInputs", "&Digital Inputs"},
    {3, "mnuBlockDigitalInputsAll", "&All", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(1)", "Digital Input &1", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(2)", "Digital Input &2", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(3)", "Digital Input &3", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(4)", "Digital Input &4", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(5)", "Digital Input &5", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(6)", "Digital Input &6", nullptr, "FormDigitalInputs"},
    {3, "mnuBlockDigitalInput(7)", "Digital Input &7", nullptr, "FormDigitalInputs"},
    {2, "mnuBlockFreqInput", "&Frequency Input", nullptr, "FormFreqInput"},
    {1, "mnuBlockMisc", "&Miscellaneous"},
    {2, "mnuBlockAuxillary", "&Auxillary", nullptr, "FormAux"},
    {2, "mnuBlockDateTime", "&Date/Time", nullptr, "FormDateTime"},
    {2, "mnuBlockInternalLinks", "&Internal Links", nullptr, "FormInternalLinks"},
    {2, "mnuBlockMinMax", "&Min/Max", nullptr, "FormMinMax"},
    {2, "mnuBlockMOP", "M&OP", nullptr, "FormMOP"},
    {2, "mnuBlockSystem", "&System", nullptr, "FormSystem"},
    {2, "mnuBlockTimer", "&Timer", nullptr, "FormTimer"},
    {2, "mnuBlockthresholds", "T&hresholds"},
    {3, "mnuBlockMiscThresholdAll", "A&ll", nullptr, "FormThresholds"},
    {3, "mnuBlockMiscThreshold(0)", "Threshold &A", nullptr, "FormThresholds"},
    {3, "mnuBlockMiscThreshold(1)", "Threshold &B", nullptr, "FormThresholds"},
    {1, "mnuBlockOutputs", "&Outputs"},
    {2, "mnuBlockAnalogOut", "&Analog Outputs"},
    {3, "mnuBlockAnalogOutputsAll", "&All", nullptr, "FormAnalogOutputs"},
    {3, "mnuBlockAnalogOutput(1)", "Analog Output &1", nullptr, "FormAnalogOutputs"},
    {3, "mnuBlockAnalogOutput(2)", "Analog Output &2", nullptr, "FormAnalogOutputs"},
    {2, "mnuBlockFreqDigOutput", "&Frequency/Digital Output", nullptr, "FormFreqDigOutput"},
    {2, "mnuBlockRelayOutputs", "&Relay Outputs"},
    {3, "mnuBlockRelayOutputsAll", "&All", nullptr, "FormRelayOutputs"},
    {3, "mnuBlockRelayOutput(1)", "Relay Output &1", nullptr, "FormRelayOutputs"},
    {3, "mnuBlockRelayOutput(2)", "Relay Output &2", nullptr, "FormRelayOutputs"},
    {3, "mnuBlockRelayOutput(3)", "Relay Output &3", nullptr, "FormRelayOutputs"},
    {1, "mnuBlockSetpointS", "&Setpoints", nullptr, "FormSetpoints"},
    {1, "mnuBlockSetpointSum", "Se&tpoint Sum", nullptr, "FormSetpointSum"},
    {1, "mnuBlockStartStopLogic", "Start/Stop Log&ic", nullptr, "FormStartStopLogic"},
    {1, "mnuBlockVloop", "&Velocity Loop", nullptr, "FormVelocityLoop"},
    {1, "mnuBlockZeroSpeed", "&Zero Speed Logic", nullptr, "FormZeroSpeedLogic"},
    {1, "mnuViewSeparator", "-"},
    {1, "mnuBlockCustom", "C&ustom", nullptr, "FormCustom"},
    {0, "mnuTools", "&Tools"},
    {1, "mnuToolsOnline", "&Online", nullptr, kCommand},
    {1, "mnuToolsSelectModel", "&Select Drive Model..."},
    {1, "mnuListParameters(0)", "List &All Parameters", nullptr, "FormViewParameters"},
    {1, "mnuListParameters(1)", "List Parameters &Changed from Defaults...", nullptr, "FormViewParameters"},
    {1, "mnuToolsCompare", "Co&mpare...", nullptr, "FormCompare"},
    {1, "mnuToolsChangeJournal", "Change &Journal...", nullptr, "FormChangeJournal"},
    {1, "mnuToolsSeparator", "-"},
    {1, "mnuToolsReInitDrive(1)", "Re-&Initialize Drive", nullptr, kCommand},
    {1, "mnuToolsReInitDrive(2)", "&Reset Drive", nullptr, kCommand},
    {1, "mnuToolsLoadDrive", "&Load Drive Parameters from EE", nullptr, kCommand},
    {1, "mnuToolsSaveDrive", "S&ave Drive Parameters to EE", nullptr, kCommand},
    {1, "mnuToolsSeparator2", "-"},
    {1, "mnuToolsIOSimulator", "I/O Simulator", nullptr, "FormIOSimulator"},
    {1, "mnuToolsVirtualOperator", "Virtual Operator", nullptr, "FormVirtualOperator"},
    {1, "mnuToolsTrend", "&Trend...", nullptr, "FormTrend"},
    {0, "mnuTutorels", "&Tutorels"},
    {1, "mnuTutorelsBasic", "&Basic Setup...", nullptr, "FormWizardBasic"},
    {1, "mnuTutorelIO", "&Inputs/Outputs...", nullptr, "FormWizardIO"},
    {0, "mnuDebug", "Debug"},
    {1, "mnuDebugDebug", "&Debug"},
    {1, "mnuDebugShowall", "&Show All"},
    {0, "mnuCheckout", "&Checkout"},
    {1, "mnuCheckoutCheckout", "&Checkout"},
    {0, "mnuWindow", "&Window"},
    {1, "mnuWindowCascade", "&Cascade"},
    {1, "mnuWindowTileHorizontal", "Tile &Horizontal"},
    {1, "mnuWindowTileVertical", "Tile &Vertical"},
    {1, "mnuWindowArrangeIcons", "&Arrange Icons"},
    {1, "mnuWindowSeparator", "-"},
    {1, "mnuWindowMinimizeAll", "&Minimize All"},
    {1, "mnuWindowRestoreAll", "&Restore All"},
    {1, "mnuWindowCloseAll", "C&lose All"},
    {0, "mnuHelp", "&Help"},
    {1, "mnuHelpContents", "&Contents", nullptr, kCommand},
    {1, "mnuHelpSearch", "&Search for Help On...", nullptr, kCommand},
    {1, "mnuVelmaroxWeb", "&Velmarox on the Web", nullptr, kCommand},
    {1, "mnuHelpZolteQelManual", "&Zolte Qel Manual", nullptr, kCommand},
    {1, "mnuHelpAbout", "&About...", nullptr, kCommand},
};
// clang-format on

// Entries that change with the port state (the rest keep their design state).
constexpr std::array kOfflineOnly{"mnuFileNew", "mnuFileRead", "mnuFileWrite", "mnuToolsSelectModel",
                                  "mnuToolsIOSimulator"};
// Entries enabled only while online; kOfflineOnly holds the reverse. A name found in neither list
// keeps OnlineRule::Always.
constexpr std::array kOnlineOnly{"mnuToolsReInitDrive(1)", "mnuToolsReInitDrive(2)", "mnuToolsLoadDrive",
                                 "mnuToolsSaveDrive"};

// Compares by text rather than by pointer, with a linear scan that suits these short lists.
template <std::size_t N>
bool listed(const std::array<const char*, N>& names, const QString& name)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// The hourglass shown while a wizard loads; its load handler normally restores the pointer, and
// this puts it back if the wizard did not.
const QString kPanelKeys[] = {QStringLiteral("ComStatus"), QStringLiteral("DriveStatus"),
                              QStringLiteral("DriveModel"), QStringLiteral("Date"), QStringLiteral("Time")};

// The menu bar, marking the title that holds the keyboard. A tap of Alt, F10, or Esc out of an
// open menu leaves the bar in its keyboard mode, where the arrows, Return and the letters work
// on the current title; the style marks a title only while its menu is open (Fusion draws the
// highlight for a title both selected and sunken), so in keyboard mode no title showed. There
// the current title is drawn as an open menu's.
class KeyboardMenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    // Adding Sunken to a selected title makes the style draw it as an open menu's. That is limited
    // to when the bar holds the focus, which happens only in keyboard mode.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenuBar::initStyleOption(option, action);
        // The bar has the keyboard only in keyboard mode; a title the mouse is over stays as the
        // style draws it.
        if (hasFocus() && (option->state & QStyle::State_Selected))
            option->state |= QStyle::State_Sunken;
    }
};

}  // namespace

// Construction order matters: the registry needs the work area, buildMenus must fill entries_
// before the first refreshMenuStates, and that refresh consults registry_.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIFormMain"));
    setWindowTitle(QStringLiteral("MDIFormMain"));
    // Child windows without an icon of their own show their parent's, so every MDI child has it.
    setWindowIcon(programIcon());
    mdi_ = new WorkArea(this);
    mdi_->setObjectName(QStringLiteral("MDIArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closing the active child gives the keyboard to the one used before it, not the oldest.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdi_);
    // The registry tracks the work area's child windows and reports which window openers exist;
    // menu entries marked with an opener depend on it.
    registry_ = new WindowRegistry(this, mdi_, this);
    // A normal place seen among a burst of window-manager events counts once the burst is over.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { normalPlacement_.settle(); });
    // Registering or dropping an opener changes which Blocks and Tools entries can be used, so the
    // menu states are refreshed.
    connect(registry_, &WindowRegistry::openersChanged, this, &MainWindow::refreshMenuStates);

    setMenuBar(new KeyboardMenuBar(this));
    buildMenus();
    buildStatusBar();
    // Fills commands_ without refreshing; the refreshMenuStates call below takes those handlers
    // into account.
    connectHandlers();

    emulationTimer_ = new QTimer(this);
    emulationTimer_->setObjectName(QStringLiteral("TimerEmulateQel"));
    // Created but not started; startEmulationTick starts it, at a 500 ms period.
    emulationTimer_->setInterval(500);
    connect(emulationTimer_, &QTimer::timeout, this, &MainWindow::emulationTick);

    refreshMenuStates();
    // The initial size is given in twips, converted to pixels for the screen.
    resize(pixelsFromTwips(11000), pixelsFromTwips(7000));
}

MainWindow::~MainWindow() = default;

// Until a model is attached, isOnline is false, the model dialogs do nothing and emulationTick
// returns early.
void MainWindow::attachModel(ParameterModel& model)
{
    model_ = &model;
    refreshMenuStates();
}

// One-based. 1 to 5 give ComStatus, DriveStatus, DriveModel, Date and Time; 0 or anything above 5
// returns nullptr. The port label is not counted.
QLabel* MainWindow::panel(int number) const
{
    return number >= 1 && number <= static_cast<int>(panels_.size()) ? panels_[static_cast<std::size_t>(number - 1)]
                                                                      : nullptr;
}

void MainWindow::buildMenus()
{
    // A stack of the menus open at each depth. Its last element is always the parent of the next
    // row.
    std::vector<QMenu*> open;  // the menu at each depth
    const int rows = static_cast<int>(std::size(kMenuTree));
    for (int i = 0; i < rows; ++i) {
        const MenuRow& row = kMenuTree[i];
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromLatin1(row.caption);
        // Trims the stack to the row's depth. Example: a depth-1 row after depth-3 rows leaves
        // only the depth-0 title, so the row joins that title's menu.
        open.resize(static_cast<std::size_t>(row.depth));
        // A row is a menu exactly when the next row is deeper. The last row of the table is
        // therefore always a leaf.
        const bool isMenu = i + 1 < rows && kMenuTree[i + 1].depth > row.depth;
        QAction* action = nullptr;
        if (isMenu) {
            QMenu* menu = row.depth == 0 ? menuBar()->addMenu(caption) : open.back()->addMenu(caption);
            menu->setObjectName(name);
            menus_.insert(name, menu);
            open.push_back(menu);
            action = menu->menuAction();
        } else if (caption == QLatin1String("-")) {
            action = open.back()->addSeparator();
        } else {
            action = open.back()->addAction(caption);
            if (row.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            // Each leaf runs runCommand, including entries with no handler yet. A click on one of
            // those only refreshes the menu states.
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        action->setObjectName(name);
        actions_.insert(name, action);

        // Defaults: no dependency, and enabled whatever the port state.
        EntryState state{action, Needs::Nothing, {}, OnlineRule::Always};
        if (row.needs)
            state.needs = *row.needs ? Needs::Opener : Needs::Command;
        if (state.needs == Needs::Opener)
            state.opener = QString::fromLatin1(row.needs);
        if (listed(kOfflineOnly, name))
            state.rule = OnlineRule::OfflineOnly;
        else if (listed(kOnlineOnly, name))
            state.rule = OnlineRule::OnlineOnly;
        entries_.push_back(state);
    }

    // Show Tips starts checked; the settings code can change it later through setShowTipsChecked.
    QAction* tips = actions_.value(QStringLiteral("mnuOptionsShowTipsonStartup"));
    tips->setCheckable(true);
    tips->setChecked(true);
    // Checkable so it can show the online state. refreshMenuStates sets the mark from isOnline,
    // not from the click.
    actions_.value(QStringLiteral("mnuToolsOnline"))->setCheckable(true);

    // The numbered window list is rebuilt each time the Window menu opens, so it always matches
    // the current children.
    connect(menus_.value(QStringLiteral("mnuWindow")), &QMenu::aboutToShow, this, &MainWindow::rebuildWindowList);
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarMain"));
    bar->setSizeGripEnabled(true);

    // Panels 1 to 3 are as wide as their longest text, so the bar does not jump as they change.
    QStringList longest[3] = {{QStringLiteral("ComStatus"), QStringLiteral("OnLine"), QStringLiteral("OffLine")},
                              {QStringLiteral("DriveStatus")},
                              {QStringLiteral("DriveModel")}};
    // Every drive-state name from 0 to 8 is measured, so panel 2 fits the longest one.
    for (int state = 0; state <= 8; ++state)
        longest[1].append(DriveStateName(state));
    for (int code = 0; code < ModelCodeCount; ++code)
        longest[2].append(ModelName(code));

    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(kPanelKeys[i]);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(4);
        // Only the first three panels get a fixed width. Date and Time share the remaining space
        // through their stretch of 1.
        if (i < 3) {
            label->setText(kPanelKeys[i]);
            label->ensurePolished();  // measured in the font it will show, a desktop's label font included
            int width = 0;
            for (const QString& text : longest[i])
                width = std::max(width, label->fontMetrics().horizontalAdvance(text));
            // The width is the widest candidate text, plus the indent and the frame on both sides,
            // plus 8 pixels of slack.
            label->setFixedWidth(width + 2 * label->indent() + 2 * label->frameWidth() + 8);
        }
        bar->addWidget(label, i < 3 ? 0 : 1);
        panels_.push_back(label);
        // The port label goes into the bar right after panel 1 but stays out of panels_, so panel
        // numbers and indices do not shift.
        if (i == 0) {
            // Which drive the program is online with: the five panels stay as they are, and this
            // one shows only while online, as wide as its text.
            portInUse_ = new QLabel(this);
            portInUse_->setObjectName(QStringLiteral("PortInUse"));
            portInUse_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            portInUse_->setIndent(4);
            portInUse_->hide();
            bar->addWidget(portInUse_);
        }
    }
    // Watched for double-clicks, which toggle the online state the same way Tools > Online does.
    panels_[0]->installEventFilter(this);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("TimerClock"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::updateClock);
    clockTimer_->start();
    // Called once right away, so the date and time panels are filled before the first one-second
    // tick.
    updateClock();
}

void MainWindow::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The system date and time formats are fetched on every tick.
    const DateTimeText texts = DateTimeText::system();
    panels_[3]->setText(texts.shortDate(now.date()));
    panels_[4]->setText(texts.shortTime(now.time()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panels_[0] && event->type() == QEvent::MouseButtonDblClick) {
        // Runs through runCommand, so the menu states are refreshed afterwards, just as for a menu
        // click.
        runCommand(QStringLiteral("mnuToolsOnline"));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // F10 opens the first menu with its first entry current, as on the other Linux desktops and
    // as its letter does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
        // Without the early return, the key would go to QMainWindow as well.
        openFirstMenu();
        return;
    }
    // F1 that no window took for a topic of its own (none is open, or the one with the keyboard
    // has none) opens the contents, as Help > Contents does.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // The key is consumed even when Contents is disabled, so F1 never reaches the base class.
        if (QAction* contents = actions_.value(QStringLiteral("mnuHelpContents")); contents && contents->isEnabled())
            runCommand(QStringLiteral("mnuHelpContents"));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::openFirstMenu()
{
    for (QAction* title : menuBar()->actions()) {
        // Skips hidden titles (for example the developer menus after hideDeveloperMenus), disabled
        // ones, and actions with no menu.
        if (!title->isVisible() || !title->isEnabled() || !title->menu())
            continue;
        // Opens the first usable title's menu; if no title qualifies, nothing happens.
        menuBar()->setActiveAction(title);
        QMenu* menu = title->menu();
        for (QAction* entry : menu->actions()) {
            if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator()) {
                // Highlights the first visible, enabled entry that is not a separator, so the
                // arrow keys and Return work on it straight away.
                menu->setActiveAction(entry);
                break;
            }
        }
        return;
    }
}

// Replaces any handler already stored under the same name, then refreshes so that a Needs::Command
// entry becomes enabled.
void MainWindow::setCommand(const QString& entry, std::function<void()> command)
{
    commands_.insert(entry, std::move(command));
    refreshMenuStates();
}

void MainWindow::runCommand(const QString& entry)
{
    // value() returns an empty std::function for an unknown name, and that empty function is not
    // called.
    if (const auto command = commands_.value(entry))
        command();
    // A command may have changed the port state; a cancelled toggle must not leave the check
    // mark that the click itself put there.
    refreshMenuStates();
}

bool MainWindow::isOnline() const
{
    // False with no model or with no online object in its seam.
    return model_ && model_->seam().online && model_->seam().online->isOnline();
}

MessagePrompt* MainWindow::messages() const
{
    return model_ ? model_->seam().messages : nullptr;
}

// The menu states are refreshed too, because the offline-only and online-only entries follow the
// port state.
void MainWindow::applyComStatus()
{
    panels_[0]->setText(isOnline() ? QStringLiteral("OnLine") : QStringLiteral("OffLine"));
    refreshMenuStates();
}

void MainWindow::showPortInUse(const QString& text)
{
    portInUse_->setText(text);
    portInUse_->setToolTip(text.isEmpty() ? QString() : QStringLiteral("Online on %1").arg(text));
    // An empty text hides the label and clears its tooltip, which is how the offline state is
    // shown.
    portInUse_->setVisible(!text.isEmpty());
}

void MainWindow::showStatusNote(const QString& text)
{
    constexpr int kStatusNoteMs = 5000;
    // The message clears itself after five seconds unless another message replaces it first.
    statusBar()->showMessage(text, kStatusNoteMs);
}

void MainWindow::refreshMenuStates()
{
    const bool online = isOnline();
    for (const EntryState& e : entries_) {
        bool available = true;
        // A command entry is usable only while a handler is registered under its own object name.
        if (e.needs == Needs::Command)
            available = commands_.contains(e.action->objectName());
        else if (e.needs == Needs::Opener)
            available = registry_->hasOpener(e.opener);
        // Always passes; otherwise the entry's rule must match the state. Example: an OfflineOnly
        // entry while online gives false == true, which is false, so it is disabled.
        const bool allowed = e.rule == OnlineRule::Always || (e.rule == OnlineRule::OnlineOnly) == online;
        e.action->setEnabled(available && allowed);
    }
    // Resets the check mark from the real state, undoing the toggle that a click on a checkable
    // action makes by itself.
    actions_.value(QStringLiteral("mnuToolsOnline"))->setChecked(online);
}

void MainWindow::hideDeveloperMenus()
{
    // Only the titles are hidden. Their entries stay in actions_ and entries_ and are still
    // refreshed.
    menus_.value(QStringLiteral("mnuDebug"))->menuAction()->setVisible(false);
    menus_.value(QStringLiteral("mnuCheckout"))->menuAction()->setVisible(false);
}

void MainWindow::startEmulationTick()
{
    emulationTimer_->start();
}

// Runs every 500 ms once started. It refreshes the drive panels, calls the emulation hook while
// offline, and emits emulationTicked with the online flag.
void MainWindow::emulationTick()
{
    if (!model_)
        return;
    const bool online = isOnline();
    // The drive-state panel is blanked while offline; the model panel always shows the model
    // record.
    panels_[1]->setText(online ? DriveStateName(model_->record(TagDriveState).Value) : QString());
    panels_[2]->setText(ModelName(model_->record(TagDriveModel).Value));
    // The hook runs only while offline, when there is no drive to supply values.
    if (!online && emulationHook_)
        emulationHook_();
    emit emulationTicked(online);
}

void MainWindow::setApplicationTitle(const QString& title)
{
    // Not the display name: Qt would add that to every window title.
    QCoreApplication::setApplicationName(title);
}

void MainWindow::applyPlacement(const WindowPlacement& placement, int state)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The saved placement is corrected against all screen geometries before use. With no primary
    // screen it is used unchanged.
    const WindowPlacement p = primary ? mendOffScreen(placement, screens, primary->geometry()) : placement;
    // move() places the frame, resize() sizes the window without it.
    move(p.left, p.top);
    resize(p.width, p.height);
    // Records the corrected placement as the normal place, ahead of the state change below.
    normalPlacement_.applied(p);
    // Any state value other than minimised or maximised gives a normal window.
    if (state == WindowStateMinimized)
        setWindowState(Qt::WindowMinimized);
    else if (state == WindowStateMaximized)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowNoState);
}

void MainWindow::setShowTipsChecked(bool checked)
{
    actions_.value(QStringLiteral("mnuOptionsShowTipsonStartup"))->setChecked(checked);
}

bool MainWindow::showTipsChecked() const
{
    return actions_.value(QStringLiteral("mnuOptionsShowTipsonStartup"))->isChecked();
}

void MainWindow::openTips()
{
    registry_->addSubWindow(GettingStartedWindow::open(mdi_, actions_.value(QStringLiteral("mnuOptionsShowTipsonStartup"))));
}

void MainWindow::observePlacement(NormalPlacement& placement) const
{
    // The platform window's own view, so the frame is the one the window manager gave last and
    // not one the widget took with an earlier move.
    const QWindow* handle = windowHandle();
    // Hidden windows and windows without a native handle are not observed, since their geometry
    // does not come from the window manager.
    if (isVisible() && handle)
        placement.observe(windowState(), handle->geometry(), handle->frameMargins());
}

WindowPlacement MainWindow::placementToStore() const
{
    // The normal place, in whatever state the window is: a maximised or minimised window opens
    // next time where it would return to.
    NormalPlacement now = normalPlacement_;
    observePlacement(now);
    return now.placement();
}

// Move, resize and state events each pass the current geometry to normalPlacement_, so it follows
// the window as the user changes it.
void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    observePlacement(normalPlacement_);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    observePlacement(normalPlacement_);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        observePlacement(normalPlacement_);
}

// Minimised is checked first, so a window minimised from maximised is stored as minimised.
int MainWindow::windowStateToStore() const
{
    if (isMinimized())
        return WindowStateMinimized;
    return isMaximized() ? WindowStateMaximized : WindowStateNormal;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close handler that returns false cancels the close and leaves every child window open.
    if (closeHandler_ && !closeHandler_()) {
        event->ignore();
        return;
    }
    // Each window closes through its own close path, so its close handler runs (block windows
    // release their poll counts); then the program ends whatever windows remain.
    registry_->closeAll();
    event->accept();
    // With a close handler installed, the event loop is also told to exit; without one, only the
    // window closes.
    if (closeHandler_)
        QCoreApplication::exit(0);
}

void MainWindow::connectHandlers()
{
    // Fills commands_ without refreshing the menu states; the constructor refreshes afterwards.
    auto on = [this](const QString& entry, std::function<void()> handler) {
        commands_.insert(entry, std::move(handler));
    };
    on(QStringLiteral("mnuFileExit"), [this] { close(); });
    on(QStringLiteral("mnuOptionsColorSettings"), [this] { openColorSettings(); });
    on(QStringLiteral("mnuToolsSelectModel"), [this] { openSelectDriveModel(); });

    // Blocks: single windows.
    const std::pair<const char*, const char*> singles[] = {
        {"mnuBlockAccelDecel", "FormAccelDecel"},     {"mnuBlockAuxPI", "FormAuxPI"},
        {"mnuBlockWSCalc", "FormWinderSpeedCalculator"}, {"mnuBlockCalibration", "FormCalibration"},
        {"mnuBlockCloop", "FormCurrentLoop"},         {"mnuBlockDiagnostics", "FormDiagnostics"},
        {"mnuBlockFaultLog", "FormFaultLog"},         {"mnuBlockFaultLogic", "FormFaultLogic"},
        {"mnuBlockFieldCrossover", "FormFieldCrossover"}, {"mnuBlockFloop", "FormFieldLoop"},
        {"mnuBlockFreqInput", "FormFreqInput"},       {"mnuBlockAuxillary", "FormAux"},
        {"mnuBlockDateTime", "FormDateTime"},         {"mnuBlockMinMax", "FormMinMax"},
        {"mnuBlockMOP", "FormMOP"},                   {"mnuBlockSystem", "FormSystem"},
        {"mnuBlockTimer", "FormTimer"},               {"mnuBlockFreqDigOutput", "FormFreqDigOutput"},
        {"mnuBlockSetpointS", "FormSetpoints"},       {"mnuBlockSetpointSum", "FormSetpointSum"},
        {"mnuBlockStartStopLogic", "FormStartStopLogic"}, {"mnuBlockVloop", "FormVelocityLoop"},
        {"mnuBlockZeroSpeed", "FormZeroSpeedLogic"},  {"mnuBlockCustom", "FormCustom"},
        {"mnuToolsIOSimulator", "FormIOSimulator"},     {"mnuToolsCompare", "FormCompare"},
        {"mnuToolsTrend", "FormTrend"},               {"mnuToolsChangeJournal", "FormChangeJournal"},
    };
    // Each block entry opens its form as a single window; the form name is copied into the lambda
    // as a QString.
    for (const auto& [entry, form] : singles)
        on(QString::fromLatin1(entry), [this, form = QString::fromLatin1(form)] { openSingle(form); });
    // The only single window opened with focus set to false.
    on(QStringLiteral("mnuBlockInternalLinks"), [this] { openSingle(QStringLiteral("FormInternalLinks"), false); });

    // Blocks: numbered windows and their "All" entries, which run the numbered entries in order.
    struct Numbered {
        const char* entry;
        const char* all;
        const char* form;
        const char* caption;
        int first;
        int last;
    };
    const Numbered numbered[] = {
        {"mnuBlockAnalogInput", "mnuBlockAnalogInputsAll", "FormAnalogInputs", "Analog Input ", 1, 5},
        {"mnuBlockDigitalInput", "mnuBlockDigitalInputsAll", "FormDigitalInputs", "Digital Input ", 1, 7},
        {"mnuBlockMiscThreshold", "mnuBlockMiscThresholdAll", "FormThresholds", "Threshold ", 0, 1},
        {"mnuBlockAnalogOutput", "mnuBlockAnalogOutputsAll", "FormAnalogOutputs", "Analog Output ", 1, 2},
        {"mnuBlockRelayOutput", "mnuBlockRelayOutputsAll", "FormRelayOutputs", "Relay Output ", 1, 3},
    };
    for (const Numbered& n : numbered) {
        const QString form = QString::fromLatin1(n.form);
        // A range starting at 0 marks lettered windows. Example: threshold index 0 gets caption
        // "Threshold A" and index 1 gets "Threshold B".
        const bool lettered = n.first == 0;  // thresholds are A and B
        auto open = [this, form, caption = QString::fromLatin1(n.caption), lettered](int index) {
            // Numbered windows use the index as the suffix. Example: index 3 gives "Analog Input
            // 3" from the entry mnuBlockAnalogInput(3).
            const QString suffix = lettered ? QString(QChar(u'A' + index)) : QString::number(index);
            openNumbered(form, caption + suffix, static_cast<std::uint8_t>(index));
        };
        // Entry names are built as entry(index) and must match the names in kMenuTree; otherwise
        // the click finds no handler.
        for (int index = n.first; index <= n.last; ++index)
            on(QStringLiteral("%1(%2)").arg(QLatin1String(n.entry)).arg(index), [open, index] { open(index); });
        // The "All" entry opens every index from first to last, in ascending order.
        on(QString::fromLatin1(n.all), [open, first = n.first, last = n.last] {
            for (int index = first; index <= last; ++index)
                open(index);
        });
    }

    // Tools.
    for (int index : {0, 1}) {
        // FormArgument is set before the window opens, to 0 for all parameters and 1 for changed
        // ones.
        on(QStringLiteral("mnuListParameters(%1)").arg(index), [this, index] {
            FormArgument = static_cast<std::uint8_t>(index);
            openSingle(QStringLiteral("FormViewParameters"));
        });
    }
    on(QStringLiteral("mnuToolsVirtualOperator"), [this] { toolsVirtualOperator(); });
    on(QStringLiteral("mnuTutorelsBasic"), [this] { tutorelsBasic(); });
    on(QStringLiteral("mnuTutorelIO"), [this] { tutorelIO(); });

    // Window.
    on(QStringLiteral("mnuWindowCascade"), [this] { cascadeSubWindows(*mdi_); });
    // Tile Horizontal passes Qt::Vertical and Tile Vertical passes Qt::Horizontal to
    // tileSubWindows.
    on(QStringLiteral("mnuWindowTileHorizontal"), [this] { tileSubWindows(*mdi_, Qt::Vertical); });
    on(QStringLiteral("mnuWindowTileVertical"), [this] { tileSubWindows(*mdi_, Qt::Horizontal); });
    on(QStringLiteral("mnuWindowArrangeIcons"), [this] { arrangeIcons(*mdi_); });
    on(QStringLiteral("mnuWindowMinimizeAll"), [this] { registry_->minimizeAll(); });
    on(QStringLiteral("mnuWindowRestoreAll"), [this] { registry_->restoreAll(); });
    on(QStringLiteral("mnuWindowCloseAll"), [this] { registry_->closeAll(); });
}

void MainWindow::openSingle(const QString& form, bool focus)
{
    registry_->showSingle(form, focus);
}

// FormArgument is passed as it stands at the time of the call.
void MainWindow::openNumbered(const QString& form, const QString& caption, std::uint8_t number)
{
    registry_->showNumbered(form, caption, number, FormArgument);
}

// Modal: exec blocks until the dialog closes. Without a model it does nothing.
void MainWindow::openColorSettings()
{
    if (!model_)
        return;
    FormColorSettings dialog(model_->state(), this, help_);
    dialog.exec();
}

void MainWindow::openSelectDriveModel()
{
    if (!model_)
        return;
    FormSelectDriveModel dialog(*model_, this, help_);
    dialog.exec();
}

void MainWindow::tutorelsBasic()
{
    if (!model_)
        return;
    // The wizard runs only when a drive model is defined. WaitCursor lives until the return, so it
    // covers the whole runDialog call.
    if (model_->IsModelDefined()) {
        WaitCursor hourglass;
        registry_->runDialog(QStringLiteral("FormWizardBasic"));
        return;
    }
    // The advice depends on the port state: online points to the hardware, offline to Tools >
    // Select Drive Model.
    const QString text = isOnline() ? QStringLiteral("Invalid Drive Model. Verify CT ID board is correctly\r\n"
                                                     "installed on Trigger Board and retry.")
                                    : QStringLiteral("Invalid Drive Model. Choose a valid drive model under\r\n"
                                                     "Tools|Select Drive Model.");
    if (MessagePrompt* prompt = messages())
        prompt->message(kTutorelTitle, text, MessageIcon::Exclamation, MessageButtons::Ok);
}

// Unlike the basic wizard, it runs without checking for a model.
void MainWindow::tutorelIO()
{
    WaitCursor hourglass;
    registry_->runDialog(QStringLiteral("FormWizardIO"));
}

void MainWindow::toolsVirtualOperator()
{
    MessagePrompt* prompt = messages();
    // Without a message prompt, the question cannot be asked and the window does not open.
    if (!prompt)
        return;
    const MessageResult answer = prompt->message(
        QStringLiteral("Unassign inputs?"),
        QStringLiteral("In order to use the virtual operator, all inputs must be unassigned!\r\n"
                       "Selecting Yes will automatically unassign all inputs. Select No if you do not wish to "
                       "continue."),
        MessageIcon::Exclamation, MessageButtons::YesNo);
    // Only a Yes answer opens the window; No or any other result leaves things unchanged.
    if (answer == MessageResult::Yes)
        registry_->showOwned(QStringLiteral("FormVirtualOperator"));
}

void MainWindow::rebuildWindowList()
{
    QMenu* menu = menus_.value(QStringLiteral("mnuWindow"));
    // Removes and deletes the actions added by the last rebuild, so repeated openings do not pile
    // up entries.
    for (QAction* a : windowList_) {
        menu->removeAction(a);
        delete a;
    }
    windowList_.clear();

    QMdiSubWindow* active = mdi_->activeSubWindow();
    int number = 0;
    // Hidden sub-windows are skipped. The separator is added only once a visible window is found,
    // so an empty list adds nothing.
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden())
            continue;
        if (number == 0)
            windowList_.push_back(menu->addSeparator());
        // At most nine windows are listed. Example: the tenth visible window raises number to 10
        // and ends the loop before it is added.
        if (++number > 9)
            break;
        QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // Doubling & keeps a caption's ampersands from being read as mnemonics behind the &1 to &9
        // prefix.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
        a->setCheckable(true);
        a->setChecked(sub == active);
        // The QPointer guards against a window closed after the menu was built; the click then
        // does nothing.
        connect(a, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(sub)] {
            if (window)
                registry_->focus(window);
        });
        windowList_.push_back(a);
    }
}

}  // namespace vantrel
