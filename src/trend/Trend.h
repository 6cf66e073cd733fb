// The trend's logic without a window: up to eight traces of parameters, their samples, the
// view (span, pause, zoom and pan), normalising, the legend's values, the cursor's read-out
// and the single-shot trigger. The window only draws what this gives and forwards the user's
// actions; the program feeds it samples.
#pragma once

#include "trend/SampleStore.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {
class MessagePrompt;
class ParameterModel;
}

namespace vantrel::trend {

// The spans the view offers, in seconds.
inline constexpr std::array<int, 5> kSpans{10, 30, 60, 300, 1800};
QString spanText(int seconds);  // "10 s", "1 min"

// A palette that colour-blind users can tell apart, as 0xRRGGBB: Okabe and Ito's darker hues with
// wine, indigo and brown in place of their sky blue, orange and yellow, so that every trace stands
// at least 3:1 against the white plot and the colours stay apart for each kind of colour blindness.
inline constexpr std::array<std::uint32_t, kMaxTraces> kPalette{0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                                                                0x882255, 0x332288, 0x5C3A00, 0x000000};

// The tags "Add..." offers for a filter text: every tag of the table whose number starts with the
// text, the tag of that number first, then those whose name holds it (any case); all tags for an
// empty text. Tag 0 is none.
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
    bool nowEmulated = false;  // now is the offline emulation's value
    QString min;  // in view
    QString max;
};

// Where a sample's values come from.
enum class Source { Drive, Emulation };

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

    // Sampling. The time is the trend's clock in seconds; it must not go back. sample takes the
    // traces' values as the table holds them now, which offline are the emulated drive's;
    // sampleRaw one value per trace, in order. A break (the link fell, the window was closed) is
    // drawn as a gap, and so is every change between the drive and the emulation: their samples
    // never join.
    void sample(double time, Source source = Source::Emulation);
    void sampleRaw(double time, std::span<const std::int32_t> raw, Source source = Source::Drive);
    void addGap(double time);
    bool recording() const { return triggerState_ != TriggerState::Done; }
    const SampleStore& store() const { return store_; }
    std::optional<double> holdsDataFrom() const { return store_.firstTime(); }
    void clear();
    // A single shot taken and not yet cleared or pushed out of the store.
    bool holdsCapture() const;
    // Clear as the user asks for it: a trend that holds a single shot asks first; false when the
    // user keeps it.
    bool clearAsking(MessagePrompt* prompt);

    // The wall-clock time at the trend's time 0: the axis and the files give clock times from it.
    void setOrigin(const QDateTime& origin) { origin_ = origin; }
    const QDateTime& origin() const { return origin_; }
    QDateTime clockAt(double time) const;
    // "74.250 s" on the trend's clock, or the clock time "09:42:14.250".
    QString timeText(double time, bool clock) const;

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
    // Two cursors: which is 0 for the first, 1 for the second, which measures from the first.
    void setCursor(std::optional<double> time, int which = 0);
    std::optional<double> cursor(int which = 0) const { return cursors_[which ? 1 : 0]; }
    // A cursor one sample to the left or right. The first starts at the view's right edge, the
    // second where the first is.
    void stepCursor(int direction, int which = 0);
    // From the first cursor to the second: the time, and a trace's change with its unit ("+12.50 %");
    // none (empty) without both cursors or a value of the trace at both.
    std::optional<double> deltaTime() const;
    QString deltaText(int index) const;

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
    std::array<std::optional<double>, 2> cursors_;
    QDateTime origin_ = QDateTime::currentDateTime();
    std::optional<double> capturedAt_;  // the trigger time of the last single shot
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
