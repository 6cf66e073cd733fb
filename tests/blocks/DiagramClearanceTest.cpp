// Block-window captions and value boxes against the drawing under them, in the geometry the
// window really has: the labels and boxes as the frame places them in the window's font, each
// diagram element as the canvas paints it.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/ValueBox.h"
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"
#include "model/ModelFixture.h"
#include "support/LargerDesktopFont.h"
#include "support/presets_fixture.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <set>

namespace vantrel::test {
namespace {

using namespace blocks;

// The pixels one element paints, as the canvas paints it now.
QRegion pixelsOf(const DiagramCanvas& canvas, const DiagramElement& e, QImage& scratch)
{
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        painter.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
        canvas.paintElement(painter, e);
    }
    QRegion pixels;
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width();) {
            if (qAlpha(row[x]) < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < scratch.width() && qAlpha(row[x]) >= 128)
                ++x;
            pixels += QRect(start, y, x - start, 1);
        }
    }
    return pixels;
}

int pixelCount(const QRegion& region)
{
    int n = 0;
    for (const QRect& r : region)
        n += r.width() * r.height();
    return n;
}

bool isLine(const DiagramElement& e) { return e.shape == Shape::Line || e.shape == Shape::DottedLine; }

QString describe(const DiagramElement& e)
{
    static const char* const kNames[] = {"line",    "dotted line", "rectangle", "ellipse",
                                         "spot",    "polygon",     "arrowhead", "text"};
    QString text = QString::fromLatin1(kNames[static_cast<int>(e.shape)]);
    if (e.id)
        text += QLatin1Char(' ') + QString::fromUtf8(e.id);
    switch (e.shape) {
    case Shape::Line:
    case Shape::DottedLine:
    case Shape::Arrowhead:
        return text + QStringLiteral(" (%1, %2)-(%3, %4)").arg(e.from.x).arg(e.from.y).arg(e.to.x).arg(e.to.y);
    case Shape::Polygon:
        return text + QStringLiteral(" from (%1, %2)").arg(e.points.front().x).arg(e.points.front().y);
    case Shape::Text: return text + QStringLiteral(" \"%1\"").arg(QString::fromUtf8(e.text ? e.text : ""));
    default:
        return text + QStringLiteral(" at (%1, %2) %3 x %4").arg(e.rect.left).arg(e.rect.top).arg(e.rect.width).arg(
                          e.rect.height);
    }
}

bool encloses(const Rect& r, Point p)
{
    return p.x >= r.left && p.x <= r.right() && p.y >= r.top && p.y <= r.bottom();
}

// The rectangles drawn about a switch: each holds a line that a switch moves, both its ends.
std::set<const DiagramElement*> switchFrames(const WindowSpec& spec)
{
    std::set<const DiagramElement*> frames;
    for (const SwitchRule& rule : spec.switches)
        for (const auto& position : rule.positions)
            for (const Move& move : position) {
                const DiagramElement* moved = spec.element(move.element);
                if (!moved)
                    continue;
                for (const DiagramElement& e : spec.diagram)
                    if (e.shape == Shape::Rectangle && encloses(e.rect, moved->from) && encloses(e.rect, moved->to))
                        frames.insert(&e);
            }
    return frames;
}

struct Caption {
    QString text;
    QRect extent;   // where its text is laid out
    QRect painted;  // what it paints over the diagram: the whole label, which is opaque
    int row = 0;
};

// A caption stands off a switch frame at least as far as it stands off its own box (105
// twips), so that it reads as the box's caption and not as the switch's.
constexpr int kFrameClearance = 7;

QPointF pixelPoint(Point p) { return QPointF(p.x / double(kTwipsPerPixel), p.y / double(kTwipsPerPixel)); }

// A line's end within a pixel and a half of a rectangle's edge ends there.
bool endsAt(const QRectF& r, QPointF p) { return r.adjusted(-1.5, -1.5, 1.5, 1.5).contains(p); }

bool touches(const QRegion& pixels, const QRect& r, int clearance)
{
    return pixels.intersects(r.adjusted(-clearance, -clearance, clearance, clearance));
}

// The rules, one text per fault:
// - a row caption (its text as laid out in its label) and a value box cover no drawn rectangle,
//   ellipse, spot, polygon or arrowhead, no diagram text and no other caption; a caption
//   leaves at least a pixel before any value box;
// - both keep clear of a switch's frame: a value box by a pixel, a caption by a caption's gap;
// - neither hides a drawn line, except a row's own line (the one that ends at its box or its
//   caption) under a caption that the table marks `captionOverFeed`; a mark that covers no
//   line is a fault too;
// - a line that ends at the left or right side of a value box meets it level, at its middle,
//   and an arrow never enters a box from above or below.
QStringList diagramFaults(const BlockWindow& w)
{
    const WindowSpec& spec = w.spec();
    const DiagramCanvas& canvas = *w.canvas();
    QImage scratch(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<std::pair<const DiagramElement*, QRegion>> drawn;
    for (const DiagramElement& e : spec.diagram)
        drawn.emplace_back(&e, pixelsOf(canvas, e, scratch));
    const std::set<const DiagramElement*> frames = switchFrames(spec);

    std::vector<Caption> captions;
    for (int k = 0; k < w.rowCount(); ++k) {
        const QLabel* label = w.rowLabel(k);
        const int align = static_cast<int>(label->alignment());
        const QRect extent =
            label->fontMetrics().boundingRect(label->contentsRect(), align, label->text()).translated(label->pos());
        captions.push_back({label->text(), extent, label->autoFillBackground() ? label->geometry() : extent, k});
    }

    auto box = [&w](int k) { return w.valueBox(k)->geometry(); };
    auto marked = [&spec](int k) {
        // The link row, last, has no table row of its own.
        return k < static_cast<int>(spec.rows.size()) && spec.rows[static_cast<std::size_t>(k)].captionOverFeed;
    };
    auto ownLine = [&](const DiagramElement& line, int k) {
        for (const QRect& r : {box(k), w.rowLabel(k)->geometry()})
            if (endsAt(QRectF(r), pixelPoint(line.from)) || endsAt(QRectF(r), pixelPoint(line.to)))
                return true;
        return false;
    };
    auto arrowAt = [](const DiagramElement& e, const QRect& r) {
        return e.shape == Shape::Arrowhead && endsAt(QRectF(r), pixelPoint(e.to));
    };

    QStringList faults;
    for (const Caption& c : captions) {
        const QString who = QStringLiteral("caption \"%1\"").arg(c.text);
        bool overOwnLine = false;
        for (const auto& [e, pixels] : drawn) {
            if (e->shape == Shape::Text) {
                if (pixels.boundingRect().intersects(c.painted))
                    faults << who + QStringLiteral(" covers the ") + describe(*e);
            } else if (frames.count(e)) {
                if (touches(pixels, c.extent, kFrameClearance))
                    faults << who + QStringLiteral(" stands within %1 px of the switch frame ").arg(kFrameClearance) +
                                  describe(*e);
            } else if (isLine(*e)) {
                const int hidden = pixelCount(pixels.intersected(c.painted));
                if (hidden <= 1)
                    continue;
                if (marked(c.row) && ownLine(*e, c.row))
                    overOwnLine = true;
                else
                    faults << who + QStringLiteral(" hides %1 px of the ").arg(hidden) + describe(*e);
            } else if (pixels.intersects(c.painted)) {
                faults << who + QStringLiteral(" covers the ") + describe(*e);
            }
        }
        if (marked(c.row) && !overOwnLine)
            faults << who + QStringLiteral(" is marked to stand over its own line but covers none");
        for (const Caption& other : captions)
            if (other.row > c.row && c.extent.intersects(other.extent))
                faults << who + QStringLiteral(" covers the caption \"%1\"").arg(other.text);
        for (int k = 0; k < w.rowCount(); ++k)
            if (c.extent.adjusted(-1, -1, 1, 1).intersects(box(k)))
                faults << who + QStringLiteral(" runs into the value box of \"%1\"").arg(w.rowLabel(k)->text());
    }

    for (int k = 0; k < w.rowCount(); ++k) {
        const QRect r = box(k);
        const QString who = QStringLiteral("value box of \"%1\"").arg(w.rowLabel(k)->text());
        for (const auto& [e, pixels] : drawn) {
            if (e->shape == Shape::Text) {
                if (pixels.boundingRect().intersects(r))
                    faults << who + QStringLiteral(" covers the ") + describe(*e);
            } else if (frames.count(e)) {
                if (touches(pixels, r, 1))
                    faults << who + QStringLiteral(" leaves no pixel to the switch frame ") + describe(*e);
            } else if (isLine(*e)) {
                const int hidden = pixelCount(pixels.intersected(r));
                if (hidden > 1)
                    faults << who + QStringLiteral(" hides %1 px of the ").arg(hidden) + describe(*e);
            } else if (!arrowAt(*e, r) && pixels.intersects(r)) {
                faults << who + QStringLiteral(" covers the ") + describe(*e);
            }
        }

        // The lines and arrows that end at the box.
        const QRectF edges(r);
        for (const auto& [e, pixels] : drawn) {
            if (!isLine(*e) && e->shape != Shape::Arrowhead)
                continue;
            // An arrowhead is drawn at its tip only.
            const std::vector<Point> ends =
                e->shape == Shape::Arrowhead ? std::vector<Point>{e->to} : std::vector<Point>{e->from, e->to};
            for (Point end : ends) {
                const QPointF p = pixelPoint(end);
                if (!endsAt(edges, p))
                    continue;
                const double toSide = std::min(std::abs(p.x() - edges.left()), std::abs(p.x() - edges.right()));
                const double toTopOrBottom = std::min(std::abs(p.y() - edges.top()), std::abs(p.y() - edges.bottom()));
                if (e->shape == Shape::Arrowhead) {
                    if (toTopOrBottom < toSide)
                        faults << who + QStringLiteral(" is entered from above or below by the ") + describe(*e);
                    continue;
                }
                // A line may leave a box's top or bottom anywhere: a tap to the drawing.
                if (toTopOrBottom < toSide)
                    continue;
                if (e->from.y != e->to.y) {
                    faults << who + QStringLiteral(" is met aslant at its side by the ") + describe(*e);
                    continue;
                }
                // Where the line's own pixels meet the box, against the box's middle.
                const QRectF met(pixels.intersected(r.adjusted(-3, -3, 3, 3)).boundingRect());
                const double off = met.center().y() - edges.center().y();
                if (std::abs(off) > 1.0)
                    faults << who + QStringLiteral(" is met %1 px off its middle by the ").arg(off) + describe(*e);
            }
        }
    }
    return faults;
}

struct DiagramClearance : ::testing::Test, ModelFixture {
    DiagramClearance() { start(shippedPresets()); }

    void checkEveryWindow()
    {
        for (const WindowSpec* spec : allWindowSpecs()) {
            for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
                BlockWindow w(model, *spec, instance, BlockWindowServices{});
                w.refresh();
                QStringList faults = diagramFaults(w);
                if (spec->link) {
                    // The link row's caption follows its target: once more at its widest.
                    const int source = w.model().rowTag(0);
                    const std::int32_t design = at(source).Value;
                    const QLabel* caption = w.rowLabel(w.rowCount() - 1);
                    int widest = design;
                    int widestWidth = 0;
                    for (int target = 0; target <= state.PresetsUB; ++target) {
                        at(source).Value = target;
                        w.refresh();
                        if (caption->width() > widestWidth) {
                            widestWidth = caption->width();
                            widest = target;
                        }
                    }
                    at(source).Value = widest;
                    w.refresh();
                    faults += diagramFaults(w);
                    at(source).Value = design;
                }
                faults.removeDuplicates();
                for (const QString& fault : faults)
                    ADD_FAILURE() << w.windowTitle().toStdString() << ": " << fault.toStdString();
            }
        }
    }
};

TEST_F(DiagramClearance, CaptionsAndBoxesKeepClearOfTheDrawingInEveryWindow) { checkEveryWindow(); }

// A desktop may set a larger font, for the application and for labels of their own.
TEST_F(DiagramClearance, CaptionsAndBoxesKeepClearOfTheDrawingWithALargerDesktopFont)
{
    const LargerDesktopFont larger{"QLabel", "QLineEdit"};
    checkEveryWindow();
}

// The check itself, on a window made to hold one fault of each kind beside one deliberate
// crossing that is no fault.
TEST_F(DiagramClearance, TheCheckFindsEachKindOfFault)
{
    RowSpec intoBox = besideRow("Into Box", literal(107), 3000, 2280, 855);
    intoBox.label.width = 3060;  // ends inside its own box
    WindowSpec probe{
        .form = "FormProbe",
        .caption = "Probe",
        .clientWidth = 9000,
        .clientHeight = 3000,
        .rows = {
            besideRow("Over Shape", literal(100), 3000, 120, 855),
            besideRow("Near Frame", literal(101), 7800, 120, 855),
            besideRow("Crossed", literal(102), 3000, 840, 855),
            overFeed(besideRow("Own Line", literal(103), 3000, 1560, 855)),
            overFeed(besideRow("Marked", literal(104), 7800, 1560, 855)),
            besideRow("From Below", literal(105), 7800, 840, 855),
            besideRow("Off Middle", literal(106), 7800, 2280, 855),
            intoBox,
        },
        .diagram = {
            rectangle(1500, 0, 600, 600),
            rectangle("ShapeSwitch", 5700, 0, 735, 735),
            line("LineBlade", 6300, 360, 5820, 180, 2),
            line("LineAct", 6060, 285, 6060, 700),
            line(2400, 600, 2400, 1400),
            line(600, 1702, 3000, 1702),
            line(8227, 1500, 8227, 1125),
            arrowhead(8227, 1500, 8227, 1125),
            line(6600, 2300, 7800, 2300),
        },
        .switches = {frameSwitch({.kind = RuleKind::Text, .row = 1, .literal = "False"}, "ShapeSwitch", "LineBlade",
                                 "LineAct")},
    };
    BlockWindow w(model, probe, 0, BlockWindowServices{});
    const QString faults = diagramFaults(w).join(QLatin1Char('\n'));
    SCOPED_TRACE(faults.toStdString());
    for (const char* expected : {
             "caption \"(100) Over Shape\" covers the rectangle at (1500, 0)",
             "caption \"(101) Near Frame\" stands within 7 px of the switch frame rectangle ShapeSwitch",
             "caption \"(102) Crossed\" hides",
             "caption \"(104) Marked\" is marked to stand over its own line but covers none",
             "value box of \"(105) From Below\" is entered from above or below by the arrowhead",
             "value box of \"(106) Off Middle\" is met",
             "caption \"(107) Into Box\" runs into the value box of \"(107) Into Box\"",
         })
        EXPECT_TRUE(faults.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(faults.contains(QStringLiteral("Own Line")));
}

}  // namespace
}  // namespace vantrel::test
