/*
 * Backs the I/O simulator window by reading and writing the drive's status parameters directly, so
 * a chosen digital state, analog position or frequency goes straight into the table. load selects
 * digital and analog input 1 and seeds the frequency slider; tick re-reads the selected analog
 * input and formats the output statuses. The selected inputs and range_ are shared state: a
 * position is clamped and described by the range that the last analog selection set.
 */
#include "emulation/IoSimulatorLogic.h"

#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr int kDigitalStatus = 131;   // + i, i = 1..7
constexpr int kAnalogStatus = 138;    // + i, i = 1..5
constexpr int kAnalogPolarity = 27;   // + i
constexpr int kAnalogType = 32;       // + i
constexpr int kFrequencyStatus = 164;
constexpr int kAnalogOutputStatus = 168;  // + k, k = 0, 1
constexpr int kFreqDigMode = 90;
constexpr int kFreqDigStatus = 170;
constexpr int kRelayStatus = 165;     // + k, k = 0..2

// The status count that outputs() shows as 10 V.
constexpr double kOutputCountsPerTenVolts = 4095.0;

}  // namespace

std::optional<AnalogInputRange> analogInputRangeFor(int sel)
{
    // The selector is 2 * Type + Polarity: Type 0 is current and 1 voltage, and Polarity 1 is
    // bipolar, whose positions run from -2048 to 2047 instead of 0 to 4095.
    switch (sel) {
    case 0: return AnalogInputRange{QStringLiteral("mA"), 20, QStringLiteral("0 mA"), QStringLiteral("20 mA"), 0, 4095};
    case 1: return AnalogInputRange{QStringLiteral("mA"), 20, QStringLiteral("-20 mA"), QStringLiteral("+20 mA"), -2048, 2047};
    case 2: return AnalogInputRange{QStringLiteral("V"), 10, QStringLiteral("0 V"), QStringLiteral("10 V"), 0, 4095};
    case 3: return AnalogInputRange{QStringLiteral("V"), 10, QStringLiteral("-10 V"), QStringLiteral("+10 V"), -2048, 2047};
    default: return std::nullopt;
    }
}

IoSimulatorLogic::IoSimulatorLogic(ParameterModel& model) : model_(model)
{
    range_.min = 0;
    range_.max = 4095;
}

IoSimulatorStart IoSimulatorLogic::load()
{
    IoSimulatorStart start;
    start.digitalOption = selectDigitalInput(1);
    start.analogPosition = selectAnalogInput(1);
    // Writes the clamped position back, so a stored status outside the range is replaced at load.
    start.analogStatus = analogPositionChanged(start.analogPosition);
    start.frequencyPosition = frequencyStartPosition();
    start.frequencyStatus = frequencyPositionChanged(start.frequencyPosition);
    return start;
}

IoSimulatorTick IoSimulatorLogic::tick()
{
    IoSimulatorTick t;
    t.outputs = outputs();
    t.inputsEnabled = inputsEnabled();
    // Re-selecting each tick lets the range follow edited Type or Polarity values and the position
    // follow the status the emulation writes.
    t.analogPosition = selectAnalogInput(analog_);
    t.analogStatus = analogPositionChanged(t.analogPosition);
    return t;
}

std::int32_t IoSimulatorLogic::P(int tag) const { return model_.record(tag).Value; }

void IoSimulatorLogic::store(int tag, std::int32_t value)
{
    if (ParamRecord* r = model_.writableRecord(tag))
        r->Value = value;
}

void IoSimulatorLogic::SetAnalogInputRange(int n)
{
    // Widened before the sum, so no stored Type or Polarity can overflow it.
    const std::int64_t sel = 2 * static_cast<std::int64_t>(P(kAnalogType + n)) + P(kAnalogPolarity + n);
    // Any other selector keeps the previous range_.
    if (sel < 0 || sel > 3)
        return;
    if (const auto range = analogInputRangeFor(static_cast<int>(sel)))
        range_ = *range;
}

int IoSimulatorLogic::selectAnalogInput(int i)
{
    // An invalid index changes neither analog_ nor range_.
    if (i < 1 || i > kAnalogInputs)
        return range_.min;
    analog_ = i;
    const std::int32_t v = P(kAnalogStatus + i);
    SetAnalogInputRange(i);
    // The whole stored value is limited, also one beyond 16 bits.
    return std::clamp<std::int32_t>(v, range_.min, range_.max);
}

QString IoSimulatorLogic::analogStatusText(int position) const
{
    // Position 2048 with max 4095 and full scale 10 gives 5.001; a bipolar range divides by its
    // max of 2047.
    const double volts = range_.max == 0 ? 0.0 : static_cast<double>(position) / range_.max * range_.fullScale;
    return FormatComputedValue(volts, 2) + QLatin1Char(' ') + range_.unitText;
}

QString IoSimulatorLogic::analogPositionChanged(int position)
{
    // Nothing is stored until an analog input has been selected.
    if (analog_ >= 1)
        store(kAnalogStatus + analog_, position);
    return analogStatusText(position);
}

std::optional<int> IoSimulatorLogic::selectDigitalInput(int i)
{
    if (i < 1 || i > kDigitalInputs)
        return std::nullopt;
    digital_ = i;
    const std::int32_t status = P(kDigitalStatus + i);
    // Any other status leaves no option chosen, though the input still becomes the selected one.
    if (status == 0 || status == 1)
        return status;
    return std::nullopt;
}

void IoSimulatorLogic::chooseDigitalState(int option)
{
    // Writes only 0 or 1, and only once a digital input has been selected.
    if (digital_ >= 1 && (option == 0 || option == 1))
        store(kDigitalStatus + digital_, option);
}

int IoSimulatorLogic::frequencyStartPosition() const
{
    // Slider steps are 10 Hz: a status of 1235 gives 123.5, which rounds half to even to 124
    // before the clamp.
    const double steps = roundHalfToEven(P(kFrequencyStatus) / 10.0);
    return static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(kFrequencyMax)));
}

QString IoSimulatorLogic::frequencyPositionChanged(int position)
{
    // Position 37 stores 370.
    const std::int32_t hertz = position * 10;
    store(kFrequencyStatus, hertz);
    return QString::number(hertz) + QStringLiteral(" Hz");
}

IoSimulatorOutputs IoSimulatorLogic::outputs() const
{
    IoSimulatorOutputs out;
    for (int k = 0; k < 2; ++k) {
        // A status of 4095 shows 10 V, and 2048 about 5 V.
        const double volts = P(kAnalogOutputStatus + k) / kOutputCountsPerTenVolts * 10;
        out.analog[static_cast<std::size_t>(k)] = FormatComputedValue(volts, 1) + QStringLiteral(" Volts");
    }
    // Mode 0 is the frequency output and every other mode the digital one. The emulation reads
    // the mode the other way round (1 digital, anything else frequency); both read as the drive
    // documents them, and only a mode other than 0 or 1 shows the difference.
    if (P(kFreqDigMode) == 0)
        out.freqDig = QStringLiteral("Output = ") + QString::number(P(kFreqDigStatus)) + QStringLiteral(" Hz");
    else
        out.freqDig = P(kFreqDigStatus) == -1 ? QStringLiteral("Output = On") : QStringLiteral("Output = Off");
    for (int k = 0; k < 3; ++k) {
        out.relays[static_cast<std::size_t>(k)] =
            QStringLiteral("Output %1").arg(k + 1) +
            (P(kRelayStatus + k) != 0 ? QStringLiteral(" = On (Energized)") : QStringLiteral(" = Off (De-energized)"));
    }
    return out;
}

bool IoSimulatorLogic::inputsEnabled() const
{
    // With no online seam the simulator counts as offline, so its inputs stay enabled.
    const OnlineState* online = model_.seam().online;
    return !(online && online->isOnline());
}

}  // namespace vantrel
