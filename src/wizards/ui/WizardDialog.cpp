#include "wizards/ui/WizardDialog.h"

#include "help/HelpSeam.h"
#include "help/ui/HelpKey.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "widgets/FocusedButton.h"
#include "wizards/WizardFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>

namespace vantrel::wizards {
namespace {

// The first box of a page in the Tab order, enabled and on view: an entry box or a list, where the
// user types or picks at once. A page of texts, options and buttons alone has none.
QWidget* firstBox(QWidget* page)
{
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
            !w->focusProxy() && !qobject_cast<QAbstractButton*>(w))
            return w;
    }
    return nullptr;
}

}  // namespace

WizardDialog::WizardDialog(HelpSeam& help, int clientWidth, int clientHeight, int pageWidth, int pageHeight,
                           int buttonTop, QWidget* parent)
    : QDialog(parent),
      help_(help)
{
    useFixedFrame(*this);
    // Modal for the whole program, so a click on the main window cannot start anything while
    // the wizard collects its settings; the main window's timers keep running.
    setWindowModality(Qt::ApplicationModal);
    setFont(dialogFont(font()));
    setFixedSize(twips(0, 0, clientWidth, clientHeight).size());

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("FrameStep"));
    stack_->setGeometry(twips(120, 120, pageWidth, pageHeight));
    for (int i = 0; i < kPageCount; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("FrameStep(%1)").arg(i));
        stack_->addWidget(page);
    }

    const char* const captions[] = {"Help", "Cancel", "< &Back", "&Next >", "&Finish"};
    // Help and Cancel at the left, Back, Next and Finish together at the right.
    constexpr int kWidth = 1335;
    constexpr int kGap = 90;
    const int finishLeft = clientWidth - 120 - kWidth;
    const int lefts[] = {120, 120 + kWidth + kGap, finishLeft - 2 * (kWidth + kGap), finishLeft - (kWidth + kGap),
                         finishLeft};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("CmdNav(%1)").arg(i));
        b->setGeometry(twips(lefts[i], buttonTop, kWidth, 375));
        // Enter in an entry box must press nothing.
        b->setAutoDefault(false);
        b->setDefault(false);
        nav_[static_cast<std::size_t>(i)] = b;
    }
    connect(nav_[Help], &QPushButton::clicked, this, &WizardDialog::showHelp);
    connect(nav_[Cancel], &QPushButton::clicked, this, &QDialog::reject);
    // Alt+B and Alt+N press their buttons without giving them the focus: the page that comes up
    // learns here which was pressed.
    connect(nav_[Back], &QPushButton::clicked, this, [this] {
        pressed_ = nav_[Back];
        backClicked();
        pressed_ = nullptr;
    });
    connect(nav_[Next], &QPushButton::clicked, this, [this] {
        pressed_ = nav_[Next];
        nextClicked();
        pressed_ = nullptr;
    });
    connect(nav_[Finish], &QPushButton::clicked, this, [this] { finishClicked(); });
    installHelpKey(this, std::function<QString()>([this] { return currentHelpTopic(); }), help_);
}

QWidget* WizardDialog::page(int index) const { return stack_->widget(index); }
int WizardDialog::shownPage() const { return stack_->currentIndex(); }

void WizardDialog::showHelp() { help_.showTopic(this, currentHelpTopic()); }

void WizardDialog::showPage(int page, const NavButtons& buttons)
{
    const bool turned = page != stack_->currentIndex();
    stack_->setCurrentIndex(page);
    nav_[Back]->setEnabled(buttons.back);
    nav_[Next]->setEnabled(buttons.next);
    nav_[Finish]->setEnabled(buttons.finish);
    if (turned && isVisible())
        focusTurnedPage();
}

void WizardDialog::focusTurnedPage()
{
    // The new page's first box lets the user type at once. A page without one leaves the focus
    // on the button pressed, so that Space or Return goes on the same way; where that button is
    // off on the new page (Back on the first, Next on the last), on the way forward.
    QWidget* target = firstBox(stack_->currentWidget());
    if (!target)
        target = pressed_ && pressed_->isEnabled() ? pressed_ : nav_[Next]->isEnabled() ? nav_[Next] : nav_[Finish];
    // Marked as a focus the keyboard moved, whatever pressed the button: the style then draws
    // the focus mark on a button too.
    setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::TabFocusReason);
    target->update();
}

void WizardDialog::keyPressEvent(QKeyEvent* event)
{
    // Return reaches the window from a button that has the focus and lets it pass (none is the
    // default, so that Return in a box presses nothing): it presses that button, as Space does.
    if (pressFocusedButton(*this, *event))
        return;
    QDialog::keyPressEvent(event);
}

void WizardDialog::fitFrames()
{
    for (QGroupBox* frame : stack_->findChildren<QGroupBox*>())
        fitFrameContents(frame);
}

void WizardDialog::finishLoad()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void WizardDialog::showEvent(QShowEvent* event)
{
    // Centred on the screen, not on the main window.
    centreOnScreenAsItOpens(*this, *event);
    QDialog::showEvent(event);
}

}  // namespace vantrel::wizards
