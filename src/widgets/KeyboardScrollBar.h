// A scroll bar that is a control of its own (a slider the user sets a value with, not the edge of
// a scrolled area), worked by the keyboard as by the mouse: Tab and a click give it the keyboard,
// the arrows move it by its small change, Page Up and Page Down by its large change, Home and End
// to its ends, and while it has the keyboard it shows the style's focus mark.
#pragma once

#include <QScrollBar>

namespace vantrel {

class KeyboardScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit KeyboardScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel
