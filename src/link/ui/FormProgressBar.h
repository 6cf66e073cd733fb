// The modal progress window of a read-all or a write-all: a bar from 0 to ParamsUB + 1 that
// follows the scan position, Cancel, and a 200 ms timer that hands each tick to the transfer's
// monitor. Every way of closing it releases what the transfer holds.
#pragma once

#include "link/ProgressWindow.h"

#include <QDialog>
#include <QPointer>

class QProgressBar;
class QPushButton;
class QTimer;

namespace vantrel {

class TransferMonitor;

class FormProgressBar : public QDialog {
    Q_OBJECT
public:
    FormProgressBar(TransferMonitor& monitor, QWidget* parent = nullptr);

    QProgressBar* progressBar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }
    QTimer* updateTimer() const { return timer_; }

    void done(int result) override;

private:
    void timerUpdateScreen();
    void commandCancel();

    TransferMonitor& monitor_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer* timer_;
};

// The program's progress window: the dialog above, modal over its owner.
class QtProgressWindow : public ProgressWindow {
public:
    explicit QtProgressWindow(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    void showTransfer(TransferMonitor& monitor) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace vantrel
