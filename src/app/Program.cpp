/*
 * Builds the running program and starts it. runProgram answers --version before any display
 * exists, creates the QApplication, builds one Program and hands it to runStartup; AlreadyRunning
 * and NoPresets return before the event loop starts. Program holds every part as a member, built
 * in declaration order so each part can take references to the ones declared before it: the main
 * window, the model, the link and its timers, the file commands, the settings and the journal.
 * Small adapter classes forward the start-up and shut-down interfaces to those members. The
 * constructor wires the link's hooks, the menus and the child-window openers, and the destructor
 * closes the window first and then detaches the journal from the link.
 */
#include "app/Program.h"

#include "blocks/ui/RegisterBlockWindows.h"
#include "compare/ui/RegisterCompare.h"
#include "desktop/FileAssociation.h"
#include "desktop/MakerInfo.h"
#include "desktop/ProgramIcon.h"
#include "emulation/Emulator.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "help/ui/HelpService.h"
#include "help/ui/HelpWindow.h"
#include "link/EventLoopWaiter.h"
#include "journal/JournalQuestion.h"
#include "journal/JournalRecorder.h"
#include "journal/OpeningJournal.h"
#include "journal/ui/FormChangeJournal.h"
#include "link/OnlineController.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "link/ui/FormCommunications.h"
#include "link/ui/FormProgressBar.h"
#include "link/ui/FormSelectCommMode.h"
#include "model/DataFolder.h"
#include "model/ListingRows.h"
#include "model/ParameterFiles.h"
#include "model/ParameterModel.h"
#include "model/ui/FormNotes.h"
#include "model/ui/PrintCommand.h"
#include "model/ui/SystemPrinter.h"
#include "shell/AboutDialog.h"
#include "shell/CommandLine.h"
#include "shell/DisplayPlatform.h"
#include "shell/MainWindow.h"
#include "shell/QtFileChooser.h"
#include "shell/QtMessagePrompt.h"
#include "shell/QtValueEditor.h"
#include "shell/QtWindowFinder.h"
#include "shell/Settings.h"
#include "shell/Shutdown.h"
#include "shell/SingleInstance.h"
#include "shell/Startup.h"
#include "shell/WebPage.h"
#include "trend/ui/RegisterTrendWindow.h"
#include "widgets/WaitCursor.h"
#include "wizards/ui/RegisterWizards.h"

#include "Version.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QElapsedTimer>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace vantrel {
namespace {

// The parts start-up and shut-down see, each over the program's real one.

class LockOf : public InstanceLock {
public:
    bool tryAcquire() override { return lock_.tryAcquire(); }

private:
    // Owned by value, so the single-instance lock is held as long as Program's lock_ member lives.
    SingleInstance lock_;
};

// Passes each start-up and shut-down call straight to the OnlineController. It keeps only a
// reference, which works in Program because online_ is declared before link_.
class LinkOf : public StartupLink {
public:
    explicit LinkOf(OnlineController& online) : online_(online) {}
    CommPort commPort() const override { return online_.commPort(); }
    void setCommPort(const CommPort& port) override { online_.setCommPort(port); }
    bool isOnline() const override { return online_.isOnline(); }
    bool GoOnLine() override { return online_.GoOnLine(); }
    void GoOffLine(std::uint8_t errorCode) override { online_.GoOffLine(errorCode); }
    void SetAllReadFlags(std::int16_t newState) override { online_.SetAllReadFlags(newState); }
    // The progress display is always shown in the ReadAll transfer mode here.
    void showReadAllProgress() override { online_.showProgress(TransferMode::ReadAll); }

private:
    OnlineController& online_;
};

// Each dialog is built on the stack for one modal exec and owned by the main window. setUp_ lets
// Program fill in and store the port dialog's recent ports and drive name.
class DialogsOf : public StartupDialogs {
public:
    DialogsOf(OnlineController& online, ParameterModel& model, HelpService& help, QWidget& owner,
              std::function<void(FormCommunications&)> setUp)
        : online_(online), model_(model), help_(help), owner_(owner), setUp_(std::move(setUp))
    {
    }
    void showCommunications() override
    {
        FormCommunications dialog(online_, &help_, &owner_);
        // Runs before exec, so the dialog opens already showing the stored recent ports and drive
        // name.
        setUp_(dialog);
        dialog.exec();
    }
    bool selectCommMode() override
    {
        FormSelectCommMode dialog(model_, &help_, &owner_);
        dialog.exec();
        // Read after exec returns, so it reflects the user's final choice in the dialog.
        return dialog.onlineChosen();
    }

private:
    OnlineController& online_;
    ParameterModel& model_;
    HelpService& help_;
    QWidget& owner_;
    std::function<void(FormCommunications&)> setUp_;
};

// The two setters write HelpService's public fields directly, and the other calls forward
// unchanged.
class HelpOf : public StartupHelp {
public:
    explicit HelpOf(HelpService& help) : help_(help) {}
    void setCHMFile(const QString& path) override { help_.CHMFile = path; }
    void setHHShowOnTop(bool onTop) override { help_.HHShowOnTop = onTop; }
    bool HHVerifyMinConfig(int minHH, int minIE) override { return help_.HHVerifyMinConfig(minHH, minIE); }
    QString HHVersion() const override { return help_.HHVersion(); }
    QString IEVersion() const override { return help_.IEVersion(); }
    void HHClose() override { help_.HHClose(); }

private:
    HelpService& help_;
};

class AssociationOf : public AssociationWriter {
public:
    // Written once the window is up: a first start does not wait for the files to reach the disk.
    bool registerAssociation() override { return !registerParameterFileAssociation(CacheUpdate::WhenIdle); }
};

// Gives start-up and shut-down the file commands' load and save-changes prompt, and nothing else
// of ParameterFiles.
class DocumentsOf : public DocumentCommands {
public:
    explicit DocumentsOf(ParameterFiles& files) : files_(files) {}
    bool LoadSettingsFromFile(const QString& fileName) override { return files_.LoadSettingsFromFile(fileName); }
    bool PromptSaveChanges() override { return files_.PromptSaveChanges(); }

private:
    ParameterFiles& files_;
};

// Lets the file commands open the drive-model selection through the main window. window_ is
// declared first, so *window_ already exists when modelDialog_ is built.
class DriveModelDialogOf : public DriveModelDialog {
public:
    explicit DriveModelDialogOf(MainWindow& window) : window_(window) {}
    void selectDriveModel() override { window_.openSelectDriveModel(); }

private:
    MainWindow& window_;
};

// Everything the program is made of, in the order it is built. The main window comes first and
// goes last but one: its children may still reach the model while they close.
class Program {
public:
    explicit Program(const QString& programDir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    StartupResult start(const std::optional<QString>& commandLinePath);
    MainWindow& window() { return *window_; }

private:
    void connectMenus();
    void showWebPage();
    void printListing();
    // The port dialog's recent ports and the drive's name, from the settings and back.
    void setUpCommunications(FormCommunications& dialog);
    // The Change Journal window, and a take-back's plan shown in a Compare window of its own.
    void registerChangeJournal();
    void showTakeBack(const journal::TakeBackPlan& plan, const QString& source);

    QString programDir_;
    // Built before every other member because the prompts, editor, chooser and progress window
    // below take window_.get() as their owner.
    std::unique_ptr<MainWindow> window_ = std::make_unique<MainWindow>();
    QtMessagePrompt messages_{window_.get()};
    // Has no owner window; the help service and start-up use it.
    QtMessagePrompt ownerless_{nullptr};
    QtValueEditor editor_{window_.get()};
    // The online pointer starts as nullptr because online_ is declared later; the constructor body
    // fills it in.
    UiSeam seam_{&messages_, window_.get(), nullptr, &editor_};
    ModelState state_;
    ParameterModel model_{state_, seam_};
    Emulator emulator_{model_};
    HelpService help_{ownerless_};

    SerialPortAdapter serial_;
    QtOneShotTimer scanTimer_;
    QtOneShotTimer replyTimer_;
    QtOneShotTimer pauseTimer_;
    EventLoopWaiter waiter_;
    QtProgressWindow progress_{window_.get()};
    // The three timers and the waiter are declared just above, so they exist before the controller
    // takes references to them.
    OnlineController online_{model_, serial_, DriveLinkTimers{scanTimer_, replyTimer_, pauseTimer_}, waiter_};
    // Engaged and cleared only by the link's waitCursor hook.
    std::optional<WaitCursor> saveWait_;  // while a save to EE is awaited

    QtFileChooser chooser_{window_.get()};
    QtWindowFinder finder_;
    DriveModelDialogOf modelDialog_{*window_};
    FileSeam fileSeam_{&chooser_, &finder_, &modelDialog_, &online_};
    ParameterFiles files_{model_, fileSeam_, programDir_};

    Settings settings_;
    LockOf lock_;
    LinkOf link_{online_};
    // Reads settings_, which is declared above. After that, only setUpCommunications changes it.
    QString driveName_ = settings_.driveName();  // for the journal's entries
    DialogsOf dialogs_{online_, model_, help_, *window_, [this](FormCommunications& d) { setUpCommunications(d); }};
    HelpOf startupHelp_{help_};
    AssociationOf association_;
    DocumentsOf documents_{files_};
    FilePresetSource presets_{programDir_};
    // Holds references to the window, the settings, the link adapter, the help adapter, the
    // documents adapter and the model state, all of which are declared above.
    Shutdown shutdown_{ShutdownParts{*window_, settings_, link_, startupHelp_, documents_, state_}};

    // The change journal: every value sent to the drive, recorded before it goes out.
    journal::JournalQuestion journalQuestion_{messages_, [this](const QString& note) { window_->showStatusNote(note); }};
    // Built in the constructor body because it needs journalQuestion_ and a lambda that reads
    // online_ and driveName_.
    std::unique_ptr<journal::OpeningJournal> journal_;
};

Program::Program(const QString& programDir) : programDir_(programDir)
{
    // The earliest point at which online_ exists; seam_ was built before it with no link.
    seam_.online = &online_;
    window_->attachModel(model_);
    window_->setEmulationHook([this] { emulator_.runModels(); });
    window_->hHelp = &help_;
    window_->setDialogHelp([this](QWidget* owner, const QString& topic) { help_.showTopic(owner, topic); });

    OnlineHooks hooks;
    hooks.progress = &progress_;
    hooks.promptSaveChanges = [this] { return files_.PromptSaveChanges(); };
    // The link reports every change of the port state; the menus, panel 1 and the port in use
    // follow it.
    hooks.comStatusChanged = [this](bool online) {
        // An empty string while offline clears the port shown; online, the port's shown text
        // appears.
        window_->showPortInUse(online ? online_.commPort().shownText() : QString());
        window_->applyComStatus();
    };
    // optional::emplace destroys any cursor already held, so two waits in a row still leave one
    // WaitCursor, which reset removes.
    hooks.waitCursor = [this](bool waiting) {
        if (waiting)
            saveWait_.emplace();
        else
            saveWait_.reset();
    };
    hooks.statusNote = [this](const QString& text) { window_->showStatusNote(text); };
    online_.setHooks(std::move(hooks));

    // An empty journal setting falls back to the store's default path.
    const QString journalFile =
        settings_.journalFile().isEmpty() ? journal::JournalStore::defaultPath() : settings_.journalFile();
    // Opened beside the rest of the start-up (a damaged journal renamed aside is told once it
    // has); the link's first write and the Change Journal window wait for it.
    journal_ = std::make_unique<journal::OpeningJournal>(model_, journalQuestion_, journalFile, [this] {
        // Called at each use, so a port or drive name changed after start-up shows up in later
        // entries.
        return journal::JournalRecorder::identityOf(model_, online_.commPort().text(), driveName_);
    });
    // The link holds this raw pointer, so the destructor clears it before journal_ is destroyed.
    online_.link().setWriteWatcher(journal_.get());

    // The window closes only when shut-down returns Exit; any other result keeps it open.
    window_->setCloseHandler([this] { return shutdown_.run() == ShutdownResult::Exit; });
    connectMenus();
    registerBlockWindows(*window_, model_, help_);
    registerOperatorTools(*window_, model_, help_);
    registerWizards(*window_, model_, help_);
    // Online the trend's tags are read by the recorder on the program's link; the clock is the
    // window's own.
    registerTrendWindow(*window_, model_, help_, [this] {
        // Held through shared_ptr so the clock lambda's copies keep the timer alive after this
        // factory returns. elapsed() in milliseconds becomes seconds: 1500 ms gives 1.5.
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        TrendEnvironment environment;
        environment.origin = QDateTime::currentDateTime();
        environment.clock = [elapsed] { return static_cast<double>(elapsed->elapsed()) / 1000.0; };
        // The recorder reads on the same link as the rest of the program and stamps its rounds
        // with this window's clock.
        environment.online = std::make_unique<trend::RecordedRounds>(online_.link(), environment.clock);
        environment.port = [this] { return online_.commPort().text(); };
        return environment;
    });
    registerCompareWindow(*window_, model_, &online_, help_,
                          {[this] { return chooser_.chooseOpenFile(files_.dialogSetup(false)); }, {}});
    registerChangeJournal();
}

void Program::registerChangeJournal()
{
    // Each opening builds a new FormChangeJournal over the journal's current store, and passes
    // along any error from opening it.
    window_->windows().setWindowOpener(QStringLiteral("FormChangeJournal"), [this]() -> QWidget* {
        journal::ChangeJournalHooks hooks;
        hooks.showPlan = [this](const journal::TakeBackPlan& plan, const QString& source) { showTakeBack(plan, source); };
        hooks.print = [this] { printListing(); };
        hooks.port = [this] { return online_.commPort().text(); };
        journal::JournalStore* store = journal_->store();
        return new journal::FormChangeJournal(model_, store, &help_, std::move(hooks), journal_->openError());
    });
}

void Program::showTakeBack(const journal::TakeBackPlan& plan, const QString& source)
{
    compare::ComparePlan compared;
    // Only the exact source string "Change Journal: Back To" gives the "Back To" label; any other
    // source is labelled "Take Back".
    compared.label = source == QStringLiteral("Change Journal: Back To") ? QStringLiteral("Back To")
                                                                         : QStringLiteral("Take Back");
    for (const journal::TakeBackRow& row : plan.rows) {
        // A row goes into the targets when it has target text or is not blocked. A row with
        // blocked text and null target text is listed only as blocked; a row with both goes into
        // both maps.
        if (!row.targetText.isNull() || row.blocked.isEmpty())
            compared.targets[row.tag] = row.target;
        if (!row.blocked.isEmpty())
            compared.blocked[row.tag] = row.blocked;
    }
    compared.source = source;
    // The take-back's action names the entries it takes back, as vantrel-cli's does.
    compared.started = [this, entries = plan.entries](std::uint64_t action) { journal_->recorder().setTakesBack(action, entries); };
    auto* form = new compare::FormCompare(model_, &online_, &help_,
                                          {[this] { return chooser_.chooseOpenFile(files_.dialogSetup(false)); }, {}});
    // Ties the compare window to the emulation ticks, in the same way as the windows the program
    // registers.
    QObject::connect(window_.get(), &MainWindow::emulationTicked, form, &compare::FormCompare::followProgram);
    window_->windows().showChild(form);
    // An online read of the drive waits until the window stands in the work area.
    QTimer::singleShot(0, form, [form, compared] { form->compareWithPlan(compared); });
}

// After this body, the remaining members are destroyed in reverse declaration order, so the
// journal goes before online_ and the model goes last.
Program::~Program()
{
    // Closing windows may still lower poll counts in the table: they go before the model does.
    window_.reset();
    // The journal goes before the link that tells it of writes.
    online_.link().setWriteWatcher(nullptr);
}

// Each part is passed by reference. runStartup may ask questions and go online before it returns.
StartupResult Program::start(const std::optional<QString>& commandLinePath)
{
    StartupParts parts{*window_,  settings_, lock_,      link_,      dialogs_,  startupHelp_, association_,
                       documents_, model_,   presets_,   messages_,  ownerless_, programDir_,  commandLinePath};
    const StartupResult result = runStartup(parts);
    // A damaged journal renamed aside is told after the start-up's own questions.
    journal_->finishWhenOpened();
    return result;
}

// Binds each menu entry name to its handler. The indexed names, such as mnuFileSave(0), pass their
// index on.
void Program::connectMenus()
{
    MainWindow& w = *window_;
    w.setCommand(QStringLiteral("mnuFileNew"), [this] { files_.mnuFileNew_Click(); });
    w.setCommand(QStringLiteral("mnuFileOpen"), [this] { files_.mnuFileOpen_Click(); });
    w.setCommand(QStringLiteral("mnuFileSave(0)"), [this] { files_.mnuFileSave_Click(0); });
    w.setCommand(QStringLiteral("mnuFileSave(1)"), [this] { files_.mnuFileSave_Click(1); });
    w.setCommand(QStringLiteral("mnuFileRead"), [this] { online_.mnuFileRead(); });
    w.setCommand(QStringLiteral("mnuFileWrite"), [this] { online_.mnuFileWrite(); });
    // A modal notes dialog, built on the stack and gone when the entry's handler returns.
    w.setCommand(QStringLiteral("mnuFileNotes"), [this] {
        FormNotes notes(model_, [this](QWidget* owner, const QString& topic) { help_.showTopic(owner, topic); },
                        window_.get());
        notes.exec();
    });
    w.setCommand(QStringLiteral("mnuFilePrint"), [this] { printListing(); });

    w.setCommand(QStringLiteral("mnuOptionsCommunications"), [this] {
        FormCommunications dialog(online_, &help_, window_.get());
        setUpCommunications(dialog);
        dialog.exec();
    });

    w.setCommand(QStringLiteral("mnuToolsOnline"), [this] { online_.ToggleComStatus(); });
    w.setCommand(QStringLiteral("mnuToolsReInitDrive(1)"), [this] { online_.mnuToolsReInitDrive(1); });
    w.setCommand(QStringLiteral("mnuToolsReInitDrive(2)"), [this] { online_.mnuToolsReInitDrive(2); });
    w.setCommand(QStringLiteral("mnuToolsLoadDrive"), [this] { online_.mnuToolsLoadDrive(); });
    w.setCommand(QStringLiteral("mnuToolsSaveDrive"), [this] { online_.mnuToolsSaveDrive(); });

    w.setCommand(QStringLiteral("mnuHelpContents"), [this] { help_.HHDisplayContents(window_.get()); });
    w.setCommand(QStringLiteral("mnuHelpSearch"), [this] { help_.HHDisplaySearch(window_.get()); });
    w.setCommand(QStringLiteral("mnuHelpZolteQelManual"), [this] {
        // The topic is set in the field first because HHDisplayTopicURL takes it from HHTopicURL.
        help_.HHTopicURL = QStringLiteral("Zolte Qel Manual.htm");
        help_.HHDisplayTopicURL(window_.get());
    });
    w.setCommand(QStringLiteral("mnuVelmaroxWeb"), [this] { showWebPage(); });
    w.setCommand(QStringLiteral("mnuHelpAbout"), [this] {
        AboutDialog about(messages_, window_.get());
        about.exec();
    });
}

// Both callbacks write back to the settings. An unchanged drive name returns early, so nothing is
// written.
void Program::setUpCommunications(FormCommunications& dialog)
{
    dialog.setRecentPorts(settings_.recentPorts(), [this](const QStringList& ports) { settings_.setRecentPorts(ports); });
    dialog.setDriveName(driveName_, [this](const QString& name) {
        if (name == driveName_)
            return;
        driveName_ = name;
        settings_.setDriveName(name);
    });
}

// dynamic_cast yields nullptr when the current child is not a parameter list, or when there is no
// current child. PrintCommand then gets no list.
void Program::printListing()
{
    // The parameter list prints what it shows while it is the current child window.
    const ShownParameterRows* list = nullptr;
    if (QMdiSubWindow* current = window_->mdiArea()->currentSubWindow())
        list = dynamic_cast<const ShownParameterRows*>(current->widget());
    SystemPrinter printer(window_.get());
    PrintCommand command(model_, list);
    // The drive port's device path goes to the print command.
    command.setDrivePort(online_.commPort().devicePath());
    command.mnuFilePrint_Click(printer, printer);
}

void Program::showWebPage()
{
    // Each use opens the address again, so a browser the user closed comes back.
    vantrel::showWebPage(QString::fromLatin1(maker::kMakerWebUrl), messages_);
}

}  // namespace

// Builds the application and the program, runs start-up, then runs the event loop until it ends.
int runProgram(int argc, char** argv, const ProgramHooks& hooks)
{
    // Answered before any display is opened, as vantrel-cli answers it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vantrel %d.%d.%d%s\n", version::kMajor, version::kMinor, version::kRevision, version::kSuffix);
        return 0;
    }
    PlatformArguments arguments(argc, argv);
    QApplication app(arguments.argc(), arguments.argv());
    // Dialogs and the help window have no icon of their own.
    QApplication::setWindowIcon(programIcon());
    // Runs after the QApplication exists but before Program is built, so anything it installs is
    // already in place for start-up's dialogs.
    if (hooks.started)
        hooks.started();
    Program program(programDataFolder(QCoreApplication::applicationDirPath()));

    switch (program.start(CommandLinePathOfApplication())) {
    case StartupResult::AlreadyRunning: return 0;
    case StartupResult::NoPresets: return 1;
    case StartupResult::Running: break;
    }

    // Only reached once start-up returned Running.
    if (hooks.ready) {
        // The first time the loop has nothing left to do and would wait.
        auto* dispatcher = QAbstractEventDispatcher::instance();
        // Held in a shared_ptr so the lambda can disconnect itself. The connection is bound to the
        // main window, so it ends if the window goes first.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &program.window(),
                                       [connection, &hooks, &program] {
                                           // Disconnected before the hook runs, so a hook that
                                           // waits in a nested event loop is not called again when
                                           // that loop blocks.
                                           QObject::disconnect(*connection);
                                           hooks.ready(program.window());
                                       });
    }
    // Returns when the application quits, after which Program and then the QApplication are
    // destroyed.
    return QApplication::exec();
}

}  // namespace vantrel
