// A row's value box: shows the value, takes no typing; a click (a mouse release inside it) or
// Enter asks for an edit.
#pragma once

#include <QLineEdit>

namespace vantrel::blocks {

class ValueBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ValueBox(QWidget* parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantrel::blocks
