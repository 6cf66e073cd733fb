// The start-up tips window: one fixed tip and a check box that mirrors the "Show Tips on Startup"
// menu item. It lives in the main window's MDI area, opens once at start-up and never again.
#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace vantrel {

class GettingStartedWindow : public QWidget {
    Q_OBJECT
public:
    static const QString& tipText();

    // Adds the window to the area, centred in its viewport, and shows it. It stays centred while
    // the area changes size (the main window taking its final state) until something moves it.
    static QMdiSubWindow* open(QMdiArea* area, QAction* showTips);

    GettingStartedWindow(QAction* showTips, QWidget* parent = nullptr);

    QCheckBox* loadOnStartup() const { return chkLoadOnStartup_; }

protected:
    // Return and Enter press OK, the default button, wherever the focus is in the window: a
    // window inside the work area is no dialog, which would do it by itself.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chkLoadOnStartup_Click();
    void cmdOK_Click();

    QAction* showTips_;
    QCheckBox* chkLoadOnStartup_;
    QPushButton* cmdOK_;
};

}  // namespace vantrel
