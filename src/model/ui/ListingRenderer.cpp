/*
 * Turns the listing's inch-based layout into device pixels. listingFont builds the one monospaced
 * face that is used for both measuring and drawing. DeviceListingMetrics reports that face's
 * widths and heights in inches by dividing the device's font metrics by its logical DPI.
 * renderListing replays the draw operations, multiplying each inch position by that same DPI, so
 * what is painted has the line breaks the layout measured.
 */
#include "model/ui/ListingRenderer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace vantrel {

QFont listingFont(const ListingFont& font)
{
    static const QString family = QStringLiteral("Courier New");
    // Liberation Mono has the same metrics; it is what Linux desktops have in its place.
    QFont::insertSubstitution(family, QStringLiteral("Liberation Mono"));
    QFont f(family);
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(false);
    f.setUnderline(font.underline);
    f.setStrikeOut(false);
    return f;
}

ListingPaper listingPaper(const QPagedPaintDevice& device)
{
    const QPageLayout layout = device.pageLayout();
    // The full rect is the whole sheet and the paint rect leaves out the margins: a Letter sheet
    // with quarter-inch margins gives 8.5 by 11 and 8 by 10.5 inches.
    const QRectF sheet = layout.fullRect(QPageLayout::Inch);
    const QRectF printable = layout.paintRect(QPageLayout::Inch);
    return {sheet.width(), sheet.height(), printable.width(), printable.height()};
}

double DeviceListingMetrics::textWidth(const QString& text, const ListingFont& font) const
{
    // The advance comes in device pixels, so dividing by the logical DPI gives inches: 1200 pixels
    // at 600 dpi is 2 inches.
    return QFontMetricsF(listingFont(font), &device_).horizontalAdvance(text) / device_.logicalDpiX();
}

double DeviceListingMetrics::lineHeight(const ListingFont& font) const
{
    return QFontMetricsF(listingFont(font), &device_).height() / device_.logicalDpiY();
}

double DeviceListingMetrics::ascent(const ListingFont& font) const
{
    return QFontMetricsF(listingFont(font), &device_).ascent() / device_.logicalDpiY();
}

bool renderListing(QPainter& painter, QPagedPaintDevice& device, const std::vector<DrawOp>& ops)
{
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    QPen rule(Qt::black);
    // A cosmetic pen of width 0 draws one device pixel wide at any resolution, so rules stay
    // hairlines on a printer and in a PDF alike.
    rule.setCosmetic(true);
    rule.setWidth(0);
    painter.setPen(Qt::black);
    for (const DrawOp& op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            painter.setFont(listingFont(op.font));
            painter.drawText(QPointF(op.x * dpiX, op.baseline * dpiY), op.text);
            break;
        case DrawOp::Kind::Line:
            // Saving and restoring keeps the black pen set above for the text drawn after a line.
            painter.save();
            painter.setPen(rule);
            painter.drawLine(QPointF(op.x * dpiX, op.y * dpiY), QPointF(op.x2 * dpiX, op.y2 * dpiY));
            painter.restore();
            break;
        case DrawOp::Kind::NewPage:
            // A refused page stops the replay at once and leaves the partly drawn document to the
            // caller.
            if (!device.newPage())
                return false;
            break;
        }
    }
    return true;
}

}  // namespace vantrel
