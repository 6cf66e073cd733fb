#include "widgets/DialogLayout.h"

#include "widgets/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QStringList>

#include <algorithm>

namespace vantrel {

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

int markHeight(const QAbstractButton& button, int designHeight)
{
    int mark = 0;
    if (qobject_cast<const QRadioButton*>(&button))
        mark = button.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &button);
    else if (qobject_cast<const QCheckBox*>(&button))
        mark = button.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &button);
    return std::max({designHeight, mark, button.fontMetrics().height()});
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
