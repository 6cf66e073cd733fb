// The basic setup wizard's window: its eleven pages, mirroring BasicWizard's state after every
// event. Every click, edit and focus change goes to the core first; the widgets are then set
// from the core's state with their signals blocked, so nothing depends on a widget's signal for
// a change made in code.
#pragma once

#include "shell/ShowHelp.h"
#include "wizards/BasicWizard.h"
#include "wizards/ui/WizardDialog.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantrel::wizards {

class AccelDecelDiagram;

class FormWizardBasic : public WizardDialog {
    Q_OBJECT
public:
    FormWizardBasic(ParameterModel& model, HelpSeam& help, QWidget* parent = nullptr);
    ~FormWizardBasic() override;

    const BasicWizard& core() const { return core_; }
    // The box a check names, for focus.
    QLineEdit* box(BoxRef ref) const;

protected:
    QString currentHelpTopic() const override;
    void backClicked() override;
    void nextClicked() override;
    void finishClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLabel* caption = nullptr;
        QLineEdit* box = nullptr;
        QLabel* units = nullptr;
        void setEnabled(bool enabled) const;
    };

    void buildPages();
    void buildIntroduction(QWidget* page);
    void buildDriveModel(QWidget* page);
    void buildOperatingMode(QWidget* page);
    void buildMotorData(QWidget* page);
    void buildFeedback(QWidget* page);
    void buildMaxSpeeds(QWidget* page);
    void buildReferences(QWidget* page);
    void buildAccelDecel(QWidget* page);
    void buildStartStop(QWidget* page);
    void buildCurrentLimits(QWidget* page);
    void buildFinished(QWidget* page);
    Row addRow(QWidget* parent, const QString& caption, int left, int top, int captionWidth, int boxWidth,
               const QString& units, int unitsWidth, int maxLength);
    void changeModel();
    // Mirrors the core's state into the widgets.
    void refresh();
    void setText(QLineEdit* box, const QString& text);

    ParameterModel& model_;
    HelpSeam& help_;
    BasicWizard core_;

    QLabel* driveData_[3]{};
    QButtonGroup* operatingMode_ = nullptr;
    std::array<Row, 5> motorData_{};
    QGroupBox* frameField_ = nullptr;
    QButtonGroup* fieldType_ = nullptr;
    QButtonGroup* feedback_ = nullptr;
    QGroupBox* frameTach_ = nullptr;
    QGroupBox* frameEncoder_ = nullptr;
    QComboBox* tachType_ = nullptr;
    QLineEdit* tachRating_ = nullptr;
    QLabel* tachJumper_[3]{};
    QButtonGroup* maxSpeedOption_ = nullptr;
    std::array<Row, 2> maxSpeed_{};
    QLabel* page6Heading_ = nullptr;
    std::array<Row, 4> ref_{};
    Row jogRef_;
    QGroupBox* frameJog_ = nullptr;
    std::array<Row, 4> runAccelDecel_{};
    std::array<Row, 4> jogAccelDecel_{};
    AccelDecelDiagram* diagram_ = nullptr;
    QButtonGroup* startStopLogic_ = nullptr;
    QLabel* inputFunction_[2]{};
    QButtonGroup* stopMode_ = nullptr;
    std::array<Row, 2> currentLimit_{};
    QLabel* currentAmps_[2]{};
    QLabel* finishText_ = nullptr;
    QCheckBox* saveBox_ = nullptr;
};

// Opens the basic wizard over the main window and returns when it closes.
void runBasicWizard(ParameterModel& model, HelpSeam& help, QWidget* mainWindow);

}  // namespace vantrel::wizards
