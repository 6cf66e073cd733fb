// The I/O simulator's logic: offline the user plays the drive's inputs by storing their raw
// states in the status parameters, from which the emulation computes the destinations, and
// watches the outputs the emulation computes. It stores Value directly, as the emulation does:
// nothing is queued, no flag is set, no link rule runs. The window only shows what this returns.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vantrel {

class ParameterModel;

// The analog scroll bar's setting for one kind of input: unit, full scale, the texts under its
// ends and its range in converter counts.
struct AnalogInputRange {
    QString unitText;
    int fullScale = 0;
    QString labelMin;
    QString labelMax;
    int min = 0;
    int max = 0;

    friend bool operator==(const AnalogInputRange&, const AnalogInputRange&) = default;
};

// The setting for sel = 2 x Type + Polarity (0 and 1 current, 2 and 3 voltage; odd bipolar);
// none for any other sel.
std::optional<AnalogInputRange> analogInputRangeFor(int sel);

// What the output side shows at a refresh.
struct IoSimulatorOutputs {
    std::array<QString, 2> analog;  // "5.0 Volts"
    QString freqDig;                // "Output = 1500 Hz", "Output = On"
    std::array<QString, 3> relays;  // "Output 1 = On (Energized)"
};

// What the window shows once it has loaded.
struct IoSimulatorStart {
    std::optional<int> digitalOption;  // of digital input 1
    int analogPosition = 0;            // of analog input 1
    QString analogStatus;
    int frequencyPosition = 0;
    QString frequencyStatus;
};

// What a refresh tick shows.
struct IoSimulatorTick {
    IoSimulatorOutputs outputs;
    bool inputsEnabled = true;
    int analogPosition = 0;  // the selected analog input, applied again
    QString analogStatus;
};

class IoSimulatorLogic {
public:
    static constexpr int kDigitalInputs = 7;
    static constexpr int kAnalogInputs = 5;
    static constexpr int kFrequencyMax = 6000;  // scroll positions; the status is 10 times it

    explicit IoSimulatorLogic(ParameterModel& model);

    // The window's load: selects digital input 1 and analog input 1, stores analog input 1's
    // status limited to its range and the frequency status in steps of 10 Hz. Nothing else is
    // written.
    IoSimulatorStart load();
    // The refresh: the output texts, and the selected analog input applied again, so that a new
    // Type or Polarity or a loaded value shows (and is limited) within one tick.
    IoSimulatorTick tick();

    // Analog inputs 1 to 5. SetAnalogInputRange leaves everything as it was for a Type and
    // Polarity that name no setting. Before the first valid one the range is 0 to 4095 with no
    // unit, no end texts and full scale 0.
    void SetAnalogInputRange(int n);
    const AnalogInputRange& analogRange() const { return range_; }
    // Selects input i and returns the position it shows: its status limited to the range, which
    // analogPositionChanged then stores.
    int selectAnalogInput(int i);
    int selectedAnalogInput() const { return analog_; }
    // Stores the position in the selected input's status and returns the status text.
    QString analogPositionChanged(int position);
    QString analogStatusText(int position) const;

    // Digital inputs 1 to 7. Selecting returns the option to show chosen: 0 open, 1 closed, none
    // for a status that is neither (then no option is chosen and nothing is written).
    std::optional<int> selectDigitalInput(int i);
    int selectedDigitalInput() const { return digital_; }
    // Stores the chosen option (0 or 1) in the selected input's status.
    void chooseDigitalState(int option);

    // The frequency input: the start position is the status in steps of 10 Hz, a tie going to
    // the even step, limited to 0 to 6000.
    int frequencyStartPosition() const;
    // Stores position x 10 in the status and returns the status text.
    QString frequencyPositionChanged(int position);

    IoSimulatorOutputs outputs() const;
    // The inputs take changes only offline; the lists stay usable.
    bool inputsEnabled() const;

private:
    std::int32_t P(int tag) const;
    void store(int tag, std::int32_t value);

    ParameterModel& model_;
    AnalogInputRange range_;
    int analog_ = 0;   // none selected yet
    int digital_ = 0;
};

}  // namespace vantrel
