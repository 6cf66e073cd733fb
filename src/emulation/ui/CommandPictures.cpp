/*
 * Paints one command picture into a transparent square pixmap of the given side: a black-outlined
 * shape filled green or red inside an inset area, then its word in bold white centred on that
 * area.
 */
#include "emulation/ui/CommandPictures.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace vantrel {

QPixmap commandPicture(CommandPicture picture, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A 6% margin on every side: size 100 gives a square from 6 to 94.
    const QRectF area(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    const QColor green(0x1f, 0x9d, 0x3a);
    const QColor red(0xd0, 0x1f, 0x1f);
    // The outline grows with the picture but stays at least one pixel wide: size 120 gives 2.
    p.setPen(QPen(Qt::black, std::max(1.0, size / 60.0)));

    QString text;
    switch (picture) {
    case CommandPicture::Run:
        p.setBrush(green);
        p.drawEllipse(area);
        text = QStringLiteral("RUN");
        break;
    case CommandPicture::Stop: {
        QPolygonF octagon;
        const QPointF c = area.center();
        // Flat sides touch the area's edges.
        const double r = area.width() / 2.0 / std::cos(std::numbers::pi / 8);
        for (int i = 0; i < 8; ++i) {
            // Vertices start at pi/8, so edge midpoints fall on multiples of pi/4 and the top,
            // bottom and sides are flat.
            const double a = std::numbers::pi / 8 + i * std::numbers::pi / 4;
            octagon << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        }
        p.setBrush(red);
        p.drawPolygon(octagon);
        text = QStringLiteral("STOP");
        break;
    }
    case CommandPicture::Jog:
        p.setBrush(green);
        // The plate loses 14% of the size at top and bottom, so it is wider than tall.
        p.drawRoundedRect(area.adjusted(0, size * 0.14, 0, -size * 0.14), size * 0.08, size * 0.08);
        text = QStringLiteral("JOG");
        break;
    }

    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // A quarter of the side, never below 8 pixels: size 100 gives 25.
    font.setPixelSize(std::max(8, size / 4));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignCenter, text);
    return pixmap;
}

}  // namespace vantrel
