// The main window's work area: the MDI area that holds the block windows, the lists, Custom and
// the I/O simulator, with the keyboard rules every one of them shares. Keys act in the window
// that has the keyboard: an arrow or page key that its control leaves never scrolls the area,
// and the window's own Alt letters come before the menu bar's.
#pragma once

#include <QMdiArea>

class QKeyEvent;

namespace vantrel {

class WorkArea : public QMdiArea {
    Q_OBJECT
public:
    explicit WorkArea(QWidget* parent = nullptr);

    // The control of window that takes the keyboard when the window is brought forward: the one
    // that last had it there, else its first Tab stop; nullptr when it has none.
    static QWidget* keyboardControl(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls of the active child whose mnemonic is the key, in Tab order.
    QList<QWidget*> mnemonicTargets(QObject* receiver, const QKeyEvent& key) const;
};

}  // namespace vantrel
