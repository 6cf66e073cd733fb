#include "wizards/ui/WizardDialog.h"

#include "help/HelpSeam.h"
#include "help/ui/HelpKey.h"
#include "shell/DialogLayout.h"
#include "shell/FixedFrame.h"
#include "wizards/WizardFrame.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace vantrel::wizards {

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
    connect(nav_[Back], &QPushButton::clicked, this, [this] { backClicked(); });
    connect(nav_[Next], &QPushButton::clicked, this, [this] { nextClicked(); });
    connect(nav_[Finish], &QPushButton::clicked, this, [this] { finishClicked(); });
    installHelpKey(this, std::function<QString()>([this] { return currentHelpTopic(); }), help_);
}

QWidget* WizardDialog::page(int index) const { return stack_->widget(index); }
int WizardDialog::shownPage() const { return stack_->currentIndex(); }

void WizardDialog::showHelp() { help_.showTopic(this, currentHelpTopic()); }

void WizardDialog::showPage(int page, const NavButtons& buttons)
{
    stack_->setCurrentIndex(page);
    nav_[Back]->setEnabled(buttons.back);
    nav_[Next]->setEnabled(buttons.next);
    nav_[Finish]->setEnabled(buttons.finish);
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
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

}  // namespace vantrel::wizards
