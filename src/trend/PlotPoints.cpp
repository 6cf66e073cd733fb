#include "trend/PlotPoints.h"

#include <cmath>
#include <limits>

namespace vantrel::trend {
namespace {

constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();

// The lowest and highest sample of one slice, emitted in the order they were taken.
struct Slice {
    bool any = false;
    PlotPoint low{};
    PlotPoint high{};

    void add(PlotPoint p)
    {
        if (!any) {
            low = high = p;
            any = true;
            return;
        }
        if (p.value < low.value)
            low = p;
        if (p.value > high.value)
            high = p;
    }
    void flushInto(std::vector<PlotPoint>& out)
    {
        if (!any)
            return;
        if (low.time == high.time) {
            out.push_back(low);
        } else if (low.time < high.time) {
            out.push_back(low);
            out.push_back(high);
        } else {
            out.push_back(high);
            out.push_back(low);
        }
        any = false;
    }
};

}  // namespace

std::vector<PlotPoint> plotPoints(const Trend& trend, int index, ViewRange range, int slices)
{
    std::vector<PlotPoint> out;
    if (index < 0 || index >= static_cast<int>(trend.traces().size()) || slices < 1)
        return out;
    const SampleStore& store = trend.store();
    const int slot = trend.traces()[static_cast<std::size_t>(index)].slot;
    // One sample beyond either edge, so the line runs to the edge.
    std::size_t first = store.lowerBound(range.from);
    if (first > 0)
        --first;
    std::size_t last = store.lowerBound(range.to);
    if (last < store.size())
        ++last;

    double offset = 0;
    double scale = 1;
    if (trend.normalise()) {
        const auto low = trend.minInView(index);
        const auto high = trend.maxInView(index);
        if (low && high && *high > *low) {
            offset = *low;
            scale = 1.0 / (*high - *low);
        } else if (low) {
            offset = *low - 0.5;  // a flat trace sits in the middle
        }
    }
    auto value = [&](std::int32_t raw) { return (trend.shownValue(index, raw) - offset) * scale; };

    const bool everySample = last - first <= static_cast<std::size_t>(2 * slices);
    const double width = (range.to - range.from) / slices;
    Slice slice;
    long current = std::numeric_limits<long>::min();
    bool broken = true;  // no break point before the first line
    for (std::size_t i = first; i < last; ++i) {
        const Round& r = store.at(i);
        if (!r.has(slot)) {
            slice.flushInto(out);
            if (!broken)
                out.push_back({r.time, kBreak});
            broken = true;
            continue;
        }
        broken = false;
        const PlotPoint p{r.time, value(r.raw[static_cast<std::size_t>(slot)])};
        if (everySample || width <= 0) {
            out.push_back(p);
            continue;
        }
        const long s = static_cast<long>(std::floor((r.time - range.from) / width));
        if (s != current) {
            slice.flushInto(out);
            current = s;
        }
        slice.add(p);
    }
    slice.flushInto(out);
    return out;
}

}  // namespace vantrel::trend
