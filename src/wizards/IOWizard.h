// The I/O setup wizard without its window: the choices of every page, the tags they select,
// the views the pages show, the page checks and the write plan of Finish. The window mirrors
// this state and hands its events here; every handler runs its whole rebuild, also when the
// value did not change.
#pragma once

#include "model/ParameterModel.h"
#include "wizards/WizardFrame.h"
#include "wizards/WritePlan.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace vantrel::wizards {

enum class IODirection { Inputs = 0, Outputs = 1 };
enum class InputKind { Analog = 0, Digital = 1, Frequency = 2 };
enum class OutputKind { Analog = 0, FreqDigital = 1, Relay = 2 };

inline constexpr int kInputOptionCount = 7;
inline constexpr int kOutputOptionCount = 3;

// The boxes and lists a failed check can put the focus in.
enum class IOBox { None, Cal, InputBiasGainText, InputBiasGainList, OutputBiasGainText, OutputBiasGainList };

struct IOBoxRef {
    IOBox box = IOBox::None;
    int row = 0;

    friend bool operator==(const IOBoxRef&, const IOBoxRef&) = default;
};

struct IOStepCheck {
    bool passed = true;
    IOBoxRef focus;
};

// One row of the bias and gain pages (6 and 9). Tops are twips within the page.
struct BiasGainRow {
    bool shown = true;      // caption, unit, instruction and the box or list
    bool listShown = false; // the list instead of the entry box
    QString caption;
    QString instruction;
    QString units;
    int top = 0;
    int instructionTop = 0;
};

struct BiasGainView {
    QString heading;
    std::array<BiasGainRow, 2> rows;
    QString rangeLine;
    QStringList listItems;  // the same items in both lists; an item's position is its value
};

// Page 5's texts and which of its controls are usable.
struct CalibrationView {
    QString calUnit = QStringLiteral("Calibration");
    QString levelUnit;
    bool levelBoxesShown = true;
    QString instruction;
    bool autoEnabled = false;
    bool timerRunning = false;
};

// Raises a parameter's poll count on creation and gives back exactly what it raised.
class PollDemand {
public:
    PollDemand(ParameterModel& model, int tag);
    ~PollDemand();
    PollDemand(const PollDemand&) = delete;
    PollDemand& operator=(const PollDemand&) = delete;

    int tag() const { return tag_; }

private:
    ParameterModel& model_;
    int tag_;
    int raised_ = 0;
};

struct IOWizardState {
    IODirection direction = IODirection::Inputs;

    // Pages 2 and 4.
    InputKind inputKind = InputKind::Analog;
    int inputIndex = 0;
    std::array<bool, kInputOptionCount> inputEnabled{true, true, true, true, true, true, true};
    int analogType = 0;  // 0 current, 1 voltage
    bool analogTypeEnabled = true;
    int polarity = 0;    // 0 unipolar, 1 bipolar
    QString rangeText;

    // Page 7.
    OutputKind outputKind = OutputKind::Analog;
    int outputIndex = 0;
    std::array<bool, kOutputOptionCount> outputEnabled{true, true, true};
    int freqDigMode = 0;  // 0 frequency, 1 digital
    bool freqDigModeEnabled = true;

    // Tags the choices select.
    int DestSelectParam = 0;
    int DestParam = 0;
    int SourceSelectParam = 0;
    int SourceParam = 0;
    int BiasParam = 0;
    int GainParam = 0;
    int MonitorParam = 0;
    std::int32_t CalMin = 0;
    std::int32_t CalMax = 0;
    int FullScale = 0;
    bool AllowActualToCal = false;
    bool AllowCalToActual = false;

    // Pages 3 and 8: the lists with the chosen line.
    LinkChoices destinations;
    LinkChoices sources;

    // Page 5.
    std::array<QString, 2> calText;
    std::array<QString, 2> actualText;
    CalibrationView calibration;

    // Pages 6 and 9.
    std::array<QString, 2> inputBiasGainText;
    std::array<std::optional<int>, 2> inputBiasGainChoice;
    BiasGainView inputView;
    std::array<QString, 2> outputBiasGainText;
    std::array<std::optional<int>, 2> outputBiasGainChoice;
    BiasGainView outputView;

    bool saveDriveParameters = false;
};

class IOWizard {
public:
    explicit IOWizard(ParameterModel& model);

    // The load: the preselection from the model's opening arguments, the guards, the last
    // page from the online state now, page 0.
    void load();

    const IOWizardState& state() const { return state_; }
    const WizardFrame& frame() const { return frame_; }

    void back();
    IOStepCheck next();
    std::optional<WritePlan> finish();
    // Cancel or the close box: the shown page's leave action runs, so the poll demand of the
    // calibration page is given back.
    void close();

    // Handlers.
    void selectDirection(IODirection direction);
    void selectInputType(InputKind kind);
    void selectInput(int index);
    void selectDestination(int line);
    void selectAnalogType(int type);
    void selectPolarity(int polarity);
    void setCalText(int k, const QString& text);
    void setActualText(int k, const QString& text);
    void actualLostFocus(int k);
    void recordAuto(int k);
    void setInputBiasGainText(int row, const QString& text);
    void inputBiasGainLostFocus(int row);
    void chooseInputBiasGain(int row, int item);
    void selectOutputType(OutputKind kind);
    void selectOutput(int index);
    void selectFreqDigMode(int mode);
    void selectSource(int line);
    void setOutputBiasGainText(int row, const QString& text);
    void outputBiasGainLostFocus(int row);
    void chooseOutputBiasGain(int row, int item);
    void setSaveDriveParameters(bool checked) { state_.saveDriveParameters = checked; }

    // Page 5's status: the watched raw value as a plain whole number.
    QString statusText() const;
    bool monitoring() const { return monitor_.has_value(); }

    // Rules and checks, public for the tests.
    IOStepCheck ValidateStep(int page);
    bool CheckCalibrations(const QString& text, const QString& fieldName);
    WritePlan ApplySettings() const;
    int nextPage(int page) const;
    int backPage(int page) const;
    void UpdateOutputBiasGainTags();

private:
    void FillDestinationList();
    void FillSourceList();
    void UpdateTypeAndPolarity();
    void SetupInputBiasGainPage();
    void SetupOutputBiasGainPage();
    void SetupCalibrationPage();
    void textCalChanged(int k);
    void textActualChanged(int k);
    void enterCalibrationPage();
    void leaveCalibrationPage();
    bool ValidateOutputLevels(double low, double high, std::int32_t rawMin, std::int32_t rawMax,
                              std::uint32_t attributes, IOBoxRef& focus);
    void WriteInputBiasGain(WritePlan& plan, int biasTag, int gainTag, int destTag) const;
    void WriteOutputOnOffValues(WritePlan& plan, int onTag, int offTag, int sourceTag) const;
    void writeOutputBiasGain(WritePlan& plan, double levelScale, int gainFactor, const QString& unitWord) const;
    bool isOnline() const;
    bool bipolarAnalogInput() const
    {
        return state_.inputKind == InputKind::Analog && state_.polarity == 1;
    }
    bool onOffOutput() const
    {
        return state_.outputKind == OutputKind::Relay ||
               (state_.outputKind == OutputKind::FreqDigital && state_.freqDigMode == 1);
    }

    ParameterModel& model_;
    WizardFrame frame_;
    IOWizardState state_;
    std::optional<PollDemand> monitor_;
};

}  // namespace vantrel::wizards
