#include "emulation/Emulator.h"

#include "emulation/SwitchRules.h"
#include "model/ParameterModel.h"

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

// The unipolar scaling shared by the analog and frequency inputs: Bias below the 0% point, Gain
// above the 100% point, the straight line between them in between. None when the span is zero
// where the line would divide by it. Differences are whole numbers first, the rest left to right.
std::optional<double> unipolarScaled(std::int64_t s, std::int64_t c0, std::int64_t c1, std::int64_t bias,
                                     std::int64_t gain)
{
    if (s < c0)
        return static_cast<double>(bias);
    if (s > c1)
        return static_cast<double>(gain);
    if (c1 == c0)
        return std::nullopt;
    return static_cast<double>(s - c0) / static_cast<double>(c1 - c0) * static_cast<double>(gain - bias) +
           static_cast<double>(bias);
}

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

constexpr std::int32_t kAnalogOutputFullScale = 4095;
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

}  // namespace

Emulator::Emulator(ParameterModel& model) : model_(model) {}

void Emulator::runModels()
{
    for (int n = 1; n <= 5; ++n)
        EmulateAnalogInput(n);
    for (int n = 1; n <= 7; ++n)
        EmulateDigitalInput(n);
    EmulateAuxPI();
    EmulateCurrentLoop();
    EmulateFieldLoop();
    EmulateFreqDigitalOutput();
    EmulateFreqInput();
    EmulateInternalLinks();
    EmulateMinMax();
    EmulateMOP();
    for (int n = 1; n <= 2; ++n)
        EmulateAnalogOutput(n);
    for (int n = 1; n <= 3; ++n)
        EmulateRelayOutput(n);
    for (int n = 1; n <= 2; ++n)
        EmulateThreshold(n);
    EmulateVelocityLoop();
}

std::int32_t Emulator::P(int tag) const { return model_.record(tag).Value; }

void Emulator::store(int tag, std::int64_t value)
{
    if (ParamRecord* r = model_.writableRecord(tag))
        r->Value = saturateToInt32(value);
}

std::optional<int> Emulator::linkedTag(int linkTag) const
{
    if (!model_.hasTag(linkTag))
        return std::nullopt;
    const int tag = P(linkTag);
    if (!model_.hasTag(tag))
        return std::nullopt;
    return tag;
}

void Emulator::storeLimited(int tag, double x, Conversion conversion)
{
    const ParamRecord& dest = model_.record(tag);
    if (const auto value = limitedTo(x, dest.Min, dest.Max, conversion))
        store(tag, *value);
}

void Emulator::EmulateAnalogInput(int n)
{
    const auto dest = linkedTag(22 + n);
    if (!dest)
        return;
    const std::int64_t s = P(138 + n);
    const std::int64_t c0 = P(37 + n);
    const std::int64_t c1 = P(42 + n);
    const std::int64_t bias = P(47 + n);
    const std::int64_t gain = P(52 + n);

    std::optional<double> x;
    if (P(27 + n) == 0) {
        x = unipolarScaled(s, c0, c1, bias, gain);
    } else if (s >= c1) {
        x = static_cast<double>(gain);
    } else if (s <= -c1) {
        x = static_cast<double>(-gain);
    } else if (c1 != c0) {
        x = static_cast<double>(s - c0) / static_cast<double>(c1 - c0) * static_cast<double>(gain);
    }
    if (!x)
        return;
    if (P(343 + n) == 1)
        *x = -*x;
    storeLimited(*dest, *x, Conversion::TruncateTowardZero);
}

void Emulator::EmulateDigitalInput(int n)
{
    if (const auto dest = linkedTag(n))
        store(*dest, P(131 + n) == 1 ? P(n + 14) : P(n + 7));
}

void Emulator::EmulateAuxPI()
{
    store(352, std::int64_t{P(350)} - P(351));
}

void Emulator::EmulateCurrentLoop()
{
    // A mode outside 0 to 255 is no 8-bit number: like any mode but 0 and 1 it demands nothing.
    const std::int64_t mode = 2 * std::int64_t{P(109)} + P(110);
    store(111, mode == 0 ? P(205) : mode == 1 ? P(97) : 0);

    std::int64_t sum = std::int64_t{P(98)} + P(111);
    const std::int32_t positiveLimit = P(99);
    const std::int32_t negativeLimit = P(100);
    if (sum > 0 && sum > positiveLimit)
        sum = positiveLimit;
    else if (sum < 0 && sum < negativeLimit)
        sum = negativeLimit;
    store(101, sum);
    store(103, std::int64_t{P(101)} - P(102));
}

void Emulator::EmulateFieldLoop()
{
    store(336, -std::int64_t{P(342)});
    store(337, -std::int64_t{P(336)});
    store(333, -std::int64_t{P(343)});
    store(334, P(333));
    store(328, P(331) == 1 && P(329) == 1 ? P(330) : 0);
}

void Emulator::EmulateFreqDigitalOutput()
{
    const auto source = linkedTag(89);
    if (!source)
        return;
    std::int64_t v = P(*source);

    // Mode 1 is the digital output and every other mode the frequency one. The I/O simulator
    // shows the output the other way round (0 frequency, anything else digital); only a mode
    // other than 0 or 1 tells the two readings apart.
    if (P(90) != 1) {
        // Frequency: the magnitude whatever Absolute Value says; not limited, but a status
        // beyond 32 bits saturates.
        const double x =
            (static_cast<double>(P(95)) / 10000.0 * static_cast<double>(magnitude(v)) + static_cast<double>(P(96))) /
            10000.0 * 2000.0;
        if (const auto status = limitedTo(x, kInt32Min, kInt32Max, Conversion::HalfToEven))
            store(170, *status);
        return;
    }

    if (P(91) != 0)
        v = magnitude(v);
    // The stored status is the inverted state when Invert is 1.
    const bool invert = P(94) == 1;
    const bool wasOn = (P(170) != 0) != invert;
    const bool on = twoLevelDecision(v, P(92), P(93)).value_or(wasOn);
    store(170, on != invert ? -1 : 0);
}

void Emulator::EmulateFreqInput()
{
    const auto dest = linkedTag(63);
    if (!dest)
        return;
    auto x = unipolarScaled(P(164), P(64), P(65), P(66), P(67));
    if (!x)
        return;
    if (P(349) == 1)
        *x = -*x;
    storeLimited(*dest, *x, Conversion::HalfToEven);
}

void Emulator::EmulateInternalLinks()
{
    for (int k = 1; k <= 20; ++k) {
        const auto source = linkedTag(364 + 2 * k);
        const auto dest = linkedTag(365 + 2 * k);
        if (!source || !dest)
            continue;
        const std::int32_t v = P(*source);
        const ParamRecord& d = model_.record(*dest);
        store(*dest, v > d.Max ? d.Max : v < d.Min ? d.Min : v);
    }
}

void Emulator::EmulateMinMax()
{
    if (P(413) == 1) {
        store(414, 0);
        store(415, 0);
    } else if (const auto source = linkedTag(412)) {
        const std::int32_t v = P(*source);
        if (v > P(414))
            store(414, v);
        else if (v < P(415))
            store(415, v);
    }
    store(416, std::int64_t{P(414)} - P(415));
}

void Emulator::EmulateMOP()
{
    if (P(322) == 1)
        store(324, P(323));
}

void Emulator::EmulateAnalogOutput(int n)
{
    const auto source = linkedTag(80 + n);
    if (!source)
        return;
    const double v = P(*source);
    double x = (v / 10000.0 * static_cast<double>(P(82 + n)) / 10000.0 + static_cast<double>(P(84 + n)) / 10000.0) *
               4095.0;
    if (P(86 + n) != 0)
        x = std::fabs(x);
    if (const auto status = limitedTo(x, -kAnalogOutputFullScale, kAnalogOutputFullScale, Conversion::HalfToEven))
        store(167 + n, *status);
}

void Emulator::EmulateRelayOutput(int n)
{
    const auto source = linkedTag(68 + n);
    if (!source)
        return;
    std::int64_t v = P(*source);
    if (P(71 + n) != 0)
        v = magnitude(v);
    // Between the levels nothing is written: the status keeps the relay's state.
    if (const auto on = twoLevelDecision(v, P(74 + n), P(77 + n)))
        store(164 + n, *on ? 1 : 0);
}

void Emulator::EmulateThreshold(int n)
{
    if (n < 1 || n > 2)
        return;
    const int base = n == 1 ? 177 : 183;
    // The output changes only with the state: an edited value waits for the next change.
    switch (thresholdComparatorStep(ThresholdState[static_cast<std::size_t>(n - 1)], P(base), P(base + 1),
                                    P(base + 2))) {
    case ComparatorChange::TurnedOn: store(base + 5, P(base + 4)); break;
    case ComparatorChange::TurnedOff: store(base + 5, P(base + 3)); break;
    case ComparatorChange::None: break;
    }
}

void Emulator::EmulateVelocityLoop()
{
    const std::int32_t select = P(197);
    const std::int32_t feedback = select == 0 ? P(194) : select == 1 ? P(195) : P(196);
    store(193, std::int64_t{feedback} - P(130));
    store(192, std::int64_t{P(129)} - P(193));
}

}  // namespace vantrel
