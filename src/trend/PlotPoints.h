// The points a trace draws in a view: every sample while they are few, else the lowest and the
// highest sample of each of a number of equal time slices (one per pixel column), so a drawing
// costs the same whatever the span holds and no peak is lost. A break in the samples (a gap,
// or rounds from before the trace was added) is a point with a value that is not a number.
#pragma once

#include "trend/Trend.h"

#include <vector>

namespace vantrel::trend {

struct PlotPoint {
    double time;
    double value;  // in the trace's units, or 0 to 1 when the trend normalises
    bool emulated = false;  // a sample of the offline emulation: a value held until the next
    // A sample with a break (or the end of the points) on either side: no line runs to it, so
    // it is drawn as a point.
    bool alone = false;
};

// The points of every trace, in the order of traces(), in one pass over the view.
std::vector<std::vector<PlotPoint>> plotPoints(const Trend& trend, ViewRange range, int slices);
std::vector<PlotPoint> plotPoints(const Trend& trend, int index, ViewRange range, int slices);

}  // namespace vantrel::trend
