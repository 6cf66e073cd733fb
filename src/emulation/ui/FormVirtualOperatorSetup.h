// The virtual operator setup dialog: assigns one channel of the panel its destination and its
// two values. Modal, with the panel as parent; it starts at the channel in FormArgument. The
// logic is VirtualOperatorSetupLogic's; this shows it and forwards the user's entries.
#pragma once

#include "emulation/VirtualOperatorSetupLogic.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class HelpSeam;
class ParameterModel;
class VirtualOperatorLogic;

class FormVirtualOperatorSetup : public QDialog {
    Q_OBJECT
public:
    FormVirtualOperatorSetup(ParameterModel& model, VirtualOperatorLogic& panel, std::uint8_t formArgument,
                             HelpSeam* help, QWidget* parent);

    VirtualOperatorSetupLogic& logic() { return logic_; }
    void showHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    // Shows the logic's channel, destination list and values; refill rebuilds the list too.
    void sync(bool refill);
    bool apply();

    VirtualOperatorSetupLogic logic_;
    HelpSeam* help_;
    QComboBox* input_ = nullptr;
    QComboBox* destination_ = nullptr;
    std::array<QLabel*, 2> labels_{};
    std::array<QLineEdit*, 2> texts_{};
    std::array<QComboBox*, 2> lists_{};
    std::array<QLabel*, 2> units_{};
    QPushButton* applyButton_ = nullptr;
};

}  // namespace vantrel
