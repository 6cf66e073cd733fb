/*
 * Drives the input/output setup wizard without its window: the user's selections go through
 * handlers that rewrite an IOWizardState, and the window only mirrors that state. Choosing a
 * direction, kind and index sets the tags that route and scale that point, refills the destination
 * or source list from the model, and rebuilds the bias and gain page from the chosen parameter's
 * record. Page 5 keeps a PollDemand alive while it is shown so the monitored tag keeps being read.
 * ValidateStep guards Next page by page, and Finish turns the state into a WritePlan that the
 * caller runs.
 */
#include "wizards/IOWizard.h"

#include "help/HelpTopics.h"
#include "model/ParamRecord.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace vantrel::wizards {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

constexpr int kCalibrationPage = 5;
constexpr std::uint32_t kOneDecimal = 1;
constexpr std::uint32_t kTwoDecimals = 2;
constexpr std::uint32_t kVoltsTwoDecimals = 514;  // display type 16, two decimal places: "Volts"
constexpr std::uint32_t kHertzWhole = 352;        // display type 11, no decimal places: "Hz"
constexpr int kTagSaveParameters = 406;

// Row tops of the bias and gain pages (twips within the page).
constexpr int kRow0Top = 1200;
constexpr int kRow0InstructionTop = 720;
constexpr int kRow1Top = 2280;
// Above the design's 1920 so that the two-line question clears its row at a larger font.
constexpr int kRow1InstructionTop = 1800;
constexpr int kOutputRow1Top = 2160;
constexpr int kOutputRow1InstructionTop = 1680;


std::array<QString, kPageCount> ioTopics()
{
    using namespace topic;
    // The order must follow the page numbers, 0 to 10, because the frame shows the topic at the
    // index of the current page.
    return {QString::fromLatin1(IOIntroduction),        QString::fromLatin1(IOSelectIO),
            QString::fromLatin1(IOSelectInput),         QString::fromLatin1(IOSelectDestination),
            QString::fromLatin1(IOSelectTypeAndPolarity), QString::fromLatin1(IOCalibrateInput),
            QString::fromLatin1(IOSetInputBiasAndGain), QString::fromLatin1(IOSelectOutput),
            QString::fromLatin1(IOSelectSource),        QString::fromLatin1(IOSetOutputBiasAndGain),
            QString::fromLatin1(IOFinished)};
}

// Empty when the text is not a number; callers treat that as an entry to skip or to report.
std::optional<double> numberOf(const QString& text)
{
    const auto value = NumericTextValue(text);
    if (!value)
        return std::nullopt;
    return static_cast<double>(*value);
}

// Bounds the index that load() takes from the arguments; an index at or past the count falls back
// to 0.
int inputCount(InputKind kind)
{
    switch (kind) {
    case InputKind::Analog: return 5;
    case InputKind::Digital: return 7;
    case InputKind::Frequency: return 1;
    }
    // Reached only by a value outside the enum, such as a type argument cast without a matching
    // name.
    return 1;
}

int outputCount(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Analog: return 2;
    case OutputKind::FreqDigital: return 1;
    case OutputKind::Relay: return 3;
    }
    return 1;
}

// Values whose text is empty are left out, so a list position matches its value only when no
// earlier value was skipped.
QStringList enumItems(int displayType)
{
    QStringList items;
    for (int v = 0; v < EnumValueCount; ++v) {
        const QString text = EnumText(displayType, v);
        if (!text.isEmpty())
            items.push_back(text);
    }
    return items;
}

}  // namespace

// Poll demand -------------------------------------------------------------------------------

PollDemand::PollDemand(ParameterModel& model, int tag) : model_(model), tag_(tag)
{
    // The count stops at 255: only what was really added is given back.
    const int before = model_.record(tag_).ReadFlag;
    // The demand is balanced by the destructor, so only one wizard object should own it; IOWizard
    // holds it in an optional and resets it to give it back.
    model_.raiseReadFlag(tag_);
    // For example, a flag already at 255 stays there, raised_ becomes 0, and the destructor then
    // lowers nothing.
    raised_ = model_.record(tag_).ReadFlag - before;
}

PollDemand::~PollDemand()
{
    // Nothing is lowered when the raise added nothing, so another holder's demand is left in
    // place.
    if (raised_ > 0)
        model_.lowerReadFlag(tag_, raised_);
}

// Load and navigation -----------------------------------------------------------------------

IOWizard::IOWizard(ParameterModel& model) : model_(model), frame_(ioTopics())
{
    // Entering and leaving page 5 starts and stops the live reading, whichever way the frame
    // reaches or leaves the page.
    frame_.setEnterHook(kCalibrationPage, [this] { enterCalibrationPage(); });
    frame_.setLeaveHook(kCalibrationPage, [this] { leaveCalibrationPage(); });
}

// Offline when no online seam is set, as well as when the seam reports offline.
bool IOWizard::isOnline() const { return model_.seam().online && model_.seam().online->isOnline(); }

void IOWizard::load()
{
    // The old poll demand is given back before the state is replaced, so the monitored tag's read
    // flag does not stay raised.
    monitor_.reset();
    state_ = IOWizardState{};
    // Arguments that name no option count as 0.
    const IOWizardArgs& args = model_.state().WizardIOArgs;
    // Any direction other than 1 means inputs, and a type above 2 or a mode other than 1 means 0.
    const auto direction = args.WizardIODirection == 1 ? IODirection::Outputs : IODirection::Inputs;
    const int type = args.WizardIOType <= 2 ? args.WizardIOType : 0;
    const int mode = args.WizardIOFreqDigMode == 1 ? 1 : 0;

    selectDirection(direction);
    // The unused direction is still set to its defaults so its pages hold sensible values if the
    // user switches direction later.
    if (direction == IODirection::Inputs) {
        selectOutputType(OutputKind::Analog);
        selectOutput(0);
        selectFreqDigMode(0);
        const auto kind = static_cast<InputKind>(type);
        selectInputType(kind);
        // The input follows the type because selectInputType can reset the index, for example to 0
        // for a frequency input.
        selectInput(args.WizardIOIndex < inputCount(kind) ? args.WizardIOIndex : 0);
        selectAnalogType(1);
        selectPolarity(0);
    } else {
        selectInputType(InputKind::Analog);
        selectInput(0);
        selectAnalogType(1);
        selectPolarity(0);
        const auto kind = static_cast<OutputKind>(type);
        selectOutputType(kind);
        selectOutput(args.WizardIOIndex < outputCount(kind) ? args.WizardIOIndex : 0);
        selectFreqDigMode(mode);
    }
    // Set only after every selection has run, so the calibration boxes convert both ways from here
    // on, whatever the selections left in the flags.
    state_.AllowActualToCal = true;
    state_.AllowCalToActual = true;
    // The frame learns the online state now; it is not updated later by this load.
    frame_.load(isOnline());
}

// Inputs run 1, 2, 3, then a kind-dependent page, then 6 and 10; outputs jump from 1 to 7 and run
// 7, 8, 9, then 10.
int IOWizard::nextPage(int page) const
{
    const bool inputs = state_.direction == IODirection::Inputs;
    switch (page) {
    case 1: return inputs ? 2 : 7;
    case 3:
        // Analog inputs go to type and polarity (4), digital inputs skip calibration (6), and
        // frequency inputs skip type and polarity (5).
        switch (state_.inputKind) {
        case InputKind::Analog: return 4;
        case InputKind::Digital: return 6;
        case InputKind::Frequency: return 5;
        }
        return 4;
    case 6: return 10;
    case 9: return 10;
    default: return page + 1;
    }
}

// Mirrors nextPage so Back retraces the same path: a frequency input steps back from 5 to 3, and a
// digital input from 6 to 3.
int IOWizard::backPage(int page) const
{
    switch (page) {
    case 5: return state_.inputKind == InputKind::Frequency ? 3 : 4;
    case 6: return state_.inputKind == InputKind::Digital ? 3 : 5;
    case 7: return 1;
    // Page 10 is reached from 6 for inputs and from 9 for outputs.
    case 10: return state_.direction == IODirection::Inputs ? 6 : 9;
    default: return page - 1;
    }
}

void IOWizard::back()
{
    if (frame_.buttons().back)
        frame_.ShowStep(backPage(frame_.CurrentStep()));
}

IOStepCheck IOWizard::next()
{
    if (!frame_.buttons().next)
        return {};
    const int page = frame_.CurrentStep();
    // Page 1 has nothing to check and always moves on.
    const IOStepCheck check = page == 1 ? IOStepCheck{} : ValidateStep(page);
    // A failed check leaves the page unchanged and hands the focus box back to the window.
    if (check.passed)
        frame_.ShowStep(nextPage(page));
    return check;
}

std::optional<WritePlan> IOWizard::finish()
{
    // Nothing is planned when the Finish button is off or the frame refuses the drive state.
    if (!frame_.buttons().finish || !WizardFrame::finishAllowed(model_))
        return std::nullopt;
    WritePlan plan = ApplySettings();
    return plan;
}

void IOWizard::close()
{
    // Leaving the calibration page stops the timer as well as the poll demand; closing on another
    // page only drops the demand.
    if (frame_.CurrentStep() == kCalibrationPage)
        leaveCalibrationPage();
    monitor_.reset();
}

// Pages 1 to 4 -------------------------------------------------------------------------------

void IOWizard::selectDirection(IODirection direction) { state_.direction = direction; }

void IOWizard::selectInputType(InputKind kind)
{
    state_.inputKind = kind;
    auto& enabled = state_.inputEnabled;
    switch (kind) {
    case InputKind::Analog:
        // Only the first five input options are valid for analog inputs.
        for (int k = 0; k < kInputOptionCount; ++k)
            enabled[static_cast<std::size_t>(k)] = k < 5;
        // An index carried over from the digital list beyond analog input 5 falls back to input 1.
        if (state_.inputIndex >= 5)
            selectInput(0);
        // The type choice follows the input now chosen: analog input 5 is voltage-only.
        if (state_.inputIndex == 4) {
            selectAnalogType(1);
            state_.analogTypeEnabled = false;
        } else {
            state_.analogTypeEnabled = true;
        }
        break;
    case InputKind::Digital:
        enabled.fill(true);
        break;
    case InputKind::Frequency:
        // Frequency has a single input, so the index is reset before the list is narrowed to it.
        selectInput(0);
        for (int k = 0; k < kInputOptionCount; ++k)
            enabled[static_cast<std::size_t>(k)] = k == 0;
        break;
    }
    if (kind == InputKind::Frequency) {
        // Frequency calibration works in hertz counts from 0 to 60000; UpdateTypeAndPolarity
        // leaves these alone for frequency inputs.
        state_.CalMin = 0;
        state_.CalMax = 60000;
    } else if (kind == InputKind::Analog) {
        UpdateTypeAndPolarity();
    }
    // The level boxes are recomputed from the calibration texts because the scale may have changed
    // with the kind.
    textCalChanged(0);
    textCalChanged(1);
    // The destination select tag depends on kind and index, so the list and the bias and gain page
    // are rebuilt.
    FillDestinationList();
    SetupInputBiasGainPage();
}

void IOWizard::selectInput(int index)
{
    state_.inputIndex = index;
    if (state_.inputKind == InputKind::Analog) {
        // The fifth analog input (index 4) is voltage-only, so its type is forced to voltage and
        // the choice disabled; any other analog input re-enables it.
        if (index == 4) {
            selectAnalogType(1);
            state_.analogTypeEnabled = false;
        } else {
            state_.analogTypeEnabled = true;
        }
    }
    FillDestinationList();
}

void IOWizard::FillDestinationList()
{
    const int i = state_.inputIndex;
    switch (state_.inputKind) {
    // For example, analog input index 2 uses select tag 25 and digital input index 2 uses tag 3;
    // every frequency input uses tag 63.
    case InputKind::Analog: state_.DestSelectParam = 23 + i; break;
    case InputKind::Digital: state_.DestSelectParam = 1 + i; break;
    case InputKind::Frequency: state_.DestSelectParam = 63; break;
    }
    state_.destinations = model_.FillLinkCombo(state_.DestSelectParam);
    // A line that names the present destination is selected through selectDestination, which also
    // rebuilds page 6.
    if (state_.destinations.selected) {
        selectDestination(*state_.destinations.selected);
        return;
    }
    // No line names the present destination: keep the routing the input has now rather than a
    // destination chosen for another input.
    const std::int32_t present = model_.record(state_.DestSelectParam).Value;
    // A present value that names no known tag becomes 0, so the page is built from record 0.
    state_.DestParam = model_.hasTag(present) ? present : 0;
    SetupInputBiasGainPage();
}

void IOWizard::selectDestination(int line)
{
    // Out-of-range lines are ignored and leave the present destination in place.
    if (line < 0 || line >= static_cast<int>(state_.destinations.tags.size()))
        return;
    state_.destinations.selected = line;
    state_.DestParam = state_.destinations.tags[static_cast<std::size_t>(line)];
    SetupInputBiasGainPage();
}

void IOWizard::UpdateTypeAndPolarity()
{
    struct Row {
        std::int32_t min, max;
        int fullScale;
        const char* text;
    };
    static constexpr std::array<Row, 4> rows{{
        {0, 4095, 20, "Maximum Range: 0mA to +20mA"},
        {-2048, 2047, 20, "Maximum Range: -20mA to +20mA"},
        {0, 4095, 10, "Maximum Range: 0V to +10V"},
        {-2048, 2047, 10, "Maximum Range: -10V to +10V"},
    }};
    // Voltage adds 2 and bipolar adds 1: a bipolar voltage input takes row 3, -2048 to 2047 counts
    // over 10 units, and a unipolar current input takes row 0.
    const Row& row = rows[static_cast<std::size_t>((state_.analogType == 1 ? 2 : 0) + (state_.polarity == 1 ? 1 : 0))];
    state_.rangeText = QString::fromLatin1(row.text);
    // Frequency inputs keep their 0 to 60000 hertz range; only the range text changes for them.
    if (state_.inputKind != InputKind::Frequency) {
        state_.CalMax = row.max;
        state_.CalMin = row.min;
        state_.FullScale = row.fullScale;
    }
}

void IOWizard::selectAnalogType(int type)
{
    state_.analogType = type == 0 ? 0 : 1;
    UpdateTypeAndPolarity();
    textCalChanged(0);
    textCalChanged(1);
}

void IOWizard::selectPolarity(int polarity)
{
    state_.polarity = polarity == 1 ? 1 : 0;
    UpdateTypeAndPolarity();
    textCalChanged(0);
    textCalChanged(1);
    SetupInputBiasGainPage();
}

// Page 5 -----------------------------------------------------------------------------------

void IOWizard::SetupCalibrationPage()
{
    CalibrationView& v = state_.calibration;
    // Level boxes and the calibration caption are restored each time, because a frequency input
    // hides the boxes and changes the caption.
    v.levelBoxesShown = true;
    v.calUnit = QStringLiteral("Calibration");
    const bool online = isOnline();
    if (state_.inputKind == InputKind::Frequency) {
        v.levelBoxesShown = false;
        v.calUnit = QStringLiteral("Hertz");
        v.instruction = online ? QStringLiteral("Adjust external frequency signal to 0 Hz (or minimum level) and click 0% "
                                                "Auto. Then, adjust frequency signal to maximum and click 100% Auto.")
                               : QStringLiteral("Enter the minimum and maximum frequency levels.");
        // The analog instruction built below does not apply to frequency inputs.
        return;
    }
    const bool current = state_.analogType == 0;
    const bool bipolar = state_.polarity == 1;
    v.levelUnit = current ? QStringLiteral("mAmps") : QStringLiteral("Volts");
    const QString signal = current ? QStringLiteral("current") : QStringLiteral("voltage");
    const QString zero = current ? QStringLiteral("0.0 mA") : QStringLiteral("0.0 V");
    if (online) {
        // A bipolar signal's 0% point is its zero, so the "or minimum level" hint is only added
        // for unipolar signals.
        const QString minimum = bipolar ? QString() : QStringLiteral(" (or minimum ") + signal + QStringLiteral(" level)");
        v.instruction = QStringLiteral("Adjust external ") + signal + QStringLiteral(" signal to ") + zero + minimum +
                        QStringLiteral(" and click 0% Auto. Then, adjust ") + signal +
                        QStringLiteral(" signal to maximum and click 100% Auto.");
    } else if (bipolar) {
        v.instruction = QStringLiteral("Enter the 0% (zero ") + signal + QStringLiteral(") level and 100% (maximum) ") +
                        signal + QStringLiteral(" levels.");
    } else {
        v.instruction = QStringLiteral("Enter the 0% (minimum) and 100% (maximum) ") + signal + QStringLiteral(" levels.");
    }
}

void IOWizard::enterCalibrationPage()
{
    SetupCalibrationPage();
    // The Auto buttons read the drive's live value, so they are enabled only when online.
    state_.calibration.autoEnabled = isOnline();
    // The frequency input is monitored at tag 164 and analog input index i at 139 plus i; digital
    // inputs never reach this page.
    state_.MonitorParam = state_.inputKind == InputKind::Frequency ? 164 : 139 + state_.inputIndex;
    monitor_.reset();
    // The previous demand is given back before the new one raises the flag, so flags are not left
    // raised on tags no longer shown.
    monitor_.emplace(model_, state_.MonitorParam);
    state_.calibration.timerRunning = true;
}

void IOWizard::leaveCalibrationPage()
{
    monitor_.reset();
    state_.calibration.timerRunning = false;
}

// The value of the monitored tag as the drive last reported it, for the live status line.
QString IOWizard::statusText() const { return QString::number(model_.record(state_.MonitorParam).Value); }

void IOWizard::setCalText(int k, const QString& text)
{
    state_.calText[static_cast<std::size_t>(k)] = text;
    textCalChanged(k);
}

void IOWizard::setActualText(int k, const QString& text)
{
    state_.actualText[static_cast<std::size_t>(k)] = text;
    textActualChanged(k);
}

// Converts counts to a level: with CalMax 4095 and FullScale 10, a count of 2048 becomes 2048 /
// 4095 * 10 and is shown with two decimals, about 5.00.
void IOWizard::textCalChanged(int k)
{
    const auto counts = numberOf(state_.calText[static_cast<std::size_t>(k)]);
    // Non-numeric text leaves the level box as it is; the flag test stops the echo while the level
    // box is driving this one.
    if (!counts || !state_.AllowCalToActual)
        return;
    // The flag is lowered around the write so setActualText does not convert straight back and
    // rewrite the text just typed.
    state_.AllowActualToCal = false;
    setActualText(k, FormatComputedValue(*counts / state_.CalMax * state_.FullScale, 2));
    state_.AllowActualToCal = true;
}

void IOWizard::textActualChanged(int k)
{
    const auto level = numberOf(state_.actualText[static_cast<std::size_t>(k)]);
    if (!level || !state_.AllowActualToCal)
        return;
    state_.AllowCalToActual = false;
    // The reverse conversion with no decimals: a level of 5 with FullScale 10 and CalMax 4095
    // gives 2047.5 before formatting.
    setCalText(k, FormatComputedValue(*level / state_.FullScale * state_.CalMax, 0));
    state_.AllowCalToActual = true;
}

void IOWizard::actualLostFocus(int k)
{
    const QString& text = state_.actualText[static_cast<std::size_t>(k)];
    // Only numeric text is reformatted; anything else is left for the page check to report.
    if (IsNumericText(text))
        setActualText(k, FormatEntryText(text, kOneDecimal));
}

void IOWizard::recordAuto(int k)
{
    const std::int64_t value = model_.record(state_.MonitorParam).Value;
    // The 0% point keeps the sign of the reading, while the 100% point takes its magnitude, so a
    // reading of -1800 records 1800.
    setCalText(k, QString::number(k == 0 ? value : std::llabs(value)));
}

bool IOWizard::CheckCalibrations(const QString& text, const QString& fieldName)
{
    const auto value = numberOf(text);
    if (!value) {
        model_.ShowNumberRequiredMessage(fieldName);
        return false;
    }
    // Inclusive on both ends: with 0 to 4095, both 0 and 4095 pass and 4096 fails.
    if (*value >= state_.CalMin && *value <= state_.CalMax)
        return true;
    model_.ShowRangeMessage(fieldName, state_.CalMin, state_.CalMax, 0, false);
    return false;
}

// Page 6 -----------------------------------------------------------------------------------

void IOWizard::SetupInputBiasGainPage()
{
    // Everything on page 6 is rebuilt from the destination record, so this runs after every change
    // of destination, kind or polarity.
    const ParamRecord& dest = model_.record(state_.DestParam);
    BiasGainView& v = state_.inputView;
    auto& rows = v.rows;
    // Visibility and positions are reset each time because a bipolar analog input hides row 0 and
    // moves row 1 into its place.
    for (BiasGainRow& row : rows)
        row.shown = true;
    rows[0].top = kRow0Top;
    rows[0].instructionTop = kRow0InstructionTop;
    rows[1].top = kRow1Top;
    rows[1].instructionTop = kRow1InstructionTop;

    const QString question = QStringLiteral("What value do you wish ") + dest.Name;
    if (state_.inputKind == InputKind::Digital) {
        v.heading = QStringLiteral("Set Open and Closed Values.");
        rows[0].instruction = question + QStringLiteral(" to have when the input is open?");
        rows[1].instruction = question + QStringLiteral(" to have when the input is closed?");
        rows[0].caption = QStringLiteral("Open Value");
        rows[1].caption = QStringLiteral("Closed Value");
    } else {
        v.heading = QStringLiteral("Set Bias and Gain.");
        rows[0].instruction = question + QStringLiteral(" to have when the input is at 0%?");
        rows[1].instruction = question + QStringLiteral(" to have when the input is at 100%?");
        rows[0].caption = QStringLiteral("Bias");
        rows[1].caption = QStringLiteral("Gain");
    }
    v.rangeLine = QStringLiteral("Valid Range: ") + FormatParameterValue(dest.Min, dest.Attributes) +
                  QStringLiteral(" to ") + FormatParameterValue(dest.Max, dest.Attributes);
    const int displayType = displayTypeOf(dest.Attributes);
    const bool enumerated = IsEnumeratedDisplayType(displayType);
    for (BiasGainRow& row : rows) {
        row.units = GetUnitText(dest.Attributes);
        row.listShown = enumerated;
    }
    // An enumerated destination offers lists instead of numbers, and the old choices are cleared
    // because their items may no longer apply.
    if (enumerated) {
        v.listItems = enumItems(displayType);
        state_.inputBiasGainChoice = {};
    }
    // Runs last so it overrides the heading and row layout set above.
    if (bipolarAnalogInput()) {
        v.heading = QStringLiteral("Set Gain.");
        rows[0].shown = false;
        rows[1].top = kRow0Top;
        rows[1].instructionTop = kRow0InstructionTop;
    }
}

void IOWizard::setInputBiasGainText(int row, const QString& text)
{
    state_.inputBiasGainText[static_cast<std::size_t>(row)] = text;
}

void IOWizard::inputBiasGainLostFocus(int row)
{
    QString& text = state_.inputBiasGainText[static_cast<std::size_t>(row)];
    // Only numeric text is reformatted, to the destination's own decimal places.
    if (IsNumericText(text))
        text = FormatEntryText(text, model_.record(state_.DestParam).Attributes);
}

void IOWizard::chooseInputBiasGain(int row, int item)
{
    // Items outside the list are ignored and keep the earlier choice.
    if (item >= 0 && item < state_.inputView.listItems.size())
        state_.inputBiasGainChoice[static_cast<std::size_t>(row)] = item;
}

// Pages 7 to 9 -------------------------------------------------------------------------------

void IOWizard::selectOutputType(OutputKind kind)
{
    state_.outputKind = kind;
    auto& enabled = state_.outputEnabled;
    switch (kind) {
    case OutputKind::Analog:
        // Analog outputs have two channels, so an index of 2 left from the relay list is reset to
        // the first output.
        enabled = {true, true, false};
        if (state_.outputIndex == 2)
            selectOutput(0);
        break;
    case OutputKind::FreqDigital:
        selectOutput(0);
        enabled = {true, false, false};
        break;
    case OutputKind::Relay:
        enabled = {true, true, true};
        break;
    }
    // The frequency or digital mode choice applies only to that output kind.
    state_.freqDigModeEnabled = kind == OutputKind::FreqDigital;
    UpdateOutputBiasGainTags();
}

void IOWizard::selectOutput(int index)
{
    state_.outputIndex = index;
    UpdateOutputBiasGainTags();
}

void IOWizard::selectFreqDigMode(int mode)
{
    state_.freqDigMode = mode == 1 ? 1 : 0;
    UpdateOutputBiasGainTags();
}

void IOWizard::UpdateOutputBiasGainTags()
{
    const int i = state_.outputIndex;
    switch (state_.outputKind) {
    case OutputKind::Analog:
        // For example, analog output index 1 uses tags 86 and 84; relay index 1 uses 76 and 79.
        state_.BiasParam = 85 + i;
        state_.GainParam = 83 + i;
        break;
    case OutputKind::Relay:
        state_.BiasParam = 75 + i;
        state_.GainParam = 78 + i;
        break;
    case OutputKind::FreqDigital:
        // Mode 0 uses tags 96 and 95 for bias and gain, and mode 1 uses 92 and 93, which
        // ApplySettings writes as on and off values.
        state_.BiasParam = state_.freqDigMode == 0 ? 96 : 92;
        state_.GainParam = state_.freqDigMode == 0 ? 95 : 93;
        break;
    }
    // The source list follows the tags because it is chosen by the same kind and index.
    FillSourceList();
    SetupOutputBiasGainPage();
}

void IOWizard::FillSourceList()
{
    const int i = state_.outputIndex;
    switch (state_.outputKind) {
    case OutputKind::Analog: state_.SourceSelectParam = 81 + i; break;
    case OutputKind::FreqDigital: state_.SourceSelectParam = 89; break;
    case OutputKind::Relay: state_.SourceSelectParam = 69 + i; break;
    }
    state_.sources = model_.FillLinkCombo(state_.SourceSelectParam);
    // As with destinations, a line that names the present source is selected and rebuilds page 9.
    if (state_.sources.selected) {
        selectSource(*state_.sources.selected);
        return;
    }
    // No line names the present source: keep the output's present routing.
    const std::int32_t present = model_.record(state_.SourceSelectParam).Value;
    // A present value that names no known tag becomes 0.
    state_.SourceParam = model_.hasTag(present) ? present : 0;
    SetupOutputBiasGainPage();
}

void IOWizard::selectSource(int line)
{
    if (line < 0 || line >= static_cast<int>(state_.sources.tags.size()))
        return;
    state_.sources.selected = line;
    state_.SourceParam = state_.sources.tags[static_cast<std::size_t>(line)];
    SetupOutputBiasGainPage();
}

void IOWizard::SetupOutputBiasGainPage()
{
    const ParamRecord& source = model_.record(state_.SourceParam);
    BiasGainView& v = state_.outputView;
    auto& rows = v.rows;
    // Lists are hidden by default here and shown again only for an enumerated source in the on/off
    // branch.
    for (BiasGainRow& row : rows) {
        row.shown = true;
        row.listShown = false;
    }
    rows[0].top = kRow0Top;
    rows[0].instructionTop = kRow0InstructionTop;
    rows[1].top = kOutputRow1Top;
    rows[1].instructionTop = kOutputRow1InstructionTop;

    const QString name = source.Name;
    // Outputs that are not on/off get fixed ranges: plus or minus 10 Volts for analog outputs and
    // 0 to 2000 Hz for the frequency output.
    if (!onOffOutput()) {
        const bool analog = state_.outputKind == OutputKind::Analog;
        const QString level = analog ? QStringLiteral("voltage") : QStringLiteral("frequency");
        v.heading = QStringLiteral("Set Bias and Gain.");
        rows[0].instruction = QStringLiteral("Enter the desired output ") + level + QStringLiteral(" level when the ") +
                              name + QStringLiteral(" parameter is at zero.");
        rows[1].instruction = QStringLiteral("Enter the desired output ") + level + QStringLiteral(" level when the ") +
                              name + QStringLiteral(" parameter is at 100%.");
        rows[0].caption = QStringLiteral("Bias");
        rows[1].caption = QStringLiteral("Gain");
        for (BiasGainRow& row : rows)
            row.units = analog ? QStringLiteral("Volts") : QStringLiteral("Hz");
        v.rangeLine = analog ? QStringLiteral("Valid Range: -10 Volts to +10 Volts")
                             : QStringLiteral("Valid Range: 0 to 2000 Hz");
        return;
    }
    // Relay and on/off digital outputs take their limits, units and lists from the source
    // parameter instead.
    const QString output = state_.outputKind == OutputKind::Relay ? QStringLiteral("relay") : QStringLiteral("digital");
    v.heading = QStringLiteral("Set On and Off Values.");
    rows[0].instruction = QStringLiteral("Enter the value that the ") + name +
                          QStringLiteral(" parameter must reach to turn on the ") + output + QStringLiteral(" output.");
    rows[1].instruction = QStringLiteral("Enter the value that the ") + name +
                          QStringLiteral(" parameter must reach to turn off the ") + output + QStringLiteral(" output.");
    rows[0].caption = QStringLiteral("On Value");
    rows[1].caption = QStringLiteral("Off Value");
    for (BiasGainRow& row : rows)
        row.units = GetUnitText(source.Attributes);
    v.rangeLine = QStringLiteral("Valid Range: ") + FormatParameterValue(source.Min, source.Attributes) +
                  QStringLiteral(" to ") + FormatParameterValue(source.Max, source.Attributes);
    const int displayType = displayTypeOf(source.Attributes);
    // An enumerated source offers lists, and the old choices are cleared for the new items.
    if (IsEnumeratedDisplayType(displayType)) {
        for (BiasGainRow& row : rows)
            row.listShown = true;
        v.listItems = enumItems(displayType);
        state_.outputBiasGainChoice = {};
    }
}

void IOWizard::setOutputBiasGainText(int row, const QString& text)
{
    state_.outputBiasGainText[static_cast<std::size_t>(row)] = text;
}

void IOWizard::outputBiasGainLostFocus(int row)
{
    QString& text = state_.outputBiasGainText[static_cast<std::size_t>(row)];
    if (IsNumericText(text))
        text = FormatEntryText(text, state_.outputKind == OutputKind::Analog ? kTwoDecimals : 0);
}

void IOWizard::chooseOutputBiasGain(int row, int item)
{
    if (item >= 0 && item < state_.outputView.listItems.size())
        state_.outputBiasGainChoice[static_cast<std::size_t>(row)] = item;
}

// Checks -------------------------------------------------------------------------------------

bool IOWizard::ValidateOutputLevels(double low, double high, std::int32_t rawMin, std::int32_t rawMax,
                                    std::uint32_t attributes, IOBoxRef& focus)
{
    // Checks Bias, then Gain, and stops at the first failure.
    for (int row = 0; row < 2; ++row) {
        const QString field = row == 0 ? QStringLiteral("Bias") : QStringLiteral("Gain");
        const auto level = numberOf(state_.outputBiasGainText[static_cast<std::size_t>(row)]);
        // The focus is set before each test so that a failure already points at its row; a full
        // pass clears it again.
        focus = {IOBox::OutputBiasGainText, row};
        if (!level) {
            model_.ShowNumberRequiredMessage(field);
            return false;
        }
        if (*level < low || *level > high) {
            // The comparison uses the typed level, while the message is built from the raw bounds
            // and the attributes passed in.
            model_.ShowRangeMessage(field, rawMin, rawMax, attributes, false);
            return false;
        }
    }
    focus = {};
    return true;
}

IOStepCheck IOWizard::ValidateStep(int page)
{
    const auto failAt = [](IOBox box, int row) { return IOStepCheck{false, {box, row}}; };
    // Used only by checkLists and page 5.
    MessagePrompt* prompt = model_.seam().messages;
    // Page 6 and page 9 share the list checks and the identical-values question.
    const auto checkLists = [&](const BiasGainView& view, const std::array<std::optional<int>, 2>& choice,
                                IOBox listBox, const QString& pair) -> IOStepCheck {
        for (int row = 0; row < 2; ++row) {
            const BiasGainRow& r = view.rows[static_cast<std::size_t>(row)];
            // A shown list with nothing chosen fails and puts the focus in that row's list.
            if (r.shown && r.listShown && !choice[static_cast<std::size_t>(row)]) {
                prompt->message(kTutorelTitle,
                                QStringLiteral("Please select a valid item from the ") + r.caption + QStringLiteral(" list."),
                                MessageIcon::Exclamation, MessageButtons::Ok);
                return failAt(listBox, row);
            }
        }
        const bool bothLists = view.rows[0].shown && view.rows[0].listShown && view.rows[1].shown && view.rows[1].listShown;
        // Only when both rows are lists with the same item; answering No fails the page without
        // moving the focus.
        if (bothLists && choice[0] == choice[1]) {
            const MessageResult answer =
                prompt->message(kTutorelTitle,
                                QStringLiteral("Typically the ") + pair + kCrLf +
                                    QStringLiteral("should not have identical values.") + kCrLf + kCrLf +
                                    QStringLiteral("Do you want to proceed?"),
                                MessageIcon::Question, MessageButtons::YesNo);
            if (answer != MessageResult::Yes)
                return IOStepCheck{false, {}};
        }
        return {};
    };

    switch (page) {
    case 3:
        // Page 3 asks the model to confirm linking the chosen destination to the input's select
        // tag; a refusal stays on the page.
        if (!model_.ConfirmLinkDestination(state_.DestSelectParam, state_.DestParam))
            return IOStepCheck{false, {}};
        return {};
    case 5: {
        if (!CheckCalibrations(state_.calText[0], QStringLiteral("0% Calibration")))
            return failAt(IOBox::Cal, 0);
        if (!CheckCalibrations(state_.calText[1], QStringLiteral("100% Calibration")))
            return failAt(IOBox::Cal, 1);
        // Dereferencing is sound here because CheckCalibrations returned true for both texts.
        // Rounding half to even happens before the comparison, so 100.5 and 100.4 both become 100
        // and fail.
        const double low = roundHalfToEven(*numberOf(state_.calText[0]));
        const double high = roundHalfToEven(*numberOf(state_.calText[1]));
        if (!(high > low)) {
            prompt->message(kTutorelTitle, QStringLiteral("The 100% ADC value must be greater than the 0% ADC value."),
                            MessageIcon::Exclamation, MessageButtons::Ok);
            return IOStepCheck{false, {}};
        }
        return {};
    }
    case 6: {
        const BiasGainView& view = state_.inputView;
        for (int row = 0; row < 2; ++row) {
            const BiasGainRow& r = view.rows[static_cast<std::size_t>(row)];
            // Typed rows are checked against the destination's own limits; list rows are left for
            // checkLists.
            if (r.shown && !r.listShown &&
                !model_.ValidateParameterEntry(state_.inputBiasGainText[static_cast<std::size_t>(row)], r.caption,
                                               state_.DestParam))
                return failAt(IOBox::InputBiasGainText, row);
        }
        // The question names open and closed values on this page whatever the rows are called.
        return checkLists(view, state_.inputBiasGainChoice, IOBox::InputBiasGainList,
                          QStringLiteral("Open and Closed Values"));
    }
    case 9: {
        const BiasGainView& view = state_.outputView;
        // Boxes are checked unless both rows show lists.
        const bool boxesShown = !view.rows[0].listShown || !view.rows[1].listShown;
        if (boxesShown) {
            IOBoxRef focus;
            if (state_.outputKind == OutputKind::Analog) {
                // Levels are bounded to plus or minus 10 Volts, while the message shows -1000 to
                // 1000 raw with the volts attribute.
                if (!ValidateOutputLevels(-10, 10, -1000, 1000, kVoltsTwoDecimals, focus))
                    return IOStepCheck{false, focus};
            } else if (!onOffOutput()) {
                if (!ValidateOutputLevels(0, 2000, 0, 2000, kHertzWhole, focus))
                    return IOStepCheck{false, focus};
            } else {
                for (int row = 0; row < 2; ++row) {
                    const BiasGainRow& r = view.rows[static_cast<std::size_t>(row)];
                    if (r.shown && !r.listShown &&
                        !model_.ValidateParameterEntry(state_.outputBiasGainText[static_cast<std::size_t>(row)],
                                                       r.caption, state_.SourceParam))
                        return failAt(IOBox::OutputBiasGainText, row);
                }
            }
        }
        return checkLists(view, state_.outputBiasGainChoice, IOBox::OutputBiasGainList,
                          QStringLiteral("On and Off Values"));
    }
    default:
        return {};
    }
}

// Finish -------------------------------------------------------------------------------------

void IOWizard::WriteInputBiasGain(WritePlan& plan, int biasTag, int gainTag, int destTag) const
{
    // Typed text is converted with the destination's attributes, because bias and gain are stated
    // in its units.
    const std::uint32_t attributes = model_.record(destTag).Attributes;
    const std::array<int, 2> tags{biasTag, gainTag};
    for (std::size_t row = 0; row < 2; ++row) {
        const BiasGainRow& r = state_.inputView.rows[row];
        // A hidden row, such as the bias of a bipolar analog input, writes nothing and keeps the
        // drive's value.
        if (!r.shown)
            continue;
        QString text = state_.inputBiasGainText[row];
        // A list row writes the chosen item's position; with no choice the empty text converts to
        // nothing and the write is skipped.
        if (r.listShown)
            text = state_.inputBiasGainChoice[row] ? QString::number(*state_.inputBiasGainChoice[row]) : QString();
        // A conversion that gives no value leaves its write out: the tag keeps what it holds.
        if (const auto raw = EntryTextToRaw(text, attributes))
            plan.emplace_back(std::in_place_type<WriteValue>, tags[row], *raw, true, false);
    }
}

void IOWizard::WriteOutputOnOffValues(WritePlan& plan, int onTag, int offTag, int sourceTag) const
{
    const std::uint32_t attributes = model_.record(sourceTag).Attributes;
    // Both rows show lists or neither does, so row 0 decides for the pair.
    const bool lists = state_.outputView.rows[0].listShown;
    const std::array<int, 2> tags{onTag, offTag};
    for (std::size_t row = 0; row < 2; ++row) {
        QString text = state_.outputBiasGainText[row];
        if (lists)
            text = state_.outputBiasGainChoice[row] ? QString::number(*state_.outputBiasGainChoice[row]) : QString();
        if (const auto raw = EntryTextToRaw(text, attributes))
            plan.emplace_back(std::in_place_type<WriteValue>, tags[row], *raw, true, false);
    }
}

// The bias and gain of an analog output (levelScale 10 V, factor 1000) or of the frequency
// output (2000 Hz, factor 5).
void IOWizard::writeOutputBiasGain(WritePlan& plan, double levelScale, int gainFactor, const QString& unitWord) const
{
    // Both levels are typed in output units, in Volts or in Hz.
    const auto low = numberOf(state_.outputBiasGainText[0]);
    const auto high = numberOf(state_.outputBiasGainText[1]);
    // If no bias is written, the gain below is based on the bias tag's present value.
    std::int32_t bias = model_.record(state_.BiasParam).Value;
    if (low) {
        // The level becomes a percentage of the scale: 2.5 V over 10 V gives 25, or 100 Hz over
        // 2000 Hz gives 5, before conversion with the bias tag's attributes.
        const auto raw = EntryTextToRaw(FifteenDigitText(*low / levelScale * 100), model_.record(state_.BiasParam).Attributes);
        if (raw) {
            bias = *raw;
            plan.emplace_back(std::in_place_type<WriteValue>, state_.BiasParam, bias, true, false);
        }
    }
    // A missing gain level leaves the gain tag unchanged.
    if (!high)
        return;
    const ParamRecord& source = model_.record(state_.SourceParam);
    const ParamRecord& gainRecord = model_.record(state_.GainParam);
    const double m = source.Max;
    // For example, 8 V at factor 1000 with a bias of 250 gives 7750; a source whose Max is 5000
    // scales that to 7750 / 5000 * 10000 = 15500.
    double g = *high * gainFactor - bias;
    // A source whose Max is 0 would divide by zero: it takes the unscaled formula.
    if (m < 10000 && m != 0)
        g = g / m * 10000;
    g = roundHalfToEven(g);
    const bool aboveMax = g > gainRecord.Max;
    const bool belowMin = g < gainRecord.Min;
    // A gain past the gain tag's Max is written as 20000, and one below its Min as that Min; the
    // message is planned ahead of the gain write.
    if (aboveMax || belowMin) {
        g = aboveMax ? 20000 : gainRecord.Min;
        plan.emplace_back(std::in_place_type<ShowMessage>, QStringLiteral("Due to the limited range of (") + QString::number(state_.SourceParam) +
                                       QStringLiteral(") ") + source.Name + QLatin1Char(',') + kCrLf +
                                       QStringLiteral("the output cannot achieve the desired level of ") +
                                       state_.outputBiasGainText[1] + unitWord,
                                   kTutorelTitle, MessageIcon::Information);
    }
    plan.emplace_back(std::in_place_type<WriteValue>, state_.GainParam, roundToInt32(g), true, false);
}

WritePlan IOWizard::ApplySettings() const
{
    WritePlan plan;
    const bool online = isOnline();
    // Every write is flagged true in the third argument, and the link argument is given only for
    // select-tag writes as !online.
    const auto write = [&plan](int tag, std::int32_t value, bool links = false) {
        plan.emplace_back(std::in_place_type<WriteValue>, tag, value, true, links);
    };
    // Calibrations are written as whole counts, and text that is not a number skips its write.
    const auto whole = [](const QString& text) -> std::optional<std::int32_t> {
        const auto value = NumericTextValue(text);
        if (!value)
            return std::nullopt;
        return roundToInt32(static_cast<double>(*value));
    };
    const auto writeCalibration = [&](int tag, const QString& text) {
        if (const auto value = whole(text))
            write(tag, *value);
    };

    if (state_.direction == IODirection::Inputs) {
        const int i = state_.inputIndex;
        switch (state_.inputKind) {
        case InputKind::Analog:
            // The select tag is written first, then polarity, type, the two calibration points,
            // bias and gain, and finally tag 344 plus the index.
            write(23 + i, state_.DestParam, !online);
            write(28 + i, state_.polarity == 1 ? 1 : 0);
            // The fifth analog input is voltage-only, so no type is written for it.
            if (i != 4)
                write(33 + i, state_.analogType == 1 ? 1 : 0);
            writeCalibration(38 + i, state_.calText[0]);
            writeCalibration(43 + i, state_.calText[1]);
            WriteInputBiasGain(plan, 48 + i, 53 + i, state_.DestParam);
            write(344 + i, 0);
            break;
        case InputKind::Digital:
            write(1 + i, state_.DestParam, !online);
            WriteInputBiasGain(plan, 8 + i, 15 + i, state_.DestParam);
            break;
        // Frequency inputs use the single tag set 63 to 67, with 349 written last.
        case InputKind::Frequency:
            write(63, state_.DestParam, !online);
            writeCalibration(64, state_.calText[0]);
            writeCalibration(65, state_.calText[1]);
            WriteInputBiasGain(plan, 66, 67, state_.DestParam);
            write(349, 0);
            break;
        }
    } else {
        const int i = state_.outputIndex;
        switch (state_.outputKind) {
        case OutputKind::Analog:
            write(state_.SourceSelectParam, state_.SourceParam, !online);
            writeOutputBiasGain(plan, 10, 1000, QStringLiteral(" Volts."));
            write(87 + i, 1);
            break;
        case OutputKind::FreqDigital:
            // Mode 0 is planned as a frequency output with bias and gain; mode 1 sets tag 90 first
            // and plans on and off values in tags 92 and 93.
            if (state_.freqDigMode == 0) {
                write(89, state_.SourceParam, !online);
                write(90, 0);
                writeOutputBiasGain(plan, 2000, 5, QStringLiteral(" Hertz."));
            } else {
                write(90, 1, true);
                write(89, state_.SourceParam, !online);
                WriteOutputOnOffValues(plan, 92, 93, state_.SourceParam);
                write(91, 1);
            }
            break;
        case OutputKind::Relay:
            write(state_.SourceSelectParam, state_.SourceParam, !online);
            // For relays, the bias and gain tags chosen in UpdateOutputBiasGainTags take the on
            // and off values.
            WriteOutputOnOffValues(plan, state_.BiasParam, state_.GainParam, state_.SourceParam);
            write(72 + i, 1);
            break;
        }
    }
    // The save is planned only online, with the box checked and enabled, after all the other
    // writes, and is followed by clearing the drive's changed state.
    if (online && state_.saveDriveParameters && frame_.saveBoxEnabled()) {
        plan.emplace_back(std::in_place_type<WriteValue>, kTagSaveParameters, 1, false, false);
        plan.emplace_back(std::in_place_type<ClearDriveChanged>);
    }
    return plan;
}

}  // namespace vantrel::wizards
