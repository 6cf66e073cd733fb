// The program's main window: the MDI frame with the menu tree, the five-panel status bar, the
// 500 ms emulation and status tick, and FormArgument, the number handed to the window opened
// next. Menu entries whose command or window is not part of the program yet stay disabled until
// it is connected (setCommand) or registers its opener (windows()).
#pragma once

#include "model/UiSeam.h"
#include "shell/ShowHelp.h"
#include "shell/StartupSeams.h"
#include "shell/WindowRegistry.h"

#include <QHash>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace vantrel {

class HelpService;
class ParameterModel;

class MainWindow : public QMainWindow, public TitleSink, public StartupWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setTitle(const QString& title) override { setWindowTitle(title); }

    // The argument for the window opened next: block instance, list choice, operator channel,
    // or the progress window's mode. It keeps its value until the next writer.
    std::uint8_t FormArgument = 0;
    // The help object every window shows its topics with; set by the program.
    HelpService* hHelp = nullptr;

    // The parameter table the window shows and edits, with its seam (messages, online state).
    void attachModel(ParameterModel& model);
    ParameterModel* parameterModel() const { return model_; }

    // Connects the command behind a menu entry (by its objectName) and enables the entry as far
    // as the online rule allows. "mnuToolsOnline" is also the status panel's double-click.
    void setCommand(const QString& entry, std::function<void()> command);
    void setDialogHelp(ShowHelp help) { help_ = std::move(help); }
    // Runs offline on every tick, after the panels; the drive emulation registers here.
    void setEmulationHook(std::function<void()> hook) { emulationHook_ = std::move(hook); }

    // The menu and panel part of a change of the port state: panel 1, the check mark of
    // "&Online", and the entries that are only for one of the two states.
    void applyComStatus() override;
    // The port or network address the program is online on, beside panel 1; hidden when empty
    // (offline).
    void showPortInUse(const QString& text);
    QLabel* portInUsePanel() const { return portInUse_; }
    void hideDeveloperMenus() override;
    // A short note over the panels for a few seconds: the outcome of a command that shows no
    // window of its own.
    void showStatusNote(const QString& text);

    void startEmulationTick() override;
    void emulationTick();

    // The shut-down: true when the exit goes ahead. Without one the window simply closes.
    void setCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

    // Start-up's side of the window.
    void setApplicationTitle(const QString& title) override;
    void applyPlacement(const WindowPlacement& placement, int windowState) override;
    void setShowTipsChecked(bool checked) override;
    bool showTipsChecked() const override;
    void setFormArgument(std::uint8_t value) override { FormArgument = value; }
    void showWindow() override { show(); }
    void openTips() override;
    WindowPlacement placementToStore() const override;
    int windowStateToStore() const override;

    QMdiArea* mdiArea() const { return mdi_; }
    WindowRegistry& windows() { return *registry_; }
    QAction* action(const QString& entry) const { return actions_.value(entry); }
    QMenu* menu(const QString& name) const { return menus_.value(name); }
    QLabel* panel(int number) const;  // 1 to 5
    QTimer* emulationTimer() const { return emulationTimer_; }

    // Menu handlers that open windows, callable like the entries.
    void openSingle(const QString& form, bool focus = true);
    void openNumbered(const QString& form, const QString& caption, std::uint8_t number);
    void openColorSettings();
    void openSelectDriveModel();
    void tutorelsBasic();
    void tutorelIO();
    void toolsVirtualOperator();

signals:
    // At the end of every tick, online or not, after the emulation ran offline.
    void emulationTicked(bool online);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Needs { Nothing, Command, Opener };
    enum class OnlineRule { Always, OfflineOnly, OnlineOnly };
    struct EntryState {
        QAction* action;
        Needs needs;
        QString opener;
        OnlineRule rule;
    };

    void buildMenus();
    void buildStatusBar();
    void connectHandlers();
    void runCommand(const QString& entry);
    void openFirstMenu();
    void refreshMenuStates();
    void rebuildWindowList();
    void updateClock();
    bool isOnline() const;
    MessagePrompt* messages() const;
    // Takes the window's place into the normal placement when the window is in normal state.
    void observePlacement(NormalPlacement& placement) const;

    QMdiArea* mdi_ = nullptr;
    WindowRegistry* registry_ = nullptr;
    ParameterModel* model_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    std::vector<EntryState> entries_;
    QHash<QString, std::function<void()>> commands_;
    std::vector<QAction*> windowList_;
    std::vector<QLabel*> panels_;
    QLabel* portInUse_ = nullptr;
    QTimer* emulationTimer_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    ShowHelp help_;
    std::function<void()> emulationHook_;
    std::function<bool()> closeHandler_;
    NormalPlacement normalPlacement_;
};

}  // namespace vantrel
