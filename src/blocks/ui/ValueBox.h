// A row's value box: shows the value, takes no typing; a click (a mouse release inside it) or
// Enter asks for an edit. It is made wide enough for the widest text its parameter can show.
#pragma once

#include <QLineEdit>

namespace vantrel::blocks {

class ValueBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ValueBox(QWidget* parent = nullptr);

    // The width at which the box shows each of the texts whole, in its font and style.
    int widthToShow(const QStringList& texts) const;

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantrel::blocks
