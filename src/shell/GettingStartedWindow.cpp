/*
 * Shows a start-up tips window inside the main window's MDI area: a framed panel with the
 * information icon and one fixed tip, a "Load on Startup" check box and an OK button. The check
 * box is tied one way to the menu action passed in. Each user click copies its state to the
 * action, and the constructor pushes the initial checked state there too. open builds the widget,
 * wraps it in a sub-window that deletes itself on close, and hands it to a KeepCentred helper.
 * That helper re-centres the sub-window on every viewport resize until the window is found
 * somewhere other than where it was last put.
 */
#include "shell/GettingStartedWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {
namespace {

// Keeps the tips window centred in the area's viewport while the viewport changes size, until
// something else moves the window. The window opens at the end of start-up, before the main
// window has its final state: a maximise is carried out by the window manager after the first
// show, and the area grows only then.
class KeepCentred : public QObject {
public:
    // Parented to the sub-window, so the filter object is destroyed with it. It centres once right
    // away, and open relies on that happening before the first show.
    KeepCentred(QMdiSubWindow* window, QWidget* viewport) : QObject(window), window_(window), viewport_(viewport)
    {
        viewport_->installEventFilter(this);
        centre();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Resize) {
            // If the window is no longer where centre() left it, something else moved it. Watching
            // stops for good, and later resizes leave it where it is.
            if (window_->pos() != placed_) {
                viewport_->removeEventFilter(this);  // moved by the user or an arrangement
                return false;
            }
            centre();
        }
        return false;
    }

private:
    void centre()
    {
        // A child's position is relative to the area's viewport.
        const QSize room = viewport_->size();
        // Each offset is clamped at 0, so a window wider or taller than the viewport stays at the
        // top-left edge. Example: an 800x600 viewport and a 440x200 window give (180, 200); a
        // 900-wide window in the same viewport gets x = max(0, -50) = 0.
        window_->move(std::max(0, (room.width() - window_->width()) / 2),
                      std::max(0, (room.height() - window_->height()) / 2));
        // Stores the position just set, so eventFilter can tell its own moves from anyone else's.
        placed_ = window_->pos();
    }

    QMdiSubWindow* window_;
    QPointer<QWidget> viewport_;
    QPoint placed_;
};

}  // namespace

const QString& GettingStartedWindow::tipText()
{
    // Built on the first call only; the returned reference stays valid for the life of the
    // program.
    static const QString text = QStringLiteral("Select the Basic Setup Wizard under the Tutorels menu ")
                                + QStringLiteral("to have the Vantrel Tutorel assist you in setting up a drive ")
                                + QStringLiteral("in a basic configuration. Advanced users can use the Block menu ")
                                + QStringLiteral("to open individual parameter blocks for modification.");
    return text;
}

GettingStartedWindow::GettingStartedWindow(QAction* showTips, QWidget* parent) : QWidget(parent), showTips_(showTips)
{
    setWindowTitle(QStringLiteral("Getting Started"));
    // The widget deletes itself when closed, whether it is closed directly or along with its
    // sub-window.
    setAttribute(Qt::WA_DeleteOnClose);

    chkLoadOnStartup_ = new QCheckBox(QStringLiteral("&Load on Startup"));
    chkLoadOnStartup_->setObjectName(QStringLiteral("chkLoadOnStartup"));

    auto* picture = new QFrame;
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAutoFillBackground(true);
    picture->setBackgroundRole(QPalette::Base);
    auto* icon = new QLabel;
    // The icon is sized to the style's message-box icon metric, so it matches the information icon
    // of ordinary message boxes.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel(QStringLiteral("Getting Started..."));
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto* tip = new QLabel(tipText());
    tip->setObjectName(QStringLiteral("LabelTip"));
    tip->setWordWrap(true);
    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    text->addWidget(tip);
    text->addStretch();
    auto* inside = new QHBoxLayout(picture);
    inside->addWidget(icon);
    inside->addLayout(text, 1);

    cmdOK_ = new QPushButton(QStringLiteral("OK"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkLoadOnStartup_);
    bottom->addStretch();
    bottom->addWidget(cmdOK_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(bottom);
    resize(440, 200);

    // Connected to clicked, which fires on user clicks only, so setChecked calls made by code do
    // not feed back into the action.
    connect(chkLoadOnStartup_, &QCheckBox::clicked, this, &GettingStartedWindow::chkLoadOnStartup_Click);
    connect(cmdOK_, &QPushButton::clicked, this, &GettingStartedWindow::cmdOK_Click);

    // Checked at load through the click handler, so the menu item is checked too.
    chkLoadOnStartup_->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to copy the checked
    // state to the menu action.
    chkLoadOnStartup_Click();
}

void GettingStartedWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter of the keypad comes with the keypad modifier.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        cmdOK_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GettingStartedWindow::chkLoadOnStartup_Click()
{
    // The action may be null, and then the check box affects nothing outside the window.
    if (showTips_)
        showTips_->setChecked(chkLoadOnStartup_->isChecked());
}

void GettingStartedWindow::cmdOK_Click()
{
    // Inside the work area the sub-window frame is closed, taking this widget with it; a
    // free-standing widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

QMdiSubWindow* GettingStartedWindow::open(QMdiArea* area, QAction* showTips)
{
    // Created without a parent; addSubWindow reparents it into the new sub-window frame.
    auto* window = new GettingStartedWindow(showTips);
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame is fitted to the content's size hint before centring, so the first centre()
    // measures the final size.
    sub->adjustSize();
    // Owned by the sub-window, it watches the viewport from before the show, so the resizes that
    // follow start-up keep the window centred.
    new KeepCentred(sub, area->viewport());
    sub->show();
    return sub;
}

}  // namespace vantrel
