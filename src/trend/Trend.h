// The trend's logic without a window: up to eight traces of parameters, their samples, the
// view (span, pause, zoom and pan), normalising, the legend's values, the cursor's read-out
// and the single-shot trigger. The window only draws what this gives and forwards the user's
// actions; the program feeds it samples.
#pragma once

#include "trend/SampleStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::trend {

// The spans the view offers, in seconds.
inline constexpr std::array<int, 5> kSpans{10, 30, 60, 300, 1800};
QString spanText(int seconds);  // "10 s", "1 min"

// A palette that colour-blind users can tell apart (Okabe and Ito), as 0xRRGGBB; yellow last,
// since it shows worst on white.
inline constexpr std::array<std::uint32_t, kMaxTraces> kPalette{0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                                                                0x56B4E9, 0xE69F00, 0x000000, 0xF0E442};

// The tags "Add..." offers for a filter text: every tag of the table whose number starts with the
// text or whose name holds it (any case); all tags for an empty text. Tag 0 is none.
std::vector<int> tagsMatching(const ParameterModel& model, const QString& filter);

struct Trace {
    int tag = 0;
    int slot = 0;  // its column in the sample store
    std::uint32_t color = 0;
    bool hidden = false;
};

struct ViewRange {
    double from = 0;
    double to = 0;
};

// A trace's line in the legend: texts as the block windows show them, with the unit.
struct LegendEntry {
    QString name;  // "TAG Name"
    QString now;
    QString min;  // in view
    QString max;
};

enum class TriggerEdge { Rising, Falling };
enum class TriggerState { Off, Armed, Capturing, Done };

struct TriggerSettings {
    int trace = 0;         // index into traces()
    double level = 0;      // in the trace's units
    TriggerEdge edge = TriggerEdge::Rising;
    double preShare = 0.2; // share of the span before the trigger, 0 to 1
};

class Trend {
public:
    explicit Trend(const ParameterModel& model, std::size_t budgetBytes = kStoreBudgetBytes);

    // Traces. addTrace refuses a ninth trace, a tag already shown, tag 0 and a tag outside the table.
    bool addTrace(int tag);
    bool hasTrace(int tag) const;
    void removeTrace(int index);
    void setHidden(int index, bool hidden);
    void setColor(int index, std::uint32_t color);
    const std::vector<Trace>& traces() const { return traces_; }

    // Sampling: the traces' values as the table holds them now. The time is the program's
    // clock in seconds; it must not go back. A break (the link fell, the source changed) is
    // drawn as a gap.
    void sample(double time);
    void sampleRaw(double time, std::span<const std::int32_t> raw);  // one value per trace, in order
    void addGap(double time);
    bool recording() const { return triggerState_ != TriggerState::Done; }
    const SampleStore& store() const { return store_; }
    std::optional<double> holdsDataFrom() const { return store_.firstTime(); }
    void clear();

    // The view: live shows the newest sample at the right edge; paused, zoomed or panned views
    // stay where they are while samples go on arriving.
    void setSpan(int seconds);
    int span() const { return span_; }
    void setPaused(bool paused);
    bool paused() const { return frozenEnd_.has_value(); }
    ViewRange view() const;
    void zoom(double factor, double anchor);  // factor below 1 shows less time
    void pan(double seconds);                 // pauses the view
    void setNormalise(bool on) { normalise_ = on; }
    bool normalise() const { return normalise_; }

    // Values of a trace in its units (decimal places applied).
    double shownValue(int index, std::int32_t raw) const;
    QString valueText(int index, std::int32_t raw) const;  // with the unit
    std::optional<double> minInView(int index) const;
    std::optional<double> maxInView(int index) const;
    LegendEntry legend(int index) const;
    // The value of each trace at a time: the last sample at or before it, none across a gap.
    std::optional<std::int32_t> valueAt(int index, double time) const;
    void setCursor(std::optional<double> time) { cursor_ = time; }
    std::optional<double> cursor() const { return cursor_; }
    // The cursor one sample to the left or right; it starts at the view's right edge.
    void stepCursor(int direction);

    // The single shot: once armed, a crossing of the level on the chosen trace starts the
    // capture, which keeps preShare of the span before it, records the rest of the span, and
    // then stops the recording and shows that span. Re-arming or resuming records again.
    void setTrigger(const TriggerSettings& settings) { trigger_ = settings; }
    const TriggerSettings& trigger() const { return trigger_; }
    void armTrigger();
    void cancelTrigger();
    TriggerState triggerState() const { return triggerState_; }
    std::optional<double> triggerTime() const { return triggerTime_; }
    // After a shot: the next sample records again, after a gap.
    void resume();

private:
    void afterSample();
    using RawRange = std::optional<std::pair<std::int32_t, std::int32_t>>;
    RawRange rawRangeInView(int index) const;
    // Every slot's extremes in view, in one pass over the view, kept until the rounds or the view
    // change: the legend and the plot ask for each trace at every redraw.
    const std::array<RawRange, kMaxTraces>& rangesInView() const;

    const ParameterModel& model_;
    SampleStore store_;
    std::vector<Trace> traces_;
    int span_ = kSpans[0];
    double width_ = kSpans[0];                // the view's width in seconds (zoomed)
    std::optional<double> frozenEnd_;        // set while paused or panned
    bool normalise_ = false;
    std::optional<double> cursor_;
    TriggerSettings trigger_;
    TriggerState triggerState_ = TriggerState::Off;
    std::optional<double> triggerTime_;
    std::optional<double> lastTriggerValue_;

    struct RangeCache {
        std::uint64_t revision = ~std::uint64_t{0};
        ViewRange view;
        std::array<RawRange, kMaxTraces> ranges;
    };
    mutable RangeCache ranges_;
};

}  // namespace vantrel::trend
