// The I/O setup wizard's window: its eleven pages, mirroring IOWizard's state after every event.
// Clicks, choices, typing and focus changes go to the core first; the widgets are then set from
// the core's state with their signals blocked, so a choice the program makes runs the same
// rebuild as the user's and no widget signal is needed for it.
#pragma once

#include "wizards/IOWizard.h"
#include "wizards/ui/WizardDialog.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vantrel {
class HelpSeam;
}

namespace vantrel::wizards {

class FormWizardIO : public WizardDialog {
    Q_OBJECT
public:
    FormWizardIO(ParameterModel& model, HelpSeam& help, QWidget* parent = nullptr);
    ~FormWizardIO() override;

    const IOWizard& core() const { return core_; }
    // The box or list a check names, for focus.
    QWidget* focusTarget(IOBoxRef ref) const;
    QTimer* updateTimer() const { return timer_; }

    void done(int result) override;

protected:
    QString currentHelpTopic() const override;
    void backClicked() override;
    void nextClicked() override;
    void finishClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BiasGainRowWidgets {
        QLabel* instruction = nullptr;
        QLabel* caption = nullptr;
        QLineEdit* box = nullptr;
        QComboBox* list = nullptr;
        QLabel* units = nullptr;
    };
    struct BiasGainPageWidgets {
        QLabel* heading = nullptr;
        std::array<BiasGainRowWidgets, 2> rows;
        QLabel* range = nullptr;
    };

    void buildPages();
    void buildSelectInput(QWidget* page);
    void buildCalibration(QWidget* page);
    void buildSelectOutput(QWidget* page);
    BiasGainPageWidgets buildBiasGain(QWidget* page, bool output);
    QLineEdit* entryBox(QWidget* parent, const char* name, int left, int top, int width, int maxLength);
    void refresh();
    void refreshBiasGain(const BiasGainPageWidgets& w, const BiasGainView& view,
                         const std::array<QString, 2>& texts, const std::array<std::optional<int>, 2>& choices,
                         bool output);
    void setText(QLineEdit* box, const QString& text);
    void updateStatus();

    ParameterModel& model_;
    IOWizard core_;

    QButtonGroup* direction_ = nullptr;
    QButtonGroup* inputType_ = nullptr;
    QButtonGroup* input_ = nullptr;
    QComboBox* destination_ = nullptr;
    QGroupBox* frameInputType_ = nullptr;
    QButtonGroup* analogType_ = nullptr;
    QButtonGroup* polarity_ = nullptr;
    QLabel* rangeText_ = nullptr;
    QLabel* calInstruction_ = nullptr;
    QLabel* status_ = nullptr;
    std::array<QLabel*, 2> calUnit_{};
    std::array<QLineEdit*, 2> calBox_{};
    std::array<QLabel*, 2> actualUnit_{};
    std::array<QLineEdit*, 2> actualBox_{};
    std::array<QPushButton*, 2> record_{};
    QTimer* timer_ = nullptr;
    BiasGainPageWidgets inputPage_;
    QButtonGroup* outputType_ = nullptr;
    QButtonGroup* output_ = nullptr;
    QGroupBox* frameFreqDigMode_ = nullptr;
    QButtonGroup* freqDigMode_ = nullptr;
    QComboBox* source_ = nullptr;
    BiasGainPageWidgets outputPage_;
    QLabel* finishText_ = nullptr;
    QCheckBox* saveBox_ = nullptr;
};

// Opens the I/O wizard over the main window and returns when it closes.
void runIOWizard(ParameterModel& model, HelpSeam& help, QWidget* mainWindow);

}  // namespace vantrel::wizards
