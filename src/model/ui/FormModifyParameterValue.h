// The value editor dialog: shows what the presenter decided for ModifyTag and forwards the
// user's choices and the OK button to it. It never writes to the table or the hand-over
// variables; whoever runs it reads acceptedValue() after it closed.
#pragma once

#include "model/ValueEditorPresenter.h"

#include <QDialog>

#include <array>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantrel {

class FormModifyParameterValue : public QDialog {
    Q_OBJECT
public:
    FormModifyParameterValue(ParameterModel& model, QWidget* parent);

    // The raw value OK accepted; nothing after Cancel, Esc or the close box.
    std::optional<std::int32_t> acceptedValue() const { return accepted_; }

    const ValueEditorPresenter& presenter() const { return presenter_; }
    QComboBox* comboParameterSelect() const { return combo_; }
    QRadioButton* option(int i) const { return options_[static_cast<std::size_t>(i)]; }
    QLabel* labelValue(int i) const { return labelValue_[static_cast<std::size_t>(i)]; }
    QLineEdit* textValue(int i) const { return textValue_[static_cast<std::size_t>(i)]; }
    QLabel* labelUnits(int i) const { return labelUnits_[static_cast<std::size_t>(i)]; }
    QPushButton* commandOK() const { return commandOK_; }
    QPushButton* commandCancel() const { return commandCancel_; }

private:
    void createControls();
    void applyLayout();
    void connectControls();
    void onOk();

    ValueEditorPresenter presenter_;
    std::optional<std::int32_t> accepted_;

    QComboBox* combo_ = nullptr;
    QButtonGroup* optionGroup_ = nullptr;
    std::array<QRadioButton*, EditorOptionCount> options_{};
    std::array<QLabel*, 3> labelValue_{};
    std::array<QLineEdit*, 3> textValue_{};
    std::array<QLabel*, 3> labelUnits_{};
    QPushButton* commandOK_ = nullptr;
    QPushButton* commandCancel_ = nullptr;
};

}  // namespace vantrel
