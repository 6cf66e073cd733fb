/*
 * Holds the state behind the basic setup wizard's pages and turns it into writes for the drive.
 * The handlers store typed texts and choices in state_ and recompute what depends on them: enabled
 * rows, captions, the amps beside each percent limit, the tach jumper settings. next checks the
 * current page through ValidateStep and moves only when it passes, with nextPage skipping page 1
 * when online and pages 4 and 5 in torque mode; backPage mirrors those skips. finish turns the
 * state into a WritePlan, converting each text through its tag's attributes.
 */
#include "wizards/BasicWizard.h"

#include "help/HelpTopics.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace vantrel::wizards {
namespace {

constexpr std::uint32_t kAmpsTwoDecimals = 450;  // percent-of-rating messages: 0.00 to 8.00 Amps
constexpr std::uint32_t kRpmWhole = 480;         // max speed messages: whole RPM
// Field currents are typed in amps and checked and written as percent of this rating: 4 A, for
// example, is 50 percent.
constexpr int kFieldRatingAmps = 8;

// A typed number read as a double, whatever the desktop's locale; none when not numeric.
std::optional<double> numberOf(const QString& text)
{
    if (!IsNumericText(text))
        return std::nullopt;
    // IsNumericText decides what counts as a number; from_chars then parses in the C locale
    // whatever the desktop's decimal separator.
    std::string digits = text.trimmed().toStdString();
    // from_chars rejects a leading plus sign, so it is dropped first; text left after the number
    // gives none.
    if (!digits.empty() && digits.front() == '+')
        digits.erase(digits.begin());
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

QString wholeText(long long value) { return QString::number(value); }

// One help topic per page, in page order.
std::array<QString, kPageCount> basicTopics()
{
    using namespace topic;
    return {QString::fromLatin1(BasicIntroduction),     QString::fromLatin1(BasicVerifyDriveModel),
            QString::fromLatin1(BasicOperatingMode),    QString::fromLatin1(BasicMotorData),
            QString::fromLatin1(BasicVelocityFeedback), QString::fromLatin1(BasicMaxSpeeds),
            QString::fromLatin1(BasicInternalReferences), QString::fromLatin1(BasicAccelDecel),
            QString::fromLatin1(BasicStartStopOptions), QString::fromLatin1(BasicCurrentLimits),
            QString::fromLatin1(BasicFinished)};
}

}  // namespace

BasicWizard::BasicWizard(ParameterModel& model) : model_(model), frame_(basicTopics()) {}

// With no online seam at all, the wizard counts as offline.
bool BasicWizard::isOnline() const { return model_.seam().online && model_.seam().online->isOnline(); }

void BasicWizard::load()
{
    // The state is reset, then the handlers run with the defaults so that every flag, caption and
    // derived text follows from them as if the user had picked them: standard velocity, armature
    // feedback, shunt field, max speeds from the base speed, separate start and stop inputs, the
    // first stop mode.
    state_ = BasicWizardState{};
    selectOperatingMode(OperatingMode::StandardVelocity);
    selectFeedback(Feedback::Armature);
    selectFieldType(0);
    selectMaxSpeedOption(0);
    selectStartStopLogic(1);
    selectStopMode(0);
    currentLimitChanged(0);
    currentLimitChanged(1);
    SetDriveData();
    state_.saveDriveParameters = false;
    selectTachType(0);
    selectEncoderLines(2);
    // The frame is loaded last, once the state is complete, and told whether the drive is online.
    frame_.load(isOnline());
}

// Navigation -------------------------------------------------------------------------------

int BasicWizard::nextPage(int page)
{
    switch (page) {
    // Online, page 1, which only checks that a drive model is defined, is skipped.
    case 0: return isOnline() ? 2 : 1;
    case 3:
        // Leaving page 3 adapts the later pages to the drive type before they show; torque mode
        // then skips page 4 (feedback) and page 5 (max speeds).
        SetupForDriveType();
        return state_.operatingMode == OperatingMode::Torque ? 6 : 4;
    default: return page + 1;
    }
}

int BasicWizard::backPage(int page) const
{
    switch (page) {
    case 2: return isOnline() ? 0 : 1;
    case 6: return state_.operatingMode == OperatingMode::Torque ? 3 : 5;
    default: return page - 1;
    }
}

void BasicWizard::back()
{
    if (frame_.buttons().back)
        frame_.ShowStep(backPage(frame_.CurrentStep()));
}

StepCheck BasicWizard::next()
{
    if (!frame_.buttons().next)
        return {};
    // The check runs on the current page before the move; a failed check leaves the page where it
    // is and names the box to focus.
    const StepCheck check = ValidateStep(frame_.CurrentStep());
    if (check.passed)
        frame_.ShowStep(nextPage(frame_.CurrentStep()));
    return check;
}

std::optional<WritePlan> BasicWizard::finish()
{
    if (!frame_.buttons().finish || !WizardFrame::finishAllowed(model_))
        return std::nullopt;
    return ApplySettings();
}

// Handlers ---------------------------------------------------------------------------------

void BasicWizard::selectOperatingMode(OperatingMode mode)
{
    state_.operatingMode = mode;
    // Runs with the new mode so that the top speed field current row follows it.
    UpdateFieldControls();
    const bool constantHp = mode == OperatingMode::ConstantHp;
    // Constant HP disables armature feedback, so that choice is cleared and page 4 then asks for
    // another.
    if (constantHp && state_.feedback == Feedback::Armature)
        state_.feedback.reset();
    state_.armatureOptionEnabled = !constantHp;
    EnableJogControls(mode != OperatingMode::Torque);
    state_.motorDataRow2Caption = constantHp ? QStringLiteral("Top Speed") : QStringLiteral("Base Speed");
    state_.permanentMagnetEnabled = !constantHp;
    // Constant HP forces a shunt field, which recomputes the field rows once more.
    if (constantHp)
        selectFieldType(0);
    state_.page6Heading = mode == OperatingMode::Torque ? QStringLiteral("Set internal torque references, if required.")
                                                        : QStringLiteral("Set internal velocity references, if required.");
}

void BasicWizard::selectFieldType(int type)
{
    // Any value but 1 counts as 0, the shunt field.
    state_.fieldType = type == 1 ? 1 : 0;
    UpdateFieldControls();
}

void BasicWizard::UpdateFieldControls()
{
    // Row 3 holds the base speed field current and row 4 the top speed one, as
    // ValidateFieldCurrents names them; a field type other than shunt disables both, and row 4
    // also needs constant HP.
    const bool shunt = state_.fieldType == 0;
    state_.motorDataRowEnabled[3] = shunt;
    state_.motorDataRowEnabled[4] = shunt && state_.operatingMode == OperatingMode::ConstantHp;
}

void BasicWizard::selectFeedback(Feedback feedback)
{
    state_.feedback = feedback;
    state_.encoderControlsEnabled = feedback == Feedback::Encoder;
    state_.tachControlsEnabled = feedback == Feedback::Tachometer;
}

void BasicWizard::selectMaxSpeedOption(int option)
{
    // Option 0 ties the max speeds to the base speed and locks them; option 1 unlocks entry
    // without changing what they hold.
    state_.maxSpeedOption = option == 1 ? 1 : 0;
    if (state_.maxSpeedOption == 0) {
        CopyBaseSpeedToMaxSpeeds();
        EnableMaxSpeedEntry(false);
    } else {
        EnableMaxSpeedEntry(true);
    }
}

void BasicWizard::selectStartStopLogic(int logic)
{
    // Logic 0 puts start and stop on one input and leaves the second input's function empty; any
    // other value uses two inputs.
    state_.startStopLogic = logic == 0 ? 0 : 1;
    if (state_.startStopLogic == 0)
        state_.digitalInputFunctions = {QStringLiteral("Start/Stop"), QString()};
    else
        state_.digitalInputFunctions = {QStringLiteral("Start"), QStringLiteral("Stop")};
}

// Indices out of range are clamped, not rejected.
void BasicWizard::selectStopMode(int mode) { state_.stopMode = std::clamp(mode, 0, 2); }
void BasicWizard::selectTachType(int index) { state_.tachType = std::clamp(index, 0, 1); }
void BasicWizard::selectEncoderLines(int index) { state_.encoderLines = std::clamp(index, 0, 3); }

void BasicWizard::setMotorData(int row, const QString& text)
{
    // Rows are armature current, armature voltage, base or top speed, base speed field current and
    // top speed field current, as ValidateStep names them; other rows are ignored.
    if (row < 0 || row > 4)
        return;
    state_.motorData[static_cast<std::size_t>(row)] = text;
    // The armature current scales both current limits, so their amps texts are recomputed; the
    // speed row feeds the max speeds, the max speed caption and the tach voltage.
    if (row == 0) {
        currentLimitChanged(0);
        currentLimitChanged(1);
    } else if (row == 2) {
        // The max speeds are rewritten from the new speed whatever the max speed option.
        CopyBaseSpeedToMaxSpeeds();
        state_.maxSpeedOptionCaption = QStringLiteral("Max Rated Motor Speed of ") + text + QStringLiteral(" RPM");
        UpdateTachJumpers();
    }
}

void BasicWizard::setTachRating(const QString& text)
{
    state_.tachRating = text;
    UpdateTachJumpers();
}

void BasicWizard::setMaxSpeed(int row, const QString& text)
{
    // Row 0 is forward and row 1 reverse; any other row is ignored.
    if (row == 0 || row == 1)
        state_.maxSpeed[static_cast<std::size_t>(row)] = text;
}

void BasicWizard::setRef(int row, const QString& text)
{
    // Rows 1 to 3 only, so slot 0 of ref is never set.
    if (row >= 1 && row <= 3)
        state_.ref[static_cast<std::size_t>(row)] = text;
}

void BasicWizard::setJogRef(const QString& text) { state_.jogRef = text; }

void BasicWizard::setRunAccelDecel(int row, const QString& text)
{
    if (row >= 0 && row <= 3)
        state_.runAccelDecel[static_cast<std::size_t>(row)] = text;
}

void BasicWizard::setJogAccelDecel(int row, const QString& text)
{
    if (row >= 0 && row <= 3)
        state_.jogAccelDecel[static_cast<std::size_t>(row)] = text;
}

void BasicWizard::setCurrentLimit(int row, const QString& text)
{
    if (row != 0 && row != 1)
        return;
    state_.currentLimit[static_cast<std::size_t>(row)] = text;
    // The amps shown beside the limit follow the stored text.
    currentLimitChanged(row);
}

void BasicWizard::setSaveDriveParameters(bool checked) { state_.saveDriveParameters = checked; }

void BasicWizard::currentLimitChanged(int row)
{
    // A text that is not a number leaves the amps text shown before.
    const auto percent = numberOf(state_.currentLimit[static_cast<std::size_t>(row)]);
    if (!percent)
        return;
    // With a limit of 150 and an armature current of 20, for example, this shows "= 30 Amps".
    state_.currentAmps[static_cast<std::size_t>(row)] =
        QStringLiteral("= ") + CurrentLimitAmps(roundToInt32(*percent)) + QStringLiteral(" Amps");
}

namespace {

// The text rewritten with the tag's decimal places when it is a number.
void reformat(QString& text, const ParameterModel& model, int tag)
{
    // Text that is not numeric stays as typed, so the page's check reports it later.
    if (IsNumericText(text))
        text = FormatEntryText(text, model.record(tag).Attributes);
}

}  // namespace

void BasicWizard::refLostFocus(int row)
{
    if (row >= 1 && row <= 3)
        reformat(state_.ref[static_cast<std::size_t>(row)], model_, 217 + row);
}

void BasicWizard::jogRefLostFocus() { reformat(state_.jogRef, model_, 221); }

void BasicWizard::runAccelDecelLostFocus(int row)
{
    if (row >= 0 && row <= 3)
        reformat(state_.runAccelDecel[static_cast<std::size_t>(row)], model_, 226 + row);
}

void BasicWizard::jogAccelDecelLostFocus(int row)
{
    if (row >= 0 && row <= 3)
        reformat(state_.jogAccelDecel[static_cast<std::size_t>(row)], model_, 307 + row);
}

void BasicWizard::currentLimitLostFocus(int row)
{
    if (row != 0 && row != 1)
        return;
    QString text = state_.currentLimit[static_cast<std::size_t>(row)];
    // Passing through setCurrentLimit makes the amps text follow the reformatted value.
    reformat(text, model_, 99 + row);
    setCurrentLimit(row, text);
}

void BasicWizard::SetDriveData()
{
    const std::int32_t code = model_.record(TagDriveModel).Value;
    const auto& ratings = model_.state().ModelCurrentRating;
    // The low four bits of the model code index the rating table, so code 0x23 uses entry 3; an
    // index past the table's end shows 0 amps.
    const std::size_t index = static_cast<std::size_t>(code & 15);
    const int amps = index < ratings.size() ? ratings[index] : 0;
    state_.driveData = {QStringLiteral("Model: ") + ModelName(code),
                        QStringLiteral("Type: ") + DriveTypeName(model_.IsRegenerativeModel() ? 0 : 1),
                        QStringLiteral("Armature Amps: ") + wholeText(amps)};
}

// Rules ------------------------------------------------------------------------------------

void BasicWizard::CopyBaseSpeedToMaxSpeeds()
{
    const QString& speed = state_.motorData[2];
    // Reverse is the same text with a minus sign in front: "1750" gives "1750" and "-1750".
    state_.maxSpeed = {speed, QStringLiteral("-") + speed};
}

void BasicWizard::EnableMaxSpeedEntry(bool enabled)
{
    state_.maxSpeedForwardEnabled = enabled;
    // Reverse max speed entry is offered only on a regenerative drive.
    state_.maxSpeedReverseEnabled = enabled && model_.IsRegenerativeModel();
}

void BasicWizard::EnableJogControls(bool enabled)
{
    state_.jogControlsEnabled = enabled;
    // All four jog rows follow the flag here; SetupForDriveType may later turn rows 2 and 3 off
    // again.
    state_.jogRowEnabled = {enabled, enabled, enabled, enabled};
}

void BasicWizard::HighlightAccelLine(int index) { state_.highlightedAccelLine = index; }

void BasicWizard::SetupForDriveType()
{
    const bool regenerative = model_.IsRegenerativeModel();
    state_.negativeCurrentLimitEnabled = regenerative;
    for (int line : {2, 3, 6})
        state_.accelLineVisible[static_cast<std::size_t>(line)] = regenerative;
    // Stop mode 1 is kept only on a regenerative drive; otherwise it becomes 0.
    if (!regenerative && state_.stopMode == 1)
        selectStopMode(0);
    state_.quickStopEnabled = regenerative;
    for (std::size_t row : {2u, 3u}) {
        state_.runRowEnabled[row] = regenerative;
        state_.jogRowEnabled[row] = regenerative;
    }
}

double BasicWizard::MaxTachVoltage() const
{
    // Each factor goes through roundToInt16 first, and a text that is not numeric counts as 0,
    // giving 0 V. A rating of 50 at 1750 RPM gives 50 × 1750 / 1000 = 87.5 V.
    const auto whole = [](const QString& text) {
        const auto value = numberOf(text);
        return value ? static_cast<double>(roundToInt16(*value)) : 0.0;
    };
    return whole(state_.tachRating) * whole(state_.motorData[2]) / 1000;
}

void BasicWizard::UpdateTachJumpers()
{
    // Splits the voltage, rounded half to even, over the jumpers: above 200, J5 and J6 are both
    // 100; below 10, J5 is 10; otherwise J6 takes 100 from 110 up, J5 the tens, or the hundred
    // when 100 or more remain, and J7 the units. So 87.5 rounds to 88 for J5 80 and J7 8, 157
    // gives J6 100, J5 50 and J7 7, and 105 gives J5 100 and J7 5.
    const long long v = static_cast<long long>(roundHalfToEven(MaxTachVoltage()));
    long long j5 = 0;
    long long j6 = 0;
    long long j7 = 0;
    if (v > 200) {
        j5 = 100;
        j6 = 100;
    } else if (v < 10) {
        j5 = 10;
    } else {
        long long rest = v;
        if (v >= 110) {
            j6 = 100;
            rest = v - 100;
        }
        j5 = rest < 100 ? rest / 10 * 10 : rest / 100 * 100;
        j7 = rest - j5;
    }
    state_.tachJumpers = {QStringLiteral("J5 = ") + wholeText(j5), QStringLiteral("J6 = ") + wholeText(j6),
                          QStringLiteral("J7 = ") + wholeText(j7)};
}

QString BasicWizard::CurrentLimitAmps(std::int32_t percent) const
{
    // The percent is applied to the armature current in row 0 after roundToInt32; a current that
    // is not numeric shows 0.
    const auto current = numberOf(state_.motorData[0]);
    if (!current)
        return QStringLiteral("0");
    return FifteenDigitText(static_cast<double>(roundToInt32(*current)) * percent / 100);
}

// Checks -----------------------------------------------------------------------------------

namespace {

enum class PercentCheck { NotNumeric, OutOfRange, Passed };

// The amps as percent of the rating, in the tag's raw units, within the tag's limits.
PercentCheck percentOfRated(const ParameterModel& model, const QString& text, int tag, int rating)
{
    // 4.00 A on the 8 A rating is 50 percent, which EntryTextToRaw converts with the tag's
    // attributes before the comparison with its Min and Max; text that converts to nothing counts
    // as out of range.
    const auto amps = numberOf(text);
    if (!amps)
        return PercentCheck::NotNumeric;
    const ParamRecord& record = model.record(tag);
    const auto raw = EntryTextToRaw(FifteenDigitText(*amps / rating * 100), record.Attributes);
    return raw && *raw >= record.Min && *raw <= record.Max ? PercentCheck::Passed : PercentCheck::OutOfRange;
}

}  // namespace

bool BasicWizard::ValidatePercentOfRated(const QString& text, const QString& fieldName, int tag, int rating,
                                         std::uint32_t attributes)
{
    switch (percentOfRated(model_, text, tag, rating)) {
    case PercentCheck::Passed: return true;
    case PercentCheck::NotNumeric: model_.ShowNumberRequiredMessage(fieldName); return false;
    // The range is shown as 0 to rating × 100 in the given attributes' units: 800 for the 8 A
    // rating, the 8.00 Amps of kAmpsTwoDecimals.
    case PercentCheck::OutOfRange: model_.ShowRangeMessage(fieldName, 0, rating * 100, attributes, false); return false;
    }
    return false;
}

bool BasicWizard::ValidateFieldCurrents(BoxRef& focus)
{
    // Only rows the field type enables are checked; a failure fills focus with the box to return
    // to.
    const bool base = state_.motorDataRowEnabled[3];
    const bool top = state_.motorDataRowEnabled[4];
    if (base && !ValidatePercentOfRated(state_.motorData[3], QStringLiteral("Base Speed Field Current"), 339,
                                        kFieldRatingAmps, kAmpsTwoDecimals)) {
        focus = {BasicBox::MotorData, 3};
        return false;
    }
    if (top && !ValidatePercentOfRated(state_.motorData[4], QStringLiteral("Top Speed Field Current"), 424,
                                       kFieldRatingAmps, kAmpsTwoDecimals)) {
        focus = {BasicBox::MotorData, 4};
        return false;
    }
    // Top must lie strictly below base, so equal currents fail; both have already passed as
    // numbers above.
    if (base && top && !(numberOf(state_.motorData[4]).value_or(0) < numberOf(state_.motorData[3]).value_or(0))) {
        // With no message seam the failure is silent but still returned.
        if (MessagePrompt* prompt = model_.seam().messages)
            prompt->message(kTutorelTitle,
                            QStringLiteral("The Top Speed Field Current must be less than the Base Speed Field Current."),
                            MessageIcon::Exclamation, MessageButtons::Ok);
        focus = {BasicBox::MotorData, 4};
        return false;
    }
    return true;
}

void BasicWizard::ShowTachVoltageWarning()
{
    const QString text =
        QStringLiteral("The motor speed and tach rating values entered yield a maximum\r\n"
                       "tachometer voltage feedback of ") +
        FifteenDigitText(MaxTachVoltage()) +
        QStringLiteral("V. This voltage\r\n"
                       "exceeds the maximum rated tachometer input value of 200V. A lower rated\r\n"
                       "tachometer must be used, or external scaling of the tachometer signal is\r\n"
                       "required (simulating a lower rated tachometer). Change the Tachometer Rating\r\n"
                       "to reflect the new lower rating.");
    if (MessagePrompt* prompt = model_.seam().messages)
        prompt->message(kTutorelTitle, text, MessageIcon::Information, MessageButtons::Ok);
}

StepCheck BasicWizard::ValidateStep(int page)
{
    // fail names the box and row to focus; a default StepCheck is a pass.
    const auto fail = [](BasicBox box, int row = 0) { return StepCheck{false, {box, row}}; };
    const auto entry = [this](const QString& text, const QString& name, int tag) {
        return model_.ValidateParameterEntry(text, name, tag);
    };
    const auto nameOf = [this](int tag) { return model_.record(tag).Name; };
    const auto& s = state_;

    switch (page) {
    case 1:
        // Page 1 passes only once a drive model is defined.
        if (model_.IsModelDefined())
            return {};
        if (MessagePrompt* prompt = model_.seam().messages)
            prompt->message(kAppTitle, QStringLiteral("Please select a valid drive model by pressing the Change... button."),
                            MessageIcon::None, MessageButtons::Ok);
        return {false, {}};
    case 3: {
        // The rows are checked in order except the field currents, which come before the speed
        // row; the first failing box gets the focus.
        if (!entry(s.motorData[0], QStringLiteral("Armature Current"), 123))
            return fail(BasicBox::MotorData, 0);
        if (!entry(s.motorData[1], QStringLiteral("Armature Voltage"), 128))
            return fail(BasicBox::MotorData, 1);
        BoxRef focus;
        if (!ValidateFieldCurrents(focus))
            return {false, focus};
        if (!entry(s.motorData[2], s.motorDataRow2Caption, 199))
            return fail(BasicBox::MotorData, 2);
        return {};
    }
    case 4:
        // No feedback chosen, as after constant HP clears armature, stops the page.
        if (!s.feedback) {
            if (MessagePrompt* prompt = model_.seam().messages)
                prompt->message(kTutorelTitle, QStringLiteral("Please select the desired feedback option"),
                                MessageIcon::Exclamation, MessageButtons::Ok);
            return {false, {}};
        }
        // Only tachometer feedback has more to check.
        if (*s.feedback != Feedback::Tachometer)
            return {};
        if (!IsNumericText(s.tachRating)) {
            model_.ShowNumberRequiredMessage(QStringLiteral("Tach Rating"));
            return fail(BasicBox::TachRating);
        }
        // A rating of 60 at 3500 RPM gives 210 V, over 200, so the page stays.
        if (MaxTachVoltage() > 200) {
            ShowTachVoltageWarning();
            return fail(BasicBox::TachRating);
        }
        return {};
    case 5: {
        // A text that is not a number is not checked here.
        const std::int32_t speed = roundToInt32(numberOf(s.motorData[2]).value_or(0));
        if (const auto forward = numberOf(s.maxSpeed[0])) {
            const std::int32_t value = roundToInt32(*forward);
            // Forward must lie from 0 to the base speed: with 1750, 1800 is refused.
            if (value < 0 || value > speed) {
                model_.ShowRangeMessage(QStringLiteral("Forward Max Speed"), 0, speed, kRpmWhole, true);
                return fail(BasicBox::MaxSpeed, 0);
            }
        }
        if (const auto reverse = numberOf(s.maxSpeed[1])) {
            const std::int32_t value = roundToInt32(*reverse);
            // Reverse must lie from minus the speed up to 0, the lower bound rounded from the
            // negated speed.
            const std::int32_t lowest = roundToInt32(-numberOf(s.motorData[2]).value_or(0));
            if (value < lowest || value > 0) {
                model_.ShowRangeMessage(QStringLiteral("Reverse Max Speed"), lowest, 0, kRpmWhole, true);
                return fail(BasicBox::MaxSpeed, 1);
            }
        }
        return {};
    }
    case 6:
        for (int row = 1; row <= 3; ++row) {
            // References 1 to 3 are checked against tags 218 to 220 and the jog reference against
            // 221.
            if (!entry(s.ref[static_cast<std::size_t>(row)], QStringLiteral("Reference %1").arg(row), 217 + row))
                return fail(BasicBox::Ref, row);
        }
        if (!entry(s.jogRef, QStringLiteral("Jog Reference"), 221))
            return fail(BasicBox::JogRef);
        return {};
    case 7:
        // Run rows use tags 226 to 229 and jog rows 307 to 310, each named after its tag's record.
        for (int row = 0; row < 4; ++row) {
            if (!entry(s.runAccelDecel[static_cast<std::size_t>(row)], nameOf(226 + row), 226 + row))
                return fail(BasicBox::RunAccelDecel, row);
        }
        for (int row = 0; row < 4; ++row) {
            if (!entry(s.jogAccelDecel[static_cast<std::size_t>(row)], nameOf(307 + row), 307 + row))
                return fail(BasicBox::JogAccelDecel, row);
        }
        return {};
    case 9:
        for (int row = 0; row < 2; ++row) {
            // The two current limits use tags 99 and 100.
            if (!entry(s.currentLimit[static_cast<std::size_t>(row)], nameOf(99 + row), 99 + row))
                return fail(BasicBox::CurrentLimit, row);
        }
        return {};
    // Pages without entries pass.
    default: return {};
    }
}

// Finish -----------------------------------------------------------------------------------

WritePlan BasicWizard::ApplySettings() const
{
    WritePlan plan;
    // Every value goes in as a WriteValue with the same two flags; the save command below uses
    // others.
    const auto write = [&plan](int tag, std::int32_t value) { plan.emplace_back(std::in_place_type<WriteValue>, tag, value, true, false); };
    const auto attributesOf = [this](int tag) { return model_.record(tag).Attributes; };
    // A conversion that gives no value leaves its write out: the tag keeps what it holds.
    const auto writeEntry = [&](int tag, const QString& text) {
        if (const auto raw = EntryTextToRaw(text, attributesOf(tag)))
            write(tag, *raw);
    };
    const auto writePercent = [&](int tag, std::optional<double> percent) {
        if (!percent)
            return;
        if (const auto raw = EntryTextToRaw(FifteenDigitText(*percent), attributesOf(tag)))
            write(tag, *raw);
    };
    const auto percentOf8A = [](const QString& text) -> std::optional<double> {
        const auto amps = numberOf(text);
        // 4 A, for example, becomes 50 percent.
        return amps ? std::optional<double>(*amps / kFieldRatingAmps * 100) : std::nullopt;
    };
    const auto percentOfSpeed = [this](const QString& text) -> std::optional<double> {
        const auto value = numberOf(text);
        const auto speed = numberOf(state_.motorData[2]);
        if (!value || !speed)
            return std::nullopt;
        // A motor speed of 0 leaves no speed to scale: the limits become 0.
        if (*speed == 0)
            return 0.0;
        // 1500 of 1750 RPM gives about 85.71 percent; a negative reverse speed gives a negative
        // percent.
        return *value / *speed * 100;
    };
    const auto& s = state_;

    // Entries go into the plan in the order written here.
    writeEntry(123, s.motorData[0]);
    writeEntry(128, s.motorData[1]);
    // With a permanent magnet field the row was not checked: only a value that check would have
    // let through is written, so the drive is never sent one outside the tag's limits.
    if (s.motorDataRowEnabled[3] || percentOfRated(model_, s.motorData[3], 339, kFieldRatingAmps) == PercentCheck::Passed)
        writePercent(339, percentOf8A(s.motorData[3]));
    // These values are written whatever was entered; 331 follows the field type and 110 the torque
    // mode.
    write(104, 0);
    write(329, 0);
    write(331, s.fieldType == 0 ? 1 : 0);
    writeEntry(125, s.motorData[2]);
    writeEntry(199, s.motorData[2]);
    write(109, 0);
    write(110, s.operatingMode == OperatingMode::Torque ? 1 : 0);
    // Only constant HP writes the top speed field current and the two tags beside it.
    if (s.operatingMode == OperatingMode::ConstantHp) {
        write(423, 1);
        writePercent(424, percentOf8A(s.motorData[4]));
        write(248, 1);
    }
    // Feedback, tach type, encoder lines and max speeds are written only when isVelocityMode
    // holds.
    if (isVelocityMode()) {
        // A cleared feedback writes nothing to 197; otherwise the enum's value is written as it
        // stands.
        if (s.feedback)
            write(197, static_cast<int>(*s.feedback));
        write(127, s.tachType);
        write(124, s.encoderLines);
        writePercent(190, percentOfSpeed(s.maxSpeed[0]));
        writePercent(191, percentOfSpeed(s.maxSpeed[1]));
    }
    for (int row = 1; row <= 3; ++row)
        writeEntry(217 + row, s.ref[static_cast<std::size_t>(row)]);
    writeEntry(221, s.jogRef);
    for (int row = 0; row < 4; ++row)
        writeEntry(226 + row, s.runAccelDecel[static_cast<std::size_t>(row)]);
    for (int row = 0; row < 4; ++row)
        writeEntry(307 + row, s.jogAccelDecel[static_cast<std::size_t>(row)]);
    write(245, s.startStopLogic == 0 ? 1 : 0);
    write(232, s.stopMode);
    writeEntry(99, s.currentLimit[0]);
    writeEntry(100, s.currentLimit[1]);
    // The save is added only when asked for, with the frame's save box enabled and the drive
    // online, and is followed by clearing the drive-changed mark.
    if (s.saveDriveParameters && frame_.saveBoxEnabled() && isOnline()) {
        plan.push_back(WriteValue{TagSaveParameters, 1, false, false});
        plan.push_back(ClearDriveChanged{});
    }

    // The jumper reminder comes last in the plan, one jumper per line.
    if (s.feedback == Feedback::Tachometer) {
        QString text = QStringLiteral("Tachometer feedback jumpers must be set as follows:");
        for (const QString& jumper : s.tachJumpers)
            text += QStringLiteral("\r\n   ") + jumper;
        text += QStringLiteral("\r\n");
        plan.push_back(ShowMessage{text, QStringLiteral("Reminder"), MessageIcon::Information});
    }
    return plan;
}

}  // namespace vantrel::wizards
