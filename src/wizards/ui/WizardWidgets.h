// Small painted widgets of the wizards' pages: the page picture and the basic wizard's ramp
// diagram.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <QWidget>

#include <algorithm>

#include <array>

namespace vantrel::wizards {

// Limits what the user types to a number of characters. Text the program sets may be longer
// (a reformat, a computed level) and is never cut; the user may shorten it but not add to it
// beyond what is shown.
class TypedLength : public QValidator {
public:
    TypedLength(int limit, QLineEdit* box) : QValidator(box), limit_(limit)
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { shown_ = text.size(); });
    }
    void setShown(qsizetype length) { shown_ = length; }
    State validate(QString& input, int&) const override
    {
        return input.size() <= std::max<qsizetype>(limit_, shown_) ? Acceptable : Invalid;
    }

private:
    int limit_;
    qsizetype shown_ = 0;
};

// The picture at the left of every page, 122 x 91 pixels: a drive and its motor, drawn here
// until artwork replaces it.
class PagePicture : public QWidget {
    Q_OBJECT
public:
    explicit PagePicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The speed profile of the ramp page: seven lines at their design coordinates in twips, the
// widget's own origin at (originX, originY) twips. Hidden lines are not drawn; the highlighted
// one is 2 pixels wide.
class AccelDecelDiagram : public QWidget {
    Q_OBJECT
public:
    struct Line {
        int x1, y1, x2, y2;
    };
    static constexpr std::array<Line, 7> kLines{{{3720, 1080, 4080, 720},
                                                 {4920, 1080, 4560, 720},
                                                 {4920, 1080, 5280, 1440},
                                                 {5760, 1440, 6120, 1080},
                                                 {3360, 1080, 6480, 1080},
                                                 {4560, 720, 4060, 720},
                                                 {5280, 1440, 5760, 1440}}};

    AccelDecelDiagram(int originX, int originY, QWidget* parent);
    void setLines(const std::array<bool, 7>& visible, int highlighted);
    const std::array<bool, 7>& visibleLines() const { return visible_; }
    int highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int originX_;
    int originY_;
    std::array<bool, 7> visible_{true, true, true, true, true, true, true};
    int highlighted_ = -1;
};

}  // namespace vantrel::wizards
