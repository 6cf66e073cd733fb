/*
 * Holds the trend's traces, turns parameter values into stored rounds and answers the views: the
 * visible window, per-trace ranges, legend values, cursor readings and deltas. Each trace owns a
 * slot index in the rounds and a colour. sample or sampleRaw writes a round, then afterSample
 * advances the single-shot trigger from Armed through Capturing to Done. The view ends at the
 * newest round while live, or at frozenEnd_ once paused, panned, stepped out of by a cursor or
 * captured. width_ is its zoomed width.
 */
#include "trend/Trend.h"

#include "model/ParameterModel.h"
#include "model/UiSeam.h"
#include "model/ValueText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel::trend {
namespace {

// The narrowest view a zoom gives; below it a 500 ms tick leaves nothing to see.
constexpr double kNarrowestView = 0.5;

}  // namespace

QString spanText(int seconds)
{
    // Whole minutes read as minutes: 120 gives "2 min", 90 gives "90 s".
    if (seconds >= 60 && seconds % 60 == 0)
        return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 s").arg(seconds);
}

std::vector<int> tagsMatching(const ParameterModel& model, const QString& filter)
{
    const QString text = filter.trimmed();
    // A number typed is a tag first: the tags whose number starts with it (the tag itself the
    // lowest of them), then the names that hold it ("100" is tag 100 before "43 Analog Input 1
    // 100% Calibration").
    std::vector<int> byNumber;
    std::vector<int> byName;
    // Tag 0 is no parameter: it names "Unassigned" among a link's choices.
    for (int tag = 1; tag <= model.state().PresetsUB; ++tag) {
        if (!model.hasTag(tag))
            continue;
        const QString number = QString::number(tag);
        // Ascending tags put 10, then 100 to 109 and so on, ahead of every name match. An empty
        // filter lists all tags, and a tag matched by number is not listed again by name.
        if (text.isEmpty() || number.startsWith(text))
            byNumber.push_back(tag);
        else if (model.record(tag).Name.contains(text, Qt::CaseInsensitive))
            byName.push_back(tag);
    }
    byNumber.insert(byNumber.end(), byName.begin(), byName.end());
    return byNumber;
}

Trend::Trend(const ParameterModel& model, std::size_t budgetBytes) : model_(model), store_(budgetBytes) {}

bool Trend::addTrace(int tag)
{
    // Refuses a trace beyond kMaxTraces, a duplicate, a tag below 1 or one the model lacks.
    if (traces_.size() >= static_cast<std::size_t>(kMaxTraces) || hasTrace(tag) || tag < 1 || !model_.hasTag(tag))
        return false;
    std::array<bool, kMaxTraces> slotUsed{};
    std::array<bool, kMaxTraces> colorUsed{};
    for (const Trace& t : traces_) {
        slotUsed[static_cast<std::size_t>(t.slot)] = true;
        for (std::size_t c = 0; c < kPalette.size(); ++c)
            colorUsed[c] = colorUsed[c] || kPalette[c] == t.color;
    }
    Trace trace;
    trace.tag = tag;
    // The lowest free slot, one of which exists below kMaxTraces traces; a freed slot's old values
    // were forgotten by removeTrace.
    trace.slot = static_cast<int>(std::find(slotUsed.begin(), slotUsed.end(), false) - slotUsed.begin());
    const auto color = std::find(colorUsed.begin(), colorUsed.end(), false) - colorUsed.begin();
    // The first palette colour no trace uses; the modulo keeps the index inside the palette when
    // none is free.
    trace.color = kPalette[static_cast<std::size_t>(color) % kPalette.size()];
    traces_.push_back(trace);
    return true;
}

bool Trend::hasTrace(int tag) const
{
    return std::any_of(traces_.begin(), traces_.end(), [tag](const Trace& t) { return t.tag == tag; });
}

void Trend::removeTrace(int index)
{
    if (index < 0 || index >= static_cast<int>(traces_.size()))
        return;
    store_.forgetSlot(traces_[static_cast<std::size_t>(index)].slot);
    traces_.erase(traces_.begin() + index);
    // The trigger names a trace by index: it is cancelled when that trace goes and moved down when
    // an earlier one goes.
    if (trigger_.trace == index) {
        cancelTrigger();
        trigger_.trace = 0;
    } else if (trigger_.trace > index) {
        --trigger_.trace;
    }
}

void Trend::setHidden(int index, bool hidden)
{
    if (index >= 0 && index < static_cast<int>(traces_.size()))
        traces_[static_cast<std::size_t>(index)].hidden = hidden;
}

void Trend::setColor(int index, std::uint32_t color)
{
    if (index >= 0 && index < static_cast<int>(traces_.size()))
        traces_[static_cast<std::size_t>(index)].color = color & 0xFFFFFFu;
}

void Trend::sample(double time, Source source)
{
    std::vector<std::int32_t> raw;
    raw.reserve(traces_.size());
    for (const Trace& t : traces_)
        raw.push_back(model_.record(t.tag).Value);
    sampleRaw(time, raw, source);
}

void Trend::sampleRaw(double time, std::span<const std::int32_t> raw, Source source)
{
    if (!recording() || traces_.empty())
        return;
    const bool emulated = source == Source::Emulation;
    // A switch between drive and emulation inserts a gap so no line joins the two sources.
    if (const Round* last = store_.newest(); last && !last->gap && last->emulated != emulated)
        addGap(time);
    Round round;
    round.time = time;
    round.emulated = emulated;
    // raw[i] belongs to traces_[i]; extra values are ignored and traces without one stay absent in
    // the round.
    const std::size_t n = std::min(raw.size(), traces_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto slot = static_cast<std::size_t>(traces_[i].slot);
        round.raw[slot] = raw[i];
        round.present |= static_cast<std::uint8_t>(1u << slot);
    }
    store_.append(round);
    afterSample();
}

void Trend::addGap(double time)
{
    store_.appendGap(time);
    // Forgetting the last value keeps a trigger crossing from being found across the break.
    lastTriggerValue_.reset();
}

void Trend::clear()
{
    store_.clear();
    cursors_ = {};
    capturedAt_.reset();
    lastTriggerValue_.reset();
    // An armed trigger stays armed; a capture in progress or done is dropped with its data.
    if (triggerState_ != TriggerState::Off && triggerState_ != TriggerState::Armed)
        triggerState_ = TriggerState::Off;
}

void Trend::afterSample()
{
    const Round* newest = store_.newest();
    if (!newest || newest->gap)
        return;
    if (triggerState_ == TriggerState::Armed && trigger_.trace < static_cast<int>(traces_.size())) {
        const Trace& t = traces_[static_cast<std::size_t>(trigger_.trace)];
        // A round without the trigger trace's value neither fires nor updates the last value.
        if (!newest->has(t.slot))
            return;
        const double v = shownValue(trigger_.trace, newest->raw[static_cast<std::size_t>(t.slot)]);
        if (lastTriggerValue_) {
            const double before = *lastTriggerValue_;
            // The previous value must lie strictly before the level. Rising through 50, 48 then 52
            // fires and 48 then 50 fires, but 50 then 52 does not.
            const bool crossed = trigger_.edge == TriggerEdge::Rising ? before < trigger_.level && v >= trigger_.level
                                                                      : before > trigger_.level && v <= trigger_.level;
            if (crossed) {
                triggerTime_ = newest->time;
                triggerState_ = TriggerState::Capturing;
            }
        }
        // The first value after arming, a gap or a clear only seeds the comparison.
        lastTriggerValue_ = v;
    }
    if (triggerState_ == TriggerState::Capturing) {
        // preShare is the part of the span before the trigger. A span of 60 s with preShare 0.25
        // gives 45 s after, so the frozen view runs from trigger - 15 to trigger + 45. Since this
        // runs in the same call as the crossing, preShare 1 finishes at once.
        const double after = (1.0 - std::clamp(trigger_.preShare, 0.0, 1.0)) * span_;
        if (newest->time >= *triggerTime_ + after) {
            triggerState_ = TriggerState::Done;
            capturedAt_ = triggerTime_;
            frozenEnd_ = *triggerTime_ + after;
            width_ = span_;
        }
    }
}

bool Trend::holdsCapture() const
{
    const std::optional<double> first = store_.firstTime();
    // True while the oldest stored round is not after the capture time.
    return capturedAt_ && first && *first <= *capturedAt_;
}

bool Trend::clearAsking(MessagePrompt* prompt)
{
    // Without a prompt or a held capture it clears at once; any answer but Yes keeps everything.
    if (holdsCapture() && prompt) {
        const QString text = QStringLiteral("The trend holds the single shot taken at %1 (%2). Clear it?")
                                 .arg(clockAt(*capturedAt_).toString(QStringLiteral("HH:mm:ss")),
                                      timeText(*capturedAt_, false));
        if (prompt->message(kAppTitle, text, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageResult::Yes)
            return false;
    }
    clear();
    return true;
}

QDateTime Trend::clockAt(double time) const
{
    // Seconds from origin_, rounded to the millisecond: 2.5 gives origin_ plus 2500 ms.
    return origin_.addMSecs(std::llround(time * 1000.0));
}

QString Trend::timeText(double time, bool clock) const
{
    if (clock)
        return clockAt(time).toString(QStringLiteral("HH:mm:ss.zzz"));
    return QString::number(time, 'f', 3) + QStringLiteral(" s");
}

void Trend::setSpan(int seconds)
{
    // Clamped between the first and last entry of kSpans; a new span also undoes any zoom.
    span_ = std::clamp(seconds, kSpans.front(), kSpans.back());
    width_ = span_;
}

void Trend::setPaused(bool paused)
{
    if (paused) {
        frozenEnd_ = view().to;
        return;
    }
    // Unpausing also releases a finished capture and returns to a live view at full span.
    if (triggerState_ == TriggerState::Done)
        resume();
    frozenEnd_.reset();
    width_ = span_;
}

ViewRange Trend::view() const
{
    double end = 0;
    // With no data and no frozen end, the view ends at 0.
    if (frozenEnd_)
        end = *frozenEnd_;
    else if (const Round* newest = store_.newest())
        end = newest->time;
    return {end - width_, end};
}

void Trend::zoom(double factor, double anchor)
{
    if (!(factor > 0))
        return;
    const ViewRange v = view();
    const double width = std::clamp(width_ * factor, kNarrowestView, static_cast<double>(kSpans.back()));
    // The ratio left after clamping: factor 0.5 on width 0.8 clamps to 0.5, so the ratio is 0.625.
    const double applied = width / width_;
    width_ = width;
    // A frozen view keeps the anchor at the same fraction. A view from 0 to 10 with anchor 4 and
    // factor 0.5 gives end 4 + 6 * 0.5 = 7, so the view runs from 2 to 7 with the anchor still 40%
    // in. A live view keeps ending at the newest round.
    if (frozenEnd_)
        frozenEnd_ = anchor + (v.to - anchor) * applied;
}

void Trend::pan(double seconds)
{
    frozenEnd_ = view().to + seconds;
}

double Trend::shownValue(int index, std::int32_t raw) const
{
    const std::uint32_t attributes = model_.record(traces_[static_cast<std::size_t>(index)].tag).Attributes;
    // Raw 1234 with two decimals shows as 12.34; the index must name an existing trace.
    return raw / std::pow(10.0, decimalsOf(attributes));
}

QString Trend::valueText(int index, std::int32_t raw) const
{
    return FormatParameterValue(raw, model_.record(traces_[static_cast<std::size_t>(index)].tag).Attributes);
}

Trend::RawRange Trend::rawRangeInView(int index) const
{
    return rangesInView()[static_cast<std::size_t>(traces_[static_cast<std::size_t>(index)].slot)];
}

const std::array<Trend::RawRange, kMaxTraces>& Trend::rangesInView() const
{
    const ViewRange v = view();
    if (ranges_.revision == store_.revision() && ranges_.view.from == v.from && ranges_.view.to == v.to)
        return ranges_.ranges;
    std::array<std::int32_t, kMaxTraces> low{};
    std::array<std::int32_t, kMaxTraces> high{};
    std::uint8_t seen = 0;
    // Just past to, so rounds exactly at the view's end count.
    const std::size_t end = store_.lowerBound(std::nextafter(v.to, std::numeric_limits<double>::infinity()));
    for (std::size_t i = store_.lowerBound(v.from); i < end; ++i) {
        // A whole block in view: its summary stands for its rounds.
        if (const BlockSummary* block = store_.blockAt(i, end)) {
            // Unlike the plot, any whole block serves here: its summary leaves out gap rounds, and
            // anyPresent marks the slots it has.
            for (std::size_t slot = 0; slot < kMaxTraces; ++slot) {
                if (!((block->anyPresent >> slot) & 1u))
                    continue;
                if (!((seen >> slot) & 1u)) {
                    low[slot] = block->low[slot];
                    high[slot] = block->high[slot];
                    seen |= static_cast<std::uint8_t>(1u << slot);
                } else {
                    low[slot] = std::min(low[slot], block->low[slot]);
                    high[slot] = std::max(high[slot], block->high[slot]);
                }
            }
            i += BlockSummary::kRounds - 1;
            continue;
        }
        const Round& r = store_.at(i);
        if (r.gap)
            continue;
        for (std::size_t slot = 0; slot < kMaxTraces; ++slot) {
            if (!((r.present >> slot) & 1u))
                continue;
            const std::int32_t x = r.raw[slot];
            if (!((seen >> slot) & 1u)) {
                low[slot] = high[slot] = x;
                seen |= static_cast<std::uint8_t>(1u << slot);
            } else {
                low[slot] = std::min(low[slot], x);
                high[slot] = std::max(high[slot], x);
            }
        }
    }
    ranges_.revision = store_.revision();
    ranges_.view = v;
    for (std::size_t slot = 0; slot < kMaxTraces; ++slot)
        ranges_.ranges[slot] = (seen >> slot) & 1u ? RawRange(std::pair{low[slot], high[slot]}) : std::nullopt;
    // The returned reference is the cache itself, rewritten by the next call with another view or
    // revision.
    return ranges_.ranges;
}

std::optional<double> Trend::minInView(int index) const
{
    if (auto r = rawRangeInView(index))
        return shownValue(index, r->first);
    return std::nullopt;
}

std::optional<double> Trend::maxInView(int index) const
{
    if (auto r = rawRangeInView(index))
        return shownValue(index, r->second);
    return std::nullopt;
}

LegendEntry Trend::legend(int index) const
{
    LegendEntry entry;
    const Trace& t = traces_[static_cast<std::size_t>(index)];
    entry.name = model_.LinkChoiceText(t.tag);
    // The newest sample, while no gap has come since; and a sample that stands alone between
    // two gaps (a noisy line spoils every other round), which the plot draws as a point. After
    // a run of samples a gap means the link is down: no value now.
    bool afterGap = false;
    // Walking back, the first gap sets afterGap, and a second gap or the first round with the
    // trace's value ends the search. Value, gap, value, gap shows the last value; value, value,
    // gap shows none.
    for (std::size_t i = store_.size(); i-- > 0;) {
        const Round& r = store_.at(i);
        if (r.gap) {
            if (afterGap)
                break;
            afterGap = true;
            continue;
        }
        if (r.has(t.slot)) {
            const bool alone = i == 0 || store_.at(i - 1).gap;
            if (!afterGap || alone) {
                entry.now = valueText(index, r.raw[static_cast<std::size_t>(t.slot)]);
                entry.nowEmulated = r.emulated;
            }
            break;
        }
    }
    const auto range = rawRangeInView(index);
    if (range) {
        entry.min = valueText(index, range->first);
        entry.max = valueText(index, range->second);
    }
    return entry;
}

std::optional<std::int32_t> Trend::valueAt(int index, double time) const
{
    if (index < 0 || index >= static_cast<int>(traces_.size()))
        return std::nullopt;
    // The last round at or before the time: a gap and the sample after it may share a time.
    const std::size_t after = store_.lowerBound(std::nextafter(time, std::numeric_limits<double>::infinity()));
    if (after == 0)
        return std::nullopt;
    const Round& r = store_.at(after - 1);
    const int slot = traces_[static_cast<std::size_t>(index)].slot;
    // A gap, or a round without the trace's value, gives none.
    if (!r.has(slot))
        return std::nullopt;
    return r.raw[static_cast<std::size_t>(slot)];
}

void Trend::setCursor(std::optional<double> time, int which)
{
    cursors_[which ? 1 : 0] = time;
}

std::optional<double> Trend::deltaTime() const
{
    if (!cursors_[0] || !cursors_[1])
        return std::nullopt;
    return *cursors_[1] - *cursors_[0];
}

QString Trend::deltaText(int index) const
{
    if (!deltaTime())
        return {};
    const auto from = valueAt(index, *cursors_[0]);
    const auto to = valueAt(index, *cursors_[1]);
    if (!from || !to)
        return {};
    const std::uint32_t attributes = model_.record(traces_[static_cast<std::size_t>(index)].tag).Attributes;
    // Computed in 64 bits so two extreme raws cannot overflow; a change outside the 32-bit range
    // gives no text.
    const std::int64_t change = std::int64_t{*to} - *from;
    if (change < std::numeric_limits<std::int32_t>::min() || change > std::numeric_limits<std::int32_t>::max())
        return {};
    QString text = FormatScaledValue(static_cast<std::int32_t>(change), attributes);
    if (change >= 0)
        text.prepend(QLatin1Char('+'));
    const QString unit = GetUnitText(attributes);
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

void Trend::stepCursor(int direction, int which)
{
    if (store_.size() == 0)
        return;
    const ViewRange v = view();
    std::optional<double>& cursor = cursors_[which ? 1 : 0];
    // An unset second cursor starts from the first cursor and then steps.
    if (!cursor && which && cursors_[0]) {
        cursor = cursors_[0];
    } else if (!cursor) {
        // An unset cursor lands, without stepping, on the last round at or before the view's end,
        // or on the first round when there is none.
        const std::size_t last = store_.lowerBound(v.to + 1e-9);
        cursor = store_.at(last ? last - 1 : 0).time;
        return;
    }
    std::size_t i = store_.lowerBound(*cursor);
    if (direction > 0) {
        // Skips rounds at the cursor's time and gaps; with none later, the cursor stays.
        while (i < store_.size() && (store_.at(i).time <= *cursor || store_.at(i).gap))
            ++i;
        if (i < store_.size())
            cursor = store_.at(i).time;
    } else {
        while (i > 0) {
            --i;
            // The nearest earlier round that is not a gap; equal times are passed over.
            if (!store_.at(i).gap && store_.at(i).time < *cursor) {
                cursor = store_.at(i).time;
                break;
            }
        }
    }
    // The view follows a cursor stepped out of it.
    if (*cursor > v.to || *cursor < v.from)
        frozenEnd_ = *cursor > v.to ? *cursor : *cursor + width_;
}

void Trend::armTrigger()
{
    // A finished capture is released first, so arming starts from a live view.
    if (triggerState_ == TriggerState::Done)
        resume();
    triggerState_ = TriggerState::Armed;
    triggerTime_.reset();
    // So the first sample after arming only seeds the comparison.
    lastTriggerValue_.reset();
}

void Trend::cancelTrigger()
{
    // Cancelling a finished capture also returns the view to live.
    if (triggerState_ == TriggerState::Done)
        resume();
    triggerState_ = TriggerState::Off;
    triggerTime_.reset();
}

void Trend::resume()
{
    if (triggerState_ != TriggerState::Done)
        return;
    triggerState_ = TriggerState::Off;
    frozenEnd_.reset();
    width_ = span_;
    // The time the recording stood still is no line.
    if (const Round* newest = store_.newest())
        addGap(newest->time);
}

}  // namespace vantrel::trend
