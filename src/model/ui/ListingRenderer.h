// Draws the listing's operations on a printer or a PDF file. Positions are inches from the
// top left of the device's printable area, which is where a painter on a paged device with
// margins has its origin.
#pragma once

#include "model/ListingLayout.h"

#include <QFont>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace vantrel {

// The listing's face: "Courier New", or the metric-compatible Liberation Mono in its place.
QFont listingFont(const ListingFont& font);

// The device's sheet and printable area, as its printer reports them.
ListingPaper listingPaper(const QPagedPaintDevice& device);

// Measures of the listing's font as the device lays it out.
class DeviceListingMetrics : public ListingMetrics {
public:
    explicit DeviceListingMetrics(QPaintDevice& device) : device_(device) {}
    double textWidth(const QString& text, const ListingFont& font) const override;
    double lineHeight(const ListingFont& font) const override;
    double ascent(const ListingFont& font) const override;

private:
    QPaintDevice& device_;
};

// Replays the operations with a painter already begun on the device. False when the device
// refuses a new page; the caller then discards the document.
bool renderListing(QPainter& painter, QPagedPaintDevice& device, const std::vector<DrawOp>& ops);

}  // namespace vantrel
