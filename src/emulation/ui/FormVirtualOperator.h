// The virtual operator panel: run, stop and jog buttons, six signal scroll bars and six digital
// toggle buttons, each channel driving its destination parameter. A top-level window owned by
// the main window; its constructor is the load handler. The logic is VirtualOperatorLogic's;
// this shows it and forwards the user's actions. A file load finds it by its caption and calls
// RefreshControls.
#pragma once

#include "emulation/VirtualOperatorLogic.h"
#include "model/FileSeam.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;

namespace vantrel {

class HelpSeam;
class ParameterModel;

class FormVirtualOperator : public QWidget, public VirtualOperatorPanel {
    Q_OBJECT
public:
    // formArgument is the main window's FormArgument: the channel handed to the setup dialog.
    FormVirtualOperator(ParameterModel& model, HelpSeam* help, std::uint8_t& formArgument, QWidget* parent = nullptr);

    VirtualOperatorLogic& logic() { return logic_; }
    bool RefreshControls() override;

    void showHelp();
    // The setup dialog, modal, starting at the channel in FormArgument.
    void openSetup();
    // Stores the channel in FormArgument and shows the channel menu at the pointer.
    void showChannelMenu(int channel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    // Shows what the logic holds: captions, value texts, scroll ranges and positions, buttons.
    void sync();

    ModelParameterWriter writer_;
    VirtualOperatorLogic logic_;
    ParameterModel& model_;
    HelpSeam* help_;
    std::uint8_t& formArgument_;
    QPushButton* run_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* jog_ = nullptr;
    QPushButton* close_ = nullptr;
    QGroupBox* signalFrame_ = nullptr;
    std::array<QLabel*, VirtualOperatorLogic::kSignals> names_{};
    std::array<QLabel*, VirtualOperatorLogic::kSignals> values_{};
    std::array<QScrollBar*, VirtualOperatorLogic::kSignals> scrolls_{};
    std::array<QPushButton*, VirtualOperatorLogic::kSignals> digitals_{};
    QMenu* menu_ = nullptr;
    bool centred_ = false;
};

}  // namespace vantrel
