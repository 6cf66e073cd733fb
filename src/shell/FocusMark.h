// Focus marks for controls on which the style draws none. Fusion, for one, marks a push button
// that has the keyboard but leaves a scroll bar as it was, though its arrow keys then move it.
#pragma once

#include <QScrollBar>

namespace vantrel {

// A scroll bar that shows when it has the keyboard with the style's own focus rectangle around
// it, drawn when and as the style draws it around a focused control's text.
class FocusMarkedScrollBar : public QScrollBar {
public:
    explicit FocusMarkedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel
