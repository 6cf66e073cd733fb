/*
 * Paints the two custom widgets of the wizard pages with QPainter. The page picture is a
 * fixed-size scene drawn from constant shapes on every paint. The ramp diagram draws the seven
 * lines of kLines. setLines chooses which lines are visible and which one is highlighted, and it
 * asks for a repaint only when one of these changes. paintEvent converts each line from design
 * twips to pixels, measured from the widget's own origin.
 */
#include "wizards/ui/WizardWidgets.h"

#include "widgets/Twips.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel::wizards {

PagePicture::PagePicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PagePicture"));
    // The size is fixed, so a layout cannot stretch or shrink the picture away from the 122 x 91
    // pixels its coordinates assume.
    setFixedSize(122, 91);
}

void PagePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 128));
    // The drive: a cabinet with a display.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(10, 14, 36, 62);
    p.setBrush(QColor(0, 128, 0));
    p.drawRect(15, 20, 26, 12);
    // The cable to the motor.
    p.setPen(QPen(QColor(255, 255, 0), 2));
    p.drawLine(46, 60, 66, 60);
    // The motor: a body, its shaft and a coupling.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(128, 128, 128));
    p.drawRoundedRect(66, 40, 38, 36, 4, 4);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(104, 54, 12, 8);
    p.setPen(QPen(Qt::white, 1));
    // Five vertical ribs are drawn, at x = 72, 78, 84, 90 and 96. All of them fall inside the
    // motor body, which spans x 66 to 104.
    for (int x = 72; x < 102; x += 6)
        p.drawLine(x, 42, x, 74);
}

AccelDecelDiagram::AccelDecelDiagram(int originX, int originY, QWidget* parent)
    : QWidget(parent), originX_(originX), originY_(originY)
{
    setObjectName(QStringLiteral("LineAccelDecel"));
}

void AccelDecelDiagram::setLines(const std::array<bool, 7>& visible, int highlighted)
{
    // An unchanged visibility and highlight returns early, so a caller that applies the same state
    // again causes no repaint.
    if (visible == visible_ && highlighted == highlighted_)
        return;
    visible_ = visible;
    highlighted_ = highlighted;
    update();
}

void AccelDecelDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        if (!visible_[i])
            continue;
        const Line& l = kLines[i];
        // Only the line whose index equals highlighted_ gets the 2-pixel pen. The default of -1
        // matches no index, so every line is 1 pixel wide.
        p.setPen(QPen(palette().color(QPalette::WindowText), static_cast<int>(i) == highlighted_ ? 2 : 1));
        p.drawLine(pixelsFromTwips(l.x1 - originX_), pixelsFromTwips(l.y1 - originY_),
                   pixelsFromTwips(l.x2 - originX_), pixelsFromTwips(l.y2 - originY_));
    }
}

}  // namespace vantrel::wizards
