/*
 * Shows a modal progress dialog for a TransferMonitor, taking its caption and range at
 * construction. A timer polls the monitor's position and calls tick(), accepting once it returns
 * true. Cancel calls cancel() before rejecting. Every close passes through done(), which stops the
 * timer and then closes the monitor.
 */
#include "link/ui/FormProgressBar.h"

#include "link/TransferMonitor.h"
#include "widgets/FixedFrame.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

FormProgressBar::FormProgressBar(TransferMonitor& monitor, QWidget* parent)
    : QDialog(parent),
      monitor_(monitor)
{
    useFixedFrame(*this);
    setObjectName(QStringLiteral("FormProgressBar"));
    setModal(true);
    setWindowTitle(monitor_.caption());

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBarRead"));
    bar_->setRange(monitor_.minimum(), monitor_.maximum());
    bar_->setValue(monitor_.position());
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CommandCancel"));
    connect(cancel_, &QPushButton::clicked, this, &FormProgressBar::commandCancel);
    // The window opens right after a dialog closed with Enter; a repeat of that key must not end
    // the transfer. Cancel takes a click, Space or Esc.
    cancel_->setAutoDefault(false);
    cancel_->setDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdateScreen"));
    timer_->setInterval(TransferMonitor::TickMs);
    connect(timer_, &QTimer::timeout, this, &FormProgressBar::timerUpdateScreen);
    timer_->start();
}

// The bar moves before tick() is asked, so it shows the last position even on the tick that ends
// the transfer.
void FormProgressBar::timerUpdateScreen()
{
    bar_->setValue(monitor_.position());
    if (monitor_.tick())
        accept();
}

void FormProgressBar::commandCancel()
{
    monitor_.cancel();
    reject();
}

// Stopping the timer first keeps any further tick from reaching the monitor after close().
void FormProgressBar::done(int result)
{
    timer_->stop();
    monitor_.close();
    QDialog::done(result);
}

void QtProgressWindow::showTransfer(TransferMonitor& monitor)
{
    // The form lives on the stack: exec() returns only after done() has closed the monitor.
    FormProgressBar form(monitor, owner_);
    form.exec();
}

}  // namespace vantrel
