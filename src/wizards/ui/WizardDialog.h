// The window both setup wizards share: eleven pages in a stack, one shown, and the bar of Help,
// Cancel, Back, Next and Finish. Esc and the close box are Cancel; Enter presses no button but
// one that has the focus; F1 anywhere shows the current page's topic. After Back or Next the
// focus is on the new page's first box, or on the button pressed where the page has none. The
// wizard's own logic lives in its core.
#pragma once

#include <QDialog>

#include <array>

class QPushButton;
class QStackedWidget;

namespace vantrel {
class HelpSeam;
}

namespace vantrel::wizards {

struct NavButtons;

class WizardDialog : public QDialog {
    Q_OBJECT
public:
    enum Button { Help = 0, Cancel = 1, Back = 2, Next = 3, Finish = 4 };

    QPushButton* navButton(Button b) const { return nav_[static_cast<std::size_t>(b)]; }
    QWidget* page(int index) const;
    int shownPage() const;

    // The Help button's and F1's action.
    void showHelp();

protected:
    // clientWidth and clientHeight in twips; the pages sit at the frame's place (120, 120).
    WizardDialog(HelpSeam& help, int clientWidth, int clientHeight, int pageWidth, int pageHeight,
                 int buttonTop, QWidget* parent);

    // Shows the page and the buttons' states the core gives.
    void showPage(int page, const NavButtons& buttons);
    // Once the pages are built: the controls of every frame moved clear of its title and border.
    void fitFrames();
    // The end of the load: the pointer set back from the hourglass.
    void finishLoad();

    virtual QString currentHelpTopic() const = 0;
    virtual void backClicked() = 0;
    virtual void nextClicked() = 0;
    virtual void finishClicked() = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The focus once a page has come up by Back or Next.
    void focusTurnedPage();

    HelpSeam& help_;
    QStackedWidget* stack_ = nullptr;
    std::array<QPushButton*, 5> nav_{};
    QPushButton* pressed_ = nullptr;  // Back or Next while its click runs
};

}  // namespace vantrel::wizards
