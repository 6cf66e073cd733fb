// The I/O simulator window: offline the user sets the digital, analog and frequency inputs'
// states and watches the outputs. The logic is IoSimulatorLogic's; this shows it and forwards
// the user's choices. An MDI child of fixed size, one instance.
#pragma once

#include "emulation/IoSimulatorLogic.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace vantrel {

class HelpSeam;
class ParameterModel;

class FormIOSimulator : public QWidget {
    Q_OBJECT
public:
    // The window's load: fills the lists, selects the first inputs and runs one refresh.
    FormIOSimulator(ParameterModel& model, HelpSeam* help, QWidget* parent = nullptr);

    IoSimulatorLogic& logic() { return logic_; }
    QTimer* refreshTimer() const { return timer_; }

    // One refresh, as the timer runs it.
    void refresh();
    void showHelp();

    // The window inside its MDI frame: fixed size, minimise but no maximise, no resizing.
    QMdiSubWindow* wrapInSubWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void digitalInputSelected(int index);
    void analogInputSelected(int index);
    void showDigitalOption(std::optional<int> option);
    // Range, end texts and position of the analog scroll bar, without its change handler.
    void showAnalogPosition(int position, const QString& status);
    void closeWindow();

    IoSimulatorLogic logic_;
    HelpSeam* help_;
    QComboBox* analogCombo_ = nullptr;
    QLabel* analogStatus_ = nullptr;
    QScrollBar* analogScroll_ = nullptr;
    QLabel* labelMin_ = nullptr;
    QLabel* labelMax_ = nullptr;
    QComboBox* digitalCombo_ = nullptr;
    QButtonGroup* digitalState_ = nullptr;
    std::array<QRadioButton*, 2> digitalOptions_{};
    QLabel* freqStatus_ = nullptr;
    QScrollBar* freqScroll_ = nullptr;
    std::array<QLabel*, 2> analogOutputs_{};
    QLabel* freqDigOutput_ = nullptr;
    std::array<QLabel*, 3> relayOutputs_{};
    QTimer* timer_ = nullptr;
};

}  // namespace vantrel
