/*
 * Builds each trace's drawing points in one pass over the view's rounds. Each trace gets a
 * TraceLine with its scaling and a Slice. Once the view holds more than twice as many rounds as
 * slices, the Slice keeps only the lowest and highest sample of each time slice; otherwise every
 * sample passes through. A block summary can stand in for its rounds, an absent value becomes a
 * not-a-number break point, and lone points are marked at the end.
 */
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
        // One sample, or equal extremes kept from the first, gives one point. Otherwise the two go
        // out in time order so the line never runs backwards.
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

// What one trace needs while the pass runs.
struct TraceLine {
    int slot = 0;
    double unit = 1;    // the value of a raw 1: the decimal places
    double offset = 0;  // normalising: (value - offset) * scale
    double scale = 1;
    Slice slice;
    bool broken = true;  // no break point before the first line
    std::vector<PlotPoint> points;
};

std::vector<std::vector<PlotPoint>> plotPoints(const Trend& trend, ViewRange range, int slices)
{
    const std::size_t count = trend.traces().size();
    std::vector<TraceLine> lines(count);
    for (std::size_t k = 0; k < count; ++k) {
        TraceLine& line = lines[k];
        const int index = static_cast<int>(k);
        line.slot = trend.traces()[k].slot;
        // The shown value of a raw 1, for example 0.01 for two decimals, so a raw value times unit
        // is its shown value.
        line.unit = trend.shownValue(index, 1);
        if (!trend.normalise())
            continue;
        const auto low = trend.minInView(index);
        const auto high = trend.maxInView(index);
        // For example, a view from 10 to 30 maps 20 to (20 - 10) / 20 = 0.5. A flat trace keeps
        // scale 1 and offset low - 0.5, so it plots at 0.5.
        if (low && high && *high > *low) {
            line.offset = *low;
            line.scale = 1.0 / (*high - *low);
        } else if (low) {
            line.offset = *low - 0.5;  // a flat trace sits in the middle
        }
    }
    const SampleStore& store = trend.store();
    // One sample beyond either edge, so the line runs to the edge.
    std::size_t first = store.lowerBound(range.from);
    if (first > 0)
        --first;
    std::size_t last = store.lowerBound(range.to);
    if (last < store.size())
        ++last;

    slices = std::max(slices, 1);
    // A slice emits at most two points, so with no more than two rounds per slice thinning saves
    // nothing; a zero span turns it off too.
    const bool everySample = last - first <= static_cast<std::size_t>(2 * slices);
    const double width = (range.to - range.from) / slices;
    const bool thinned = !everySample && width > 0;
    double sliceEnd = -std::numeric_limits<double>::infinity();
    // The slots in use, which a block must hold in every round to be summarised.
    std::uint8_t traced = 0;
    for (const TraceLine& line : lines)
        traced |= static_cast<std::uint8_t>(1u << line.slot);
    for (std::size_t i = first; i < last; ++i) {
        const Round& r = store.at(i);
        const bool nextSlice = thinned && r.time >= sliceEnd;
        if (nextSlice) {
            for (TraceLine& line : lines)
                line.slice.flushInto(line.points);
            // With from at 0 and width 0.5, a round at 1.2 gives (floor(2.4) + 1) * 0.5 = 1.5.
            sliceEnd = range.from + (std::floor((r.time - range.from) / width) + 1) * width;
        }
        // A whole block inside the slice, every trace in every round: its summary stands for it.
        if (thinned) {
            const BlockSummary* block = store.blockAt(i, last);
            if (block && !block->gap && (block->allPresent & traced) == traced &&
                store.at(i + BlockSummary::kRounds - 1).time < sliceEnd) {
                // Without a gap a block is all the drive's or all the emulation's.
                const bool emulated = r.emulated;
                for (TraceLine& line : lines) {
                    const auto slot = static_cast<std::size_t>(line.slot);
                    line.broken = false;
                    // The block's extremes go in at their own rounds' times; the Slice orders them
                    // when it flushes.
                    line.slice.add({store.at(i + block->lowAt[slot]).time,
                                    (block->low[slot] * line.unit - line.offset) * line.scale, emulated});
                    line.slice.add({store.at(i + block->highAt[slot]).time,
                                    (block->high[slot] * line.unit - line.offset) * line.scale, emulated});
                }
                i += BlockSummary::kRounds - 1;
                continue;
            }
        }
        for (TraceLine& line : lines) {
            if (!r.has(line.slot)) {
                // Pending slice points go out before the break to keep time order; only the first
                // absent round after a value adds a break.
                line.slice.flushInto(line.points);
                if (!line.broken)
                    line.points.push_back({r.time, kBreak});
                line.broken = true;
                continue;
            }
            line.broken = false;
            const PlotPoint p{r.time, (r.raw[static_cast<std::size_t>(line.slot)] * line.unit - line.offset) * line.scale,
                              r.emulated};
            if (!thinned) {
                line.points.push_back(p);
                continue;
            }
            line.slice.add(p);
        }
    }
    std::vector<std::vector<PlotPoint>> out;
    out.reserve(count);
    for (TraceLine& line : lines) {
        line.slice.flushInto(line.points);
        std::vector<PlotPoint>& points = line.points;
        // Past the end counts as a break, so in value, NaN, value, NaN both values are alone.
        const auto broken = [&](std::size_t j) { return j >= points.size() || std::isnan(points[j].value); };
        for (std::size_t j = 0; j < points.size(); ++j)
            points[j].alone = !broken(j) && (j == 0 || broken(j - 1)) && broken(j + 1);
        out.push_back(std::move(points));
    }
    return out;
}

std::vector<PlotPoint> plotPoints(const Trend& trend, int index, ViewRange range, int slices)
{
    // Computes every trace and returns one, so it costs as much as the full call.
    if (index < 0 || index >= static_cast<int>(trend.traces().size()))
        return {};
    return plotPoints(trend, range, slices)[static_cast<std::size_t>(index)];
}

}  // namespace vantrel::trend
