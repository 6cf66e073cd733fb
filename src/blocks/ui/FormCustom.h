// The Custom window: twenty parameters of the user's choice, each a live value box like a block
// window's row, re-assigned in edit mode from a list over the slot's label; the list follows
// the slot that has the keyboard.
#pragma once

#include "blocks/CustomSlots.h"

#include <QLabel>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QMdiSubWindow;
class QPushButton;
class QTimer;

namespace vantrel {
class HelpSeam;
class ParameterModel;
}

namespace vantrel::blocks {

class ValueBox;

// A slot's caption: a press on it is the label click.
class SlotLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class FormCustom : public QWidget {
    Q_OBJECT
public:
    FormCustom(ParameterModel& model, std::unique_ptr<CustomSlotStore> store, HelpSeam* help, QWidget* parent = nullptr);
    ~FormCustom() override;

    CustomSlotModel& slotModel() { return slots_; }
    QTimer* refreshTimer() const { return timer_; }
    SlotLabel* slotLabel(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }
    ValueBox* valueBox(int slot) const { return boxes_[static_cast<std::size_t>(slot)]; }
    QComboBox* list() const { return combo_; }

    void refresh();
    // The window inside its MDI frame: fixed size, minimise but no maximise.
    QMdiSubWindow* wrapInSubWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void labelClicked(int slot);
    void showCaption(int slot);
    void closeWithSave();

    std::unique_ptr<CustomSlotStore> store_;
    CustomSlotModel slots_;
    ParameterModel& model_;
    HelpSeam* help_ = nullptr;
    std::array<SlotLabel*, kCustomSlotCount> labels_{};
    std::array<ValueBox*, kCustomSlotCount> boxes_{};
    QComboBox* combo_ = nullptr;
    QCheckBox* edit_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace vantrel::blocks
