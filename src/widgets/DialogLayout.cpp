#include "widgets/DialogLayout.h"

#include "widgets/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace vantrel {

void centreOnScreenAsItOpens(QWidget& dialog, const QShowEvent& event)
{
    if (QScreen* screen = dialog.screen(); screen && !event.spontaneous())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

QRect twips(int left, int top, int width, int height)
{
    return {pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width), pixelsFromTwips(height)};
}

QFont dialogFont(QFont base)
{
    base.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    base.setPointSize(8);
    return base;
}

namespace {

// The height a button's frame takes from a caption's room: a push button's bevel; nothing for
// an option button or check box, whose caption has the button's whole height.
int captionFrame(const QAbstractButton& button, int height)
{
    const auto* push = qobject_cast<const QPushButton*>(&button);
    if (!push)
        return 0;
    QStyleOptionButton option;
    option.initFrom(push);
    option.rect.setHeight(height);
    option.text = push->text();
    return height - push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).height();
}

}  // namespace

int markHeight(const QAbstractButton& button, int designHeight)
{
    int mark = 0;
    if (qobject_cast<const QRadioButton*>(&button))
        mark = button.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &button);
    else if (qobject_cast<const QCheckBox*>(&button))
        mark = button.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &button);
    return std::max({designHeight, mark, button.fontMetrics().height() + captionFrame(button, designHeight)});
}

int fitButtonHeights(std::initializer_list<QAbstractButton*> buttons)
{
    struct Placed {
        QAbstractButton* button;
        QRect design;
        int growth;
    };
    std::vector<Placed> placed;
    int designBottom = 0;
    for (QAbstractButton* button : buttons) {
        button->ensurePolished();  // measured in the font it will show, a desktop's button font included
        const QRect design = button->geometry();
        placed.push_back({button, design, markHeight(*button, design.height()) - design.height()});
        designBottom = std::max(designBottom, design.bottom());
    }
    int bottom = designBottom;
    for (const Placed& p : placed) {
        int shift = 0;
        for (const Placed& above : placed) {
            if (above.design.bottom() < p.design.top())
                shift += above.growth;
        }
        p.button->setGeometry(p.design.translated(0, shift).adjusted(0, 0, 0, p.growth));
        bottom = std::max(bottom, p.button->geometry().bottom());
    }
    return bottom - designBottom;
}

void fitFrameContents(QGroupBox* frame)
{
    constexpr int kDesignFirstRow = 240;
    const QRect contents = frame->contentsRect();
    // The style's contents may start on its own top line (Fusion places the line by its option
    // circle's height when the title's font is smaller): the first row keeps the style's side
    // margin below the contents' top as well.
    const int firstRow = contents.top() + contents.left();
    const int shift = std::max(0, firstRow - pixelsFromTwips(kDesignFirstRow));
    int lowest = contents.bottom();
    for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        control->move(control->x(), control->y() + shift);
        lowest = std::max(lowest, control->geometry().bottom());
    }
    frame->resize(frame->width(), frame->height() + lowest - contents.bottom());
}

}  // namespace vantrel
