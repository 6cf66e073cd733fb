// The basic setup wizard without its window: every control's value and enabled state as a plain
// struct, one function per handler applying its rules in order, the page checks and the write
// plan of Finish. The window only mirrors this state and hands its events here.
#pragma once

#include "wizards/WizardFrame.h"
#include "wizards/WritePlan.h"

#include <QString>

#include <array>
#include <optional>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::wizards {

enum class OperatingMode { StandardVelocity = 0, ConstantHp = 1, Torque = 2 };
enum class Feedback { Armature = 0, Tachometer = 1, Encoder = 2 };

// The entry boxes a check can put the focus in; rows count from 0 within their group.
enum class BasicBox {
    None,
    MotorData,      // rows 0 to 4
    TachRating,
    MaxSpeed,       // 0 forward, 1 reverse
    Ref,            // 1 to 3 (reference 0 is not an entry)
    JogRef,
    RunAccelDecel,  // 0 to 3
    JogAccelDecel,  // 0 to 3
    CurrentLimit,   // 0 positive, 1 negative
};

struct BoxRef {
    BasicBox box = BasicBox::None;
    int row = 0;

    friend bool operator==(const BoxRef&, const BoxRef&) = default;
};

// A page check: passed, or failed with its message shown and the box to put the focus in.
struct StepCheck {
    bool passed = true;
    BoxRef focus;
};

// Every value the pages show, at the defaults of a fresh load.
struct BasicWizardState {
    // Option groups. The feedback group can have no choice (Constant HP takes Armature away).
    OperatingMode operatingMode = OperatingMode::StandardVelocity;
    int fieldType = 0;  // 0 Shunt, 1 Permanent Magnet
    std::optional<Feedback> feedback = Feedback::Armature;
    int maxSpeedOption = 0;  // 0 the motor's rated speed, 1 Other
    int startStopLogic = 1;  // 0 two wire, 1 three wire
    int stopMode = 0;        // 0 Ramp, 1 Quick, 2 Coast

    // Lists.
    int tachType = 0;     // 0 DC, 1 AC
    int encoderLines = 2; // 0 256, 1 512, 2 1024, 3 2048

    // Typed texts.
    std::array<QString, 5> motorData;
    QString tachRating;
    std::array<QString, 2> maxSpeed;
    std::array<QString, 4> ref{QString(), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
    QString jogRef = QStringLiteral("5.00");
    std::array<QString, 4> runAccelDecel{QStringLiteral("5.0"), QStringLiteral("5.0"), QStringLiteral("5.0"),
                                         QStringLiteral("5.0")};
    std::array<QString, 4> jogAccelDecel{QStringLiteral("10.0"), QStringLiteral("10.0"), QStringLiteral("10.0"),
                                         QStringLiteral("10.0")};
    std::array<QString, 2> currentLimit{QStringLiteral("150.00"), QStringLiteral("-150.00")};
    bool saveDriveParameters = false;

    // Enabled states the rules set (the design has everything enabled).
    std::array<bool, 5> motorDataRowEnabled{true, true, true, true, true};
    bool armatureOptionEnabled = true;
    bool permanentMagnetEnabled = true;
    bool tachControlsEnabled = true;
    bool encoderControlsEnabled = true;
    bool maxSpeedForwardEnabled = true;
    bool maxSpeedReverseEnabled = true;
    bool jogControlsEnabled = true;                       // jog reference row and the jog frame
    std::array<bool, 4> runRowEnabled{true, true, true, true};
    std::array<bool, 4> jogRowEnabled{true, true, true, true};  // rows inside the jog frame
    bool negativeCurrentLimitEnabled = true;
    bool quickStopEnabled = true;

    // Texts the rules write.
    std::array<QString, 3> driveData;
    QString motorDataRow2Caption = QStringLiteral("Base Speed");
    QString maxSpeedOptionCaption = QStringLiteral("&Max Rated Motor Speed of ");
    std::array<QString, 3> tachJumpers{QStringLiteral("J5="), QStringLiteral("J6="), QStringLiteral("J7=")};
    std::array<QString, 2> currentAmps;
    QString page6Heading = QStringLiteral("Set internal references, if required.");
    std::array<QString, 2> digitalInputFunctions;  // inputs 1 and 2

    // The ramp diagram.
    std::array<bool, 7> accelLineVisible{true, true, true, true, true, true, true};
    int highlightedAccelLine = -1;
};

class BasicWizard {
public:
    explicit BasicWizard(ParameterModel& model);

    // The load handler: defaults, every option's click handling, the last page from the online
    // state now, page 0.
    void load();

    const BasicWizardState& state() const { return state_; }
    const WizardFrame& frame() const { return frame_; }

    // Navigation. Next checks the page first; Finish checks the drive state and, when it may
    // go on, returns the plan to run (nothing is written here).
    void back();
    StepCheck next();
    std::optional<WritePlan> finish();

    // Handlers, as the user's clicks and typing reach them.
    void selectOperatingMode(OperatingMode mode);
    void selectFieldType(int type);
    void selectFeedback(Feedback feedback);
    void selectMaxSpeedOption(int option);
    void selectStartStopLogic(int logic);
    void selectStopMode(int mode);
    void selectTachType(int index);
    void selectEncoderLines(int index);
    void setMotorData(int row, const QString& text);
    void setTachRating(const QString& text);
    void setMaxSpeed(int row, const QString& text);
    void setRef(int row, const QString& text);
    void setJogRef(const QString& text);
    void setRunAccelDecel(int row, const QString& text);
    void setJogAccelDecel(int row, const QString& text);
    void setCurrentLimit(int row, const QString& text);
    void setSaveDriveParameters(bool checked);
    void accelDecelGotFocus(int row) { HighlightAccelLine(row); }
    // Lost focus of the boxes that take their tag's decimal places.
    void refLostFocus(int row);
    void jogRefLostFocus();
    void runAccelDecelLostFocus(int row);
    void jogAccelDecelLostFocus(int row);
    void currentLimitLostFocus(int row);
    // After the drive model dialog (Change...) closed.
    void SetDriveData();

    // Rules and checks, public for the tests.
    StepCheck ValidateStep(int page);
    void SetupForDriveType();
    double MaxTachVoltage() const;
    QString CurrentLimitAmps(std::int32_t percent) const;
    WritePlan ApplySettings() const;
    int nextPage(int page);
    int backPage(int page) const;

private:
    void UpdateFieldControls();
    void UpdateTachJumpers();
    void CopyBaseSpeedToMaxSpeeds();
    void EnableMaxSpeedEntry(bool enabled);
    void EnableJogControls(bool enabled);
    void HighlightAccelLine(int index);
    void currentLimitChanged(int row);
    bool ValidateFieldCurrents(BoxRef& focus);
    bool ValidatePercentOfRated(const QString& text, const QString& fieldName, int tag, int rating,
                                std::uint32_t attributes);
    void ShowTachVoltageWarning();
    bool isOnline() const;
    bool isVelocityMode() const { return state_.operatingMode != OperatingMode::Torque; }

    ParameterModel& model_;
    WizardFrame frame_;
    BasicWizardState state_;
};

}  // namespace vantrel::wizards
