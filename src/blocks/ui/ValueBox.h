// A row's value box: shows the value, takes no typing; a click (a mouse release inside it) or
// Enter asks for an edit. It is made wide enough for the widest text its parameter can show. Its
// context menu offers "Add to Trend" for the parameter it shows.
#pragma once

#include <QLineEdit>

#include <functional>

namespace vantrel::blocks {

class ValueBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ValueBox(QWidget* parent = nullptr);

    // The width at which the box shows each of the texts whole, in its font and style.
    int widthToShow(const QStringList& texts) const;

    // The tag the box shows now (a row's tag can change with a link); none by default.
    void setTagSource(std::function<int()> tag) { tag_ = std::move(tag); }
    // What "Add to Trend" does, for every box of the program; the entry is not offered without.
    static void setAddToTrend(std::function<void(int tag)> add);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<int()> tag_;
};

}  // namespace vantrel::blocks
