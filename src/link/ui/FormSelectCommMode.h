// The start-up mode dialog: online, or offline with the drive model to emulate. OK while offline
// is chosen stores the model in tag 411 and applies its rule; the caller then asks onlineChosen().
// The model list is shown only while offline is chosen, and the dialog grows by its row below
// the buttons, which keep their place.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vantrel {

class HelpSeam;
class ParameterModel;

class FormSelectCommMode : public QDialog {
    Q_OBJECT
public:
    static const QString kHelpTopic;
    static constexpr int ModelRowHeight = 40;  // 600 twips

    FormSelectCommMode(ParameterModel& model, HelpSeam* help, QWidget* parent = nullptr);

    bool onlineChosen() const;

    QRadioButton* onlineOption() const { return online_; }
    QRadioButton* offlineOption() const { return offline_; }
    QComboBox* comboModels() const { return combo_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* helpButton() const { return helpButton_; }

private:
    void offlineToggled(bool offline);
    void commandOk();
    void showHelp();

    ParameterModel& model_;
    HelpSeam* help_;
    QRadioButton* online_;
    QRadioButton* offline_;
    QLabel* label_;
    QWidget* modelRow_;
    QComboBox* combo_;
    QPushButton* ok_;
    QPushButton* helpButton_;
};

}  // namespace vantrel
