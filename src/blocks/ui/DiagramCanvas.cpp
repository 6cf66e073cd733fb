/*
 * DiagramCanvas draws a window table's diagram in twips scaled down to pixels, and keeps the
 * per-tick state the window hands it: moved lines, hidden ids, pen-width and text overrides, and
 * where the value boxes stand. Each setter compares the new state with the stored one and asks for
 * a repaint of only the old and new bounds of what changed. paintEvent turns the exposed pixel
 * area into twips and paints each element whose bounds meet it, in the table's order, so later
 * elements cover earlier ones. Presses and double clicks are matched against click-target frames
 * in pixels, and tooltips come from text elements.
 */
#include "blocks/ui/DiagramCanvas.h"

#include "widgets/DialogLayout.h"
#include "widgets/Twips.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vantrel::blocks {
namespace {

// The painter is scaled by this factor, so every element coordinate stays in twips while painting.
constexpr double kScale = 1.0 / kTwipsPerPixel;
// The arrow's tip sits at the shaft's end, and its base lies 90 twips back, spreading 45 twips to
// each side.
constexpr int kArrowLength = 90;  // twips
constexpr int kArrowHalfWidth = 45;

QRectF rectOf(const Rect& r) { return QRectF(r.left, r.top, r.width, r.height); }

QRect pixelRect(const Rect& r) { return twips(r.left, r.top, r.width, r.height); }

// Room about an element's geometry for pens, caps and arrowheads, in twips.
constexpr double kMargin = 120;

// normalized() gives a positive size to lines drawn leftward or upward. For example,
// (300,200)-(100,200) becomes x 100..300 and y 200..200, and the margin then widens it to x
// -20..420 and y 80..320.
QRectF lineBounds(const LineGeometry& l)
{
    return QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)).normalized().adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

// toAlignedRect rounds outward, so a fractional pixel edge is still inside the repainted area.
QRect pixelArea(const QRectF& twipsArea)
{
    return QRectF(twipsArea.left() * kScale, twipsArea.top() * kScale, twipsArea.width() * kScale,
                  twipsArea.height() * kScale)
        .toAlignedRect();
}

Qt::Alignment alignmentOf(TextAlign align)
{
    switch (align) {
    case TextAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case TextAlign::Centre: return Qt::AlignCenter;
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignCenter;
}

}  // namespace

DiagramCanvas::DiagramCanvas(const WindowSpec& spec, int instance, QWidget* parent)
    : QWidget(parent), spec_(spec), instance_(instance)
{
    setGeometry(twips(0, 0, spec.clientWidth, spec.clientHeight));
    // Opaque: a value box that repaints stops here instead of repainting the frame's title bar.
    setAutoFillBackground(true);
}

// If the list of ids differs in count or order, the whole canvas repaints. Otherwise only the
// lines whose geometry changed are copied in, and the repaint covers their old and new places.
void DiagramCanvas::setLines(const std::vector<MovedLine>& lines)
{
    const bool sameIds = lines.size() == lines_.size() &&
                         std::equal(lines.begin(), lines.end(), lines_.begin(),
                                    [](const MovedLine& a, const MovedLine& b) { return a.id == b.id; });
    if (!sameIds) {
        lines_ = lines;
        update();
        return;
    }
    // Only where a line was or now is: a switch that moves repaints its own corner.
    QRectF changed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].line == lines_[i].line)
            continue;
        changed |= lineBounds(lines_[i].line) | lineBounds(lines[i].line);
        lines_[i] = lines[i];
    }
    // A null rectangle here means no line moved, so no repaint is requested.
    if (!changed.isNull())
        update(pixelArea(changed));
}

void DiagramCanvas::setHidden(const std::vector<std::string>& ids)
{
    if (ids == hidden_)
        return;
    hidden_ = ids;
    update();
}

// Elements in both the old and the new lists add their bounds. An override that disappears
// therefore repaints its element back to the table's width or text. Ids the table does not know
// add nothing.
void DiagramCanvas::setOverrides(const std::vector<ElementWidth>& widths, const std::vector<ElementText>& texts)
{
    if (widths == widths_ && texts == texts_)
        return;
    // Only where an element with an old or a new override paints.
    QRectF changed;
    auto add = [&](const auto& list) {
        for (const auto& item : list)
            if (const DiagramElement* e = spec_.element(item.id.c_str()))
                changed |= bounds(*e);
    };
    add(widths_);
    add(widths);
    add(texts_);
    add(texts);
    widths_ = widths;
    texts_ = texts;
    if (!changed.isNull())
        update(pixelArea(changed));
}

void DiagramCanvas::setValueBoxes(std::vector<std::pair<Rect, QRect>> boxes)
{
    boxes_ = std::move(boxes);
    update();
}

// The first box whose table rows span end.y decides. A line arriving from the left that ends
// within a pixel of the table's left side is moved to the box's shown left edge, and only ever
// leftward because of min. For example, an end at 2000 with a shown left edge at 1850 becomes
// 1850. The right side works the same way with max.
QPointF DiagramCanvas::atBoxSide(QPointF end, QPointF other) const
{
    // A line's end counts as at a side within a pixel of it.
    constexpr double kAtSide = kTwipsPerPixel;
    for (const auto& [table, shown] : boxes_) {
        if (end.y() < table.top || end.y() > table.bottom())
            continue;
        const double left = double(shown.left()) * kTwipsPerPixel;
        const double right = double(shown.left() + shown.width()) * kTwipsPerPixel;
        if (other.x() < end.x() && std::abs(end.x() - table.left) <= kAtSide)
            return {std::min(end.x(), left), end.y()};
        if (other.x() > end.x() && std::abs(end.x() - table.right()) <= kAtSide)
            return {std::max(end.x(), right), end.y()};
    }
    return end;
}

void DiagramCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.scale(kScale, kScale);
    // The exposed area in twips: a value box that changes repaints only the diagram under it.
    const QRectF exposed = QRectF(event->rect()).adjusted(-1, -1, 1, 1);
    const QRectF area(exposed.left() * kTwipsPerPixel, exposed.top() * kTwipsPerPixel,
                      exposed.width() * kTwipsPerPixel, exposed.height() * kTwipsPerPixel);

    for (const DiagramElement& e : spec_.diagram)
        if (bounds(e).intersects(area))
            paintElement(painter, e);
}

void DiagramCanvas::paintElement(QPainter& painter, const DiagramElement& e) const
{
    // Elements without an id can never be hidden, moved, widened or retitled, since every lookup
    // below requires e.id.
    if (e.id && std::find(hidden_.begin(), hidden_.end(), e.id) != hidden_.end())
        return;
    const QColor ink = palette().color(QPalette::WindowText);
    int penWidth = e.penWidth;
    for (const ElementWidth& w : widths_)
        if (e.id && w.id == e.id)
            penWidth = w.penWidth;
    QPen pen(ink, penWidth);
    // A cosmetic pen keeps its width in pixels despite the twips scale. Flat caps end a line
    // exactly at its end point, such as a box's side.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (e.shape) {
    case Shape::Line:
    case Shape::DottedLine: {
        QLineF l(e.from.x, e.from.y, e.to.x, e.to.y);
        for (const MovedLine& moved : lines_)
            if (e.id && moved.id == e.id)
                l = QLineF(moved.line.x1, moved.line.y1, moved.line.x2, moved.line.y2);
        // Only level lines are snapped to box sides, matching atBoxSide's test on a single y.
        if (l.y1() == l.y2())
            l = QLineF(atBoxSide(l.p1(), l.p2()), atBoxSide(l.p2(), l.p1()));
        if (e.shape == Shape::DottedLine) {
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
        }
        painter.drawLine(l);
        break;
    }
    case Shape::Rectangle: painter.drawRect(rectOf(e.rect)); break;
    case Shape::Ellipse: painter.drawEllipse(rectOf(e.rect)); break;
    case Shape::Spot:
        painter.setBrush(ink);
        painter.drawEllipse(rectOf(e.rect));
        break;
    case Shape::Polygon: {
        QPolygonF polygon;
        for (const Point& p : e.points)
            polygon << QPointF(p.x, p.y);
        painter.drawPolygon(polygon);
        break;
    }
    case Shape::Arrowhead: {
        const QLineF shaft(e.from.x, e.from.y, e.to.x, e.to.y);
        // A zero-length shaft has no direction, and dividing by its length would fail, so no
        // arrowhead is drawn.
        if (shaft.length() <= 0)
            break;
        const QPointF unit = (shaft.p2() - shaft.p1()) / shaft.length();
        const QPointF normal(-unit.y(), unit.x());
        const QPointF base = shaft.p2() - unit * kArrowLength;
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF{shaft.p2(), base + normal * kArrowHalfWidth, base - normal * kArrowHalfWidth});
        break;
    }
    case Shape::Text: {
        // Text is set in pixels, not scaled: its size is a point size.
        painter.save();
        // The scale is dropped so the point size is not shrunk; pixelRect converts the element's
        // rectangle to pixels on its own.
        painter.resetTransform();
        QFont f = dialogFont(font());
        f.setPointSizeF(e.pointSize);
        painter.setFont(f);
        const int flags = static_cast<int>(alignmentOf(e.align)) | (e.wrap ? Qt::TextWordWrap : 0);
        QString caption = QString::fromUtf8(elementText(spec_, e, instance_));
        // When several overrides share an id, the last one in the list wins.
        for (const ElementText& t : texts_)
            if (e.id && t.id == e.id)
                caption = t.text;
        painter.drawText(pixelRect(e.rect), flags, caption);
        painter.restore();
        break;
    }
    }
}

// Lines and arrowheads with an id use the moved position from lines_ when one exists, so a repaint
// covers where the line is actually drawn. The fallback covers the whole client area.
QRectF DiagramCanvas::bounds(const DiagramElement& e) const
{
    switch (e.shape) {
    case Shape::Line:
    case Shape::DottedLine:
    case Shape::Arrowhead: {
        for (const MovedLine& moved : lines_)
            if (e.id && moved.id == e.id)
                return lineBounds(moved.line);
        return lineBounds({double(e.from.x), double(e.from.y), double(e.to.x), double(e.to.y)});
    }
    case Shape::Polygon: {
        QPolygonF polygon;
        for (const Point& p : e.points)
            polygon << QPointF(p.x, p.y);
        return polygon.boundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    }
    case Shape::Rectangle:
    case Shape::Ellipse:
    case Shape::Spot:
    case Shape::Text: return rectOf(e.rect).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    }
    return QRectF(0, 0, spec_.clientWidth, spec_.clientHeight);
}

// Targets are searched in table order and the first hit wins. A target whose frame id names no
// element is skipped.
const ClickTarget* DiagramCanvas::targetAt(QPoint pos, bool singleClick) const
{
    for (const ClickTarget& target : spec_.clicks) {
        const DiagramElement* frame = spec_.element(target.frame);
        if (frame && target.singleClick == singleClick && pixelRect(frame->rect).contains(pos))
            return &target;
    }
    return nullptr;
}

void DiagramCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const ClickTarget* target = targetAt(event->position().toPoint(), true))
            emit targetPressed(target->frame);
    // The press is still passed to QWidget after any target signal.
    QWidget::mousePressEvent(event);
}

void DiagramCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A single-click target has had its press; the double click adds nothing to it.
    if (event->button() == Qt::LeftButton)
        if (const ClickTarget* target = targetAt(event->position().toPoint(), false))
            emit targetDoubleClicked(target->frame);
}

// The first text element with a tooltip under the cursor shows its text. Anywhere else, any open
// tip is hidden and true is returned, so QWidget's own tooltip handling never runs for this event.
bool DiagramCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const DiagramElement& e : spec_.diagram) {
            if (e.shape == Shape::Text && e.tooltip && pixelRect(e.rect).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QString::fromUtf8(e.tooltip), this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace vantrel::blocks
