// The basic wizard's live rules, paths and page checks, driven as the user would through the
// handlers, against the shipped presets.
#include "wizards/BasicWizardFixture.h"

namespace vantrel::test {
namespace {

using wizards::BasicBox;
using wizards::BoxRef;
using wizards::Feedback;
using wizards::OperatingMode;

// Paths ------------------------------------------------------------------------------------

TEST(BasicWizardPaths, NextAndBackFromEveryPageOnlineAndOfflineInEachMode)
{
    for (bool online : {false, true}) {
        for (OperatingMode mode : {OperatingMode::StandardVelocity, OperatingMode::ConstantHp, OperatingMode::Torque}) {
            SCOPED_TRACE(::testing::Message() << "online " << online << " mode " << static_cast<int>(mode));
            BasicWizardFixture f;
            f.load(online);
            f.wizard.selectOperatingMode(mode);
            const bool torque = mode == OperatingMode::Torque;
            // The expected Next target from each of pages 0 to 9. Online skips page 1 from page 0,
            // and Torque jumps from 3 to 6, skipping pages 4 and 5.
            const int next[] = {online ? 2 : 1, 2, 3, torque ? 6 : 4, 5, 6, 7, 8, 9, 10};
            // The expected Back targets mirror Next. Page 2 returns to 0 online, and page 6
            // returns to 3 in Torque. Entry 0 is never read, since the loop starts at page 1.
            const int back[] = {-1, 0, online ? 0 : 1, 2, 3, 4, torque ? 3 : 5, 6, 7, 8, 9};
            for (int page = 0; page < 10; ++page)
                EXPECT_EQ(f.wizard.nextPage(page), next[page]) << "next from " << page;
            for (int page = 1; page <= 10; ++page)
                EXPECT_EQ(f.wizard.backPage(page), back[page]) << "back from " << page;
        }
    }
}

// Walks with real Next and Back clicks through each port and mode pair. The backward path must
// retrace the forward pages exactly, and no message may appear on the way.
TEST(BasicWizardPaths, FullWalksForwardAndBack)
{
    struct Case {
        bool online;
        OperatingMode mode;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {false, OperatingMode::StandardVelocity, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {true, OperatingMode::StandardVelocity, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {false, OperatingMode::Torque, {0, 1, 2, 3, 6, 7, 8, 9, 10}},
        {true, OperatingMode::Torque, {0, 2, 3, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        BasicWizardFixture f;
        f.load(c.online);
        f.wizard.selectOperatingMode(c.mode);
        std::vector<int> forward{f.page()};
        while (f.page() != 10) {
            // Page 3's check fails on empty motor data rows, so the rows are filled before leaving
            // it.
            if (f.page() == 3)
                f.typeMotorData();
            ASSERT_TRUE(f.wizard.next().passed) << f.page();
            forward.push_back(f.page());
        }
        EXPECT_EQ(forward, c.pages);
        f.wizard.next();  // disabled on the last page
        EXPECT_EQ(f.page(), 10);
        std::vector<int> backward{f.page()};
        while (f.page() != 0) {
            f.wizard.back();
            backward.push_back(f.page());
        }
        // Reversing the backward path must give the forward path.
        EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), c.pages);
        EXPECT_TRUE(f.fakes.messages.shown().empty());
    }
}

// Loaded offline, but the port opens before Next, so Next from page 0 goes to 2. Closing the port
// before Back from 2 then returns to 1, which shows the state is read at each click, not at load.
TEST(BasicWizardPaths, TheOnlineStateIsReadAtTheClick)
{
    BasicWizardFixture f;
    f.load(false);
    f.fakes.online.online = true;
    f.wizard.next();
    EXPECT_EQ(f.page(), 2);
    f.fakes.online.online = false;
    f.wizard.back();
    EXPECT_EQ(f.page(), 1);
}

// Live rules -------------------------------------------------------------------------------

TEST(BasicWizardRules, OperatingModeAndFieldType)
{
    struct Case {
        OperatingMode mode;
        int field;
        bool row3, row4;
        bool armatureEnabled, armatureKept;
        bool permanentMagnetEnabled;
        int fieldAfter;
        const char* row2Caption;
        const char* heading;
        bool jog;
    };
    const char* velocity = "Set internal velocity references, if required.";
    const char* torque = "Set internal torque references, if required.";
    // Each case lists, after the mode and field type: the row 3 and 4 enables, the armature option
    // enable, whether Armature stays selected, the permanent-magnet enable, the resulting field
    // type, the row 2 caption, the page 6 heading and the jog enables. ConstantHp enables rows 3
    // and 4, disables Armature and the permanent-magnet choice, and resets field type 1 to 0.
    // Field type 1 disables row 3 in the other modes, and Torque disables the jog frame with its
    // four rows.
    const Case cases[] = {
        {OperatingMode::StandardVelocity, 0, true, false, true, true, true, 0, "Base Speed", velocity, true},
        {OperatingMode::StandardVelocity, 1, false, false, true, true, true, 1, "Base Speed", velocity, true},
        {OperatingMode::ConstantHp, 0, true, true, false, false, false, 0, "Top Speed", velocity, true},
        {OperatingMode::ConstantHp, 1, true, true, false, false, false, 0, "Top Speed", velocity, true},
        {OperatingMode::Torque, 0, true, false, true, true, true, 0, "Base Speed", torque, false},
        {OperatingMode::Torque, 1, false, false, true, true, true, 1, "Base Speed", torque, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " field " << c.field);
        BasicWizardFixture f;
        f.load();
        // The field type is set before the mode, so ConstantHp can be seen resetting it.
        f.wizard.selectFieldType(c.field);
        f.wizard.selectOperatingMode(c.mode);
        EXPECT_EQ(f.s().motorDataRowEnabled[3], c.row3);
        EXPECT_EQ(f.s().motorDataRowEnabled[4], c.row4);
        EXPECT_EQ(f.s().armatureOptionEnabled, c.armatureEnabled);
        EXPECT_EQ(f.s().feedback == Feedback::Armature, c.armatureKept);
        EXPECT_EQ(f.s().permanentMagnetEnabled, c.permanentMagnetEnabled);
        EXPECT_EQ(f.s().fieldType, c.fieldAfter);
        EXPECT_EQ(f.s().motorDataRow2Caption, QString::fromLatin1(c.row2Caption));
        EXPECT_EQ(f.s().page6Heading, QString::fromLatin1(c.heading));
        EXPECT_EQ(f.s().jogControlsEnabled, c.jog);
        EXPECT_EQ(f.s().jogRowEnabled, (std::array<bool, 4>{c.jog, c.jog, c.jog, c.jog}));
    }
}

// ConstantHp turns an Armature choice into no choice. Going back to velocity re-enables the option
// but leaves the feedback empty, while a non-armature choice survives ConstantHp.
TEST(BasicWizardRules, ConstantHpTakesOnlyTheArmatureChoiceAway)
{
    BasicWizardFixture f;
    f.load();
    f.wizard.selectOperatingMode(OperatingMode::ConstantHp);
    EXPECT_FALSE(f.s().feedback.has_value());
    f.wizard.selectOperatingMode(OperatingMode::StandardVelocity);
    EXPECT_FALSE(f.s().feedback.has_value());  // nothing chooses it again
    EXPECT_TRUE(f.s().armatureOptionEnabled);

    f.wizard.selectFeedback(Feedback::Encoder);
    f.wizard.selectOperatingMode(OperatingMode::ConstantHp);
    EXPECT_EQ(f.s().feedback, Feedback::Encoder);
}

// At load neither frame is enabled. Tachometer enables only the tach controls, Encoder only the
// encoder controls, and Armature neither.
TEST(BasicWizardRules, FeedbackFrames)
{
    BasicWizardFixture f;
    f.load();
    EXPECT_FALSE(f.s().tachControlsEnabled);
    EXPECT_FALSE(f.s().encoderControlsEnabled);
    f.wizard.selectFeedback(Feedback::Tachometer);
    EXPECT_TRUE(f.s().tachControlsEnabled);
    EXPECT_FALSE(f.s().encoderControlsEnabled);
    f.wizard.selectFeedback(Feedback::Encoder);
    EXPECT_FALSE(f.s().tachControlsEnabled);
    EXPECT_TRUE(f.s().encoderControlsEnabled);
    f.wizard.selectFeedback(Feedback::Armature);
    EXPECT_FALSE(f.s().tachControlsEnabled);
    EXPECT_FALSE(f.s().encoderControlsEnabled);
}

// This runs for both model types. A motor speed of 1750 fills the boxes with "1750" and "-1750"
// and puts the number in option 0's caption. The reverse is "-" prefixed to the typed text, so
// "+175" gives "-+175". Option 1 enables reverse only on a regenerative drive.
TEST(BasicWizardRules, TheMotorSpeedOverwritesBothMaxSpeedsAsTyped)
{
    for (std::int32_t code : {kRegenerativeModel, kNonRegenerativeModel}) {
        BasicWizardFixture f(code);
        f.load();
        const bool regenerative = code == kRegenerativeModel;
        EXPECT_FALSE(f.s().maxSpeedForwardEnabled);
        EXPECT_FALSE(f.s().maxSpeedReverseEnabled);
        // Before any motor speed, the caption is the design text with its "&" and no number.
        EXPECT_EQ(f.s().maxSpeedOptionCaption, QStringLiteral("&Max Rated Motor Speed of "));

        f.wizard.setMotorData(2, QStringLiteral("1750"));
        EXPECT_EQ(f.s().maxSpeed, (std::array<QString, 2>{QStringLiteral("1750"), QStringLiteral("-1750")}));
        EXPECT_EQ(f.s().maxSpeedOptionCaption, QStringLiteral("Max Rated Motor Speed of 1750 RPM"));

        f.wizard.selectMaxSpeedOption(1);
        EXPECT_TRUE(f.s().maxSpeedForwardEnabled);
        EXPECT_EQ(f.s().maxSpeedReverseEnabled, regenerative);
        f.wizard.setMaxSpeed(0, QStringLiteral("1500"));
        f.wizard.setMaxSpeed(1, QStringLiteral("-1200"));
        // Also with Other chosen, a new motor speed overwrites both.
        f.wizard.setMotorData(2, QStringLiteral("+175"));
        EXPECT_EQ(f.s().maxSpeed, (std::array<QString, 2>{QStringLiteral("+175"), QStringLiteral("-+175")}));

        f.wizard.setMaxSpeed(0, QStringLiteral("100"));
        // Going back to option 0 puts the motor speed text back into the forward box and disables
        // that box.
        f.wizard.selectMaxSpeedOption(0);
        EXPECT_EQ(f.s().maxSpeed[0], QStringLiteral("+175"));
        EXPECT_FALSE(f.s().maxSpeedForwardEnabled);
    }
}

// Logic 1, the load default, gives two inputs, Start and Stop. Logic 0 gives one Start/Stop input
// and leaves the second label empty.
TEST(BasicWizardRules, DigitalInputFunctionsFollowTheLogic)
{
    BasicWizardFixture f;
    f.load();
    EXPECT_EQ(f.s().startStopLogic, 1);
    EXPECT_EQ(f.s().digitalInputFunctions, (std::array<QString, 2>{QStringLiteral("Start"), QStringLiteral("Stop")}));
    f.wizard.selectStartStopLogic(0);
    EXPECT_EQ(f.s().digitalInputFunctions, (std::array<QString, 2>{QStringLiteral("Start/Stop"), QString()}));
}

TEST(BasicWizardRules, DriveTypeRulesRunOnNextFromPage3)
{
    for (std::int32_t code : {kRegenerativeModel, kNonRegenerativeModel}) {
        SCOPED_TRACE(code);
        const bool r = code == kRegenerativeModel;
        BasicWizardFixture f(code);
        f.load();
        f.wizard.selectStopMode(1);
        f.wizard.selectOperatingMode(OperatingMode::Torque);
        f.walkTo(3);
        // Until then the design state holds.
        EXPECT_TRUE(f.s().quickStopEnabled);
        EXPECT_TRUE(f.s().negativeCurrentLimitEnabled);
        // In Torque the walk from 3 goes straight to 6, so this crosses the page 3 Next that runs
        // the rules.
        f.walkTo(6);
        EXPECT_EQ(f.s().negativeCurrentLimitEnabled, r);
        EXPECT_EQ(f.s().accelLineVisible, (std::array<bool, 7>{true, true, r, r, true, true, r}));
        EXPECT_EQ(f.s().stopMode, r ? 1 : 0);
        EXPECT_EQ(f.s().quickStopEnabled, r);
        EXPECT_EQ(f.s().runRowEnabled, (std::array<bool, 4>{true, true, r, r}));
        // Torque mode disabled the jog frame; the drive type sets its rows 2 and 3 inside it.
        EXPECT_FALSE(f.s().jogControlsEnabled);
        EXPECT_EQ(f.s().jogRowEnabled, (std::array<bool, 4>{false, false, r, r}));
    }
}

// The labels show the model, type and armature amps. After ApplyDriveModel(…, 10), SetDriveData is
// called to read the new model into them.
TEST(BasicWizardRules, DriveDataLabels)
{
    BasicWizardFixture f(kNonRegenerativeModel);
    f.load();
    EXPECT_EQ(f.s().driveData, (std::array<QString, 3>{QStringLiteral("Model: QZN060-000"),
                                                        QStringLiteral("Type: Non-regenerative"),
                                                        QStringLiteral("Armature Amps: 107")}));
    ApplyDriveModel(f.model, 10);
    f.wizard.SetDriveData();
    EXPECT_EQ(f.s().driveData, (std::array<QString, 3>{QStringLiteral("Model: QZR300-000"),
                                                        QStringLiteral("Type: Regenerative"),
                                                        QStringLiteral("Armature Amps: 510")}));
}

TEST(BasicWizardRules, AmpsLabels)
{
    BasicWizardFixture f;
    f.load();
    // Before any motor data both labels read 0 amps.
    EXPECT_EQ(f.s().currentAmps, (std::array<QString, 2>{QStringLiteral("= 0 Amps"), QStringLiteral("= 0 Amps")}));
    struct Case {
        const char* armature;
        const char* limit;
        const char* label;
    };
    // An empty or non-numeric armature current shows 0. A trailing dot, a leading plus and
    // surrounding spaces are accepted.
    const Case cases[] = {
        {"25", "150", "= 37.5 Amps"},   {"25", "-150.00", "= -37.5 Amps"}, {"24.5", "100", "= 24 Amps"},
        {"25.5", "100", "= 26 Amps"},   {"25", "150.5", "= 37.5 Amps"},    {"25", "151.5", "= 38 Amps"},
        {"23", "10", "= 2.3 Amps"},     {"abc", "150", "= 0 Amps"},        {"", "150", "= 0 Amps"},
        {"25.", "+100", "= 25 Amps"},   {" 25 ", " 100 ", "= 25 Amps"},    {"-.5e1", "100", "= 0 Amps"},
    };
    for (const Case& c : cases) {
        f.wizard.setMotorData(0, QString::fromLatin1(c.armature));
        f.wizard.setCurrentLimit(0, QString::fromLatin1(c.limit));
        EXPECT_EQ(f.s().currentAmps[0], QString::fromLatin1(c.label)) << c.armature << " " << c.limit;
    }
    // A limit that is not a number leaves the label as it was.
    f.wizard.setMotorData(0, QStringLiteral("25"));
    f.wizard.setCurrentLimit(0, QStringLiteral("100"));
    f.wizard.setCurrentLimit(0, QStringLiteral("1x"));
    EXPECT_EQ(f.s().currentAmps[0], QStringLiteral("= 25 Amps"));
    // The armature current's change runs both rows again.
    f.wizard.setCurrentLimit(1, QStringLiteral("-50"));
    f.wizard.setMotorData(0, QStringLiteral("30"));
    EXPECT_EQ(f.s().currentAmps[1], QStringLiteral("= -15 Amps"));
}

// Losing focus reformats a box to its tag's decimals. References, the jog reference and current
// limits get two places, and ramp times get one. A non-numeric text stays as typed.
TEST(BasicWizardRules, LostFocusReformatsWithTheTagsDecimals)
{
    BasicWizardFixture f;
    f.load();
    f.wizard.setRef(1, QStringLiteral("12.345"));
    f.wizard.refLostFocus(1);
    f.wizard.setJogRef(QStringLiteral("7"));
    f.wizard.jogRefLostFocus();
    f.wizard.setRunAccelDecel(2, QStringLiteral("3.25"));
    f.wizard.runAccelDecelLostFocus(2);
    f.wizard.setJogAccelDecel(3, QStringLiteral("abc"));
    f.wizard.jogAccelDecelLostFocus(3);
    f.wizard.setMotorData(0, QStringLiteral("20"));
    f.wizard.setCurrentLimit(1, QStringLiteral("-99.995"));
    f.wizard.currentLimitLostFocus(1);
    EXPECT_EQ(f.s().ref[1], QStringLiteral("12.35"));
    EXPECT_EQ(f.s().jogRef, QStringLiteral("7.00"));
    EXPECT_EQ(f.s().runAccelDecel[2], QStringLiteral("3.3"));
    EXPECT_EQ(f.s().jogAccelDecel[3], QStringLiteral("abc"));
    // -99.995 rounds to -100.00, and the amps label then follows the new text: 20 × -100 / 100 =
    // -20.
    EXPECT_EQ(f.s().currentLimit[1], QStringLiteral("-100.00"));
    EXPECT_EQ(f.s().currentAmps[1], QStringLiteral("= -20 Amps"));
}

// No accel line is highlighted (-1) until a ramp box gets focus. Then the box's index is the
// highlighted line.
TEST(BasicWizardRules, RampBoxesHighlightTheirLine)
{
    BasicWizardFixture f;
    f.load();
    EXPECT_EQ(f.s().highlightedAccelLine, -1);
    f.wizard.accelDecelGotFocus(2);
    EXPECT_EQ(f.s().highlightedAccelLine, 2);
}

// Tachometer voltage and jumpers -----------------------------------------------------------

TEST(BasicWizardTach, VoltageAndJumpers)
{
    struct Case {
        const char* rating;
        const char* speed;
        double volts;
        int j5, j6, j7;
    };
    // Volts are rating × speed / 1000, for example 60 × 1750 / 1000 = 105. From 110 V up, J6 is
    // 100 and the rest splits into tens (J5) and ones (J7): 175 gives 70 and 5. Below that J6 is
    // 0, and J5 covers 100 to 109. J5 is at least 10, and 200 V or more gives 100, 100, 0. The
    // rating is rounded half to even first, so 61.5 becomes 62, and the voltage is held at 32767.
    const Case cases[] = {
        {"60", "1750", 105, 100, 0, 5},  {"100", "1750", 175, 70, 100, 5}, {"57", "1000", 57, 50, 0, 7},
        {"200", "1000", 200, 100, 100, 0}, {"201", "1000", 201, 100, 100, 0}, {"120", "1750", 210, 100, 100, 0},
        {"9", "1000", 9, 10, 0, 0},      {"10", "1000", 10, 10, 0, 0},     {"99", "1000", 99, 90, 0, 9},
        {"100", "1000", 100, 100, 0, 0}, {"109", "1000", 109, 100, 0, 9},  {"110", "1000", 110, 10, 100, 0},
        {"199", "1000", 199, 90, 100, 9},
        {"-60", "1750", -105, 10, 0, 0},  // a negative rating
        {"abc", "1750", 0, 10, 0, 0},     // not numeric counts as 0
        {"60.5", "1000", 60, 60, 0, 0},   // rated as a whole number, half to even
        {"61.5", "1000", 62, 60, 0, 2},
        {"167", "1200", 200.4, 100, 100, 0},
        {"40000", "1000", 32767, 100, 100, 0},  // held at 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rating << " x " << c.speed);
        BasicWizardFixture f;
        f.load();
        f.wizard.setMotorData(2, QString::fromLatin1(c.speed));
        f.wizard.setTachRating(QString::fromLatin1(c.rating));
        // Compared as a double because products such as 167 × 1.2 = 200.4 are not whole.
        EXPECT_DOUBLE_EQ(f.wizard.MaxTachVoltage(), c.volts);
        EXPECT_EQ(f.s().tachJumpers, (std::array<QString, 3>{QStringLiteral("J5 = %1").arg(c.j5),
                                                              QStringLiteral("J6 = %1").arg(c.j6),
                                                              QStringLiteral("J7 = %1").arg(c.j7)}));
    }
}

TEST(BasicWizardTach, JumperTextsKeepTheirDesignUntilAChange)
{
    BasicWizardFixture f;
    f.load();
    // Until a rating or speed is entered, the labels keep their design texts, with no spaces or
    // numbers.
    EXPECT_EQ(f.s().tachJumpers, (std::array<QString, 3>{QStringLiteral("J5="), QStringLiteral("J6="), QStringLiteral("J7=")}));
}

// Page checks ------------------------------------------------------------------------------

struct CheckResult {
    // One page check's outcome: whether it passed, which box gets focus, and the messages it
    // raised.
    bool passed;
    BoxRef focus;
    std::vector<RecordedMessage> messages;
};

// Calls ValidateStep without moving pages. takeMessages drains the fake, so each result holds only
// this check's messages.
CheckResult check(BasicWizardFixture& f, int page)
{
    const auto result = f.wizard.ValidateStep(page);
    return {result.passed, result.focus, f.takeMessages()};
}

// The expected range message for the default model QZR060-000, with CR LF breaks. Non-regenerative
// tests swap the model name.
QString rangeText(const char* field, const char* min, const char* max)
{
    return QStringLiteral("The valid %1 range for model QZR060-000 is:\r\n  Min: %2\r\n  Max: %3")
        .arg(QString::fromLatin1(field), QString::fromLatin1(min), QString::fromLatin1(max));
}

QString numberText(const char* field)
{
    return QStringLiteral("Please enter a numerical value for the %1.").arg(QString::fromLatin1(field));
}

// Page 1 passes with the loaded model. After ApplyDriveModel(…, 0) it fails with one OK-only
// message titled "Vantrel" with no icon.
TEST(BasicWizardChecks, Page1NeedsADefinedModel)
{
    BasicWizardFixture f;
    f.load();
    EXPECT_TRUE(check(f, 1).passed);
    ApplyDriveModel(f.model, 0);
    const CheckResult r = check(f, 1);
    EXPECT_FALSE(r.passed);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, QStringLiteral("Please select a valid drive model by pressing the Change... button."));
    EXPECT_EQ(r.messages[0].title, QStringLiteral("Vantrel"));
    EXPECT_EQ(r.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(r.messages[0].buttons, MessageButtons::Ok);
}

// Page 3 checks in a fixed order and reports only the first failure, as one exclamation message
// titled "Vantrel Tutorel", with focus on that row. The order is armature current (row 0),
// armature voltage (1), base field current (3), then in ConstantHp the top field current (4),
// which must be below the base field, and base or top speed (2) last. Field type 1 skips the field
// rows, and row 4 counts only in ConstantHp.
TEST(BasicWizardChecks, Page3InOrderWithTheFirstFailureOnly)
{
    struct Case {
        OperatingMode mode;
        int field;
        std::array<const char*, 5> data;
        QString message;  // empty: passes
        int focusRow;
    };
    const Case cases[] = {
        {OperatingMode::StandardVelocity, 0, {"", "", "", "", ""}, numberText("Armature Current"), 0},
        {OperatingMode::StandardVelocity, 0, {"200", "", "", "", ""}, rangeText("Armature Current", "21 Amps", "107 Amps"), 0},
        {OperatingMode::StandardVelocity, 0, {"25", "x", "", "", ""}, numberText("Armature Voltage"), 1},
        {OperatingMode::StandardVelocity, 0, {"25", "800", "", "", ""}, rangeText("Armature Voltage", "0 Volts", "700 Volts"), 1},
        {OperatingMode::StandardVelocity, 0, {"25", "240", "", "", ""}, numberText("Base Speed Field Current"), 3},
        {OperatingMode::StandardVelocity, 0, {"25", "240", "", "9", ""}, rangeText("Base Speed Field Current", "0.00 Amps", "8.00 Amps"), 3},
        {OperatingMode::StandardVelocity, 0, {"25", "240", "", "-1", ""}, rangeText("Base Speed Field Current", "0.00 Amps", "8.00 Amps"), 3},
        {OperatingMode::StandardVelocity, 0, {"25", "240", "", "2.4", ""}, numberText("Base Speed"), 2},
        {OperatingMode::StandardVelocity, 0, {"25", "240", "7000", "2.4", ""}, rangeText("Base Speed", "0 RPM", "6000 RPM"), 2},
        {OperatingMode::StandardVelocity, 0, {"25", "240", "1750", "2.4", "zz"}, QString(), 0},
        {OperatingMode::StandardVelocity, 1, {"25", "240", "1750", "zz", "zz"}, QString(), 0},  // no field rows
        {OperatingMode::ConstantHp, 0, {"25", "240", "", "6", ""}, numberText("Top Speed Field Current"), 4},
        {OperatingMode::ConstantHp, 0, {"25", "240", "", "6", "8.5"}, rangeText("Top Speed Field Current", "0.00 Amps", "8.00 Amps"), 4},
        {OperatingMode::ConstantHp, 0, {"25", "240", "", "4.0", "4.0"},
         QStringLiteral("The Top Speed Field Current must be less than the Base Speed Field Current."), 4},
        {OperatingMode::ConstantHp, 0, {"25", "240", "", "4.0", "3.9"}, numberText("Top Speed"), 2},
        {OperatingMode::ConstantHp, 0, {"25", "240", "1750", "4.0", "3.9"}, QString(), 0},
        {OperatingMode::Torque, 1, {"25", "240", "1750", "", ""}, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " " << c.data[0] << "|" << c.data[1] << "|"
                                          << c.data[2] << "|" << c.data[3] << "|" << c.data[4]);
        BasicWizardFixture f;
        f.load();
        f.wizard.selectOperatingMode(c.mode);
        // The mode comes first, so each case's field type is the one that stands.
        f.wizard.selectFieldType(c.field);
        for (int row = 0; row < 5; ++row)
            f.wizard.setMotorData(row, QString::fromLatin1(c.data[static_cast<std::size_t>(row)]));
        const CheckResult r = check(f, 3);
        EXPECT_EQ(r.passed, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(r.messages.empty());
            continue;
        }
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, c.message);
        EXPECT_EQ(r.messages[0].title, QStringLiteral("Vantrel Tutorel"));
        EXPECT_EQ(r.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(r.focus, (BoxRef{BasicBox::MotorData, c.focusRow}));
    }
}

// Armature and encoder feedback skip the rating. With no feedback selected, the check fails and
// focuses no box. A tachometer needs a numeric rating and at most 200 V: 167 × 1.2 = 200.4 fails
// with an information icon, 160 × 1.25 = 200 passes, and a negative voltage passes.
TEST(BasicWizardChecks, Page4FeedbackAndTachVoltage)
{
    const QString warning200_4 = QStringLiteral(
        "The motor speed and tach rating values entered yield a maximum\r\n"
        "tachometer voltage feedback of 200.4V. This voltage\r\n"
        "exceeds the maximum rated tachometer input value of 200V. A lower rated\r\n"
        "tachometer must be used, or external scaling of the tachometer signal is\r\n"
        "required (simulating a lower rated tachometer). Change the Tachometer Rating\r\n"
        "to reflect the new lower rating.");
    struct Case {
        std::optional<Feedback> feedback;
        const char* rating;
        const char* speed;
        QString message;
        MessageIcon icon;
    };
    const Case cases[] = {
        {Feedback::Armature, "999", "1750", {}, MessageIcon::None},
        {Feedback::Encoder, "x", "1750", {}, MessageIcon::None},
        {std::nullopt, "", "1750", QStringLiteral("Please select the desired feedback option"), MessageIcon::Exclamation},
        {Feedback::Tachometer, "", "1750", numberText("Tach Rating"), MessageIcon::Exclamation},
        {Feedback::Tachometer, "167", "1200", warning200_4, MessageIcon::Information},  // jumpers read 200
        {Feedback::Tachometer, "160", "1250", {}, MessageIcon::None},                  // exactly 200
        {Feedback::Tachometer, "-60", "1750", {}, MessageIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        BasicWizardFixture f;
        f.load();
        if (c.feedback)
            f.wizard.selectFeedback(*c.feedback);
        else
            f.wizard.selectOperatingMode(OperatingMode::ConstantHp);
        f.wizard.setMotorData(2, QString::fromLatin1(c.speed));
        f.wizard.setTachRating(QString::fromLatin1(c.rating));
        const CheckResult r = check(f, 4);
        EXPECT_EQ(r.passed, c.message.isEmpty());
        if (c.message.isEmpty())
            continue;
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, c.message);
        EXPECT_EQ(r.messages[0].title, QStringLiteral("Vantrel Tutorel"));
        EXPECT_EQ(r.messages[0].icon, c.icon);
        EXPECT_EQ(r.focus.box, c.feedback ? BasicBox::TachRating : BasicBox::None);
    }
}

// Under option 1, forward must lie in 0 to the motor speed and reverse in minus the motor speed to
// 0. Each value is first rounded half to even to whole RPM: 1750.5 forward passes as 1750, but
// 1751.5 becomes 1752, above 1751. Forward is checked first, and non-numeric texts are not checked
// on this page.
TEST(BasicWizardChecks, Page5MaxSpeedsAgainstTheMotorSpeed)
{
    const QString forwardRange =
        QStringLiteral("The valid Forward Max Speed range is:\r\n  Min: 0 RPM\r\n  Max: 1750 RPM");
    const QString reverseRange =
        QStringLiteral("The valid Reverse Max Speed range is:\r\n  Min: -1750 RPM\r\n  Max: 0 RPM");
    struct Case {
        const char* speed;
        const char* forward;
        const char* reverse;
        QString message;
        int focusRow;
    };
    const Case cases[] = {
        {"1750", "1750", "-1750", {}, 0},
        {"1750", "1800", "-1800", forwardRange, 0},  // only the first failure
        {"1750", "1750.4", "-1750.5", {}, 0},        // rounded half to even: 1750 and -1750
        {"1750", "1750.5", "0", {}, 0},
        {"1751", "1751.5", "0", QStringLiteral("The valid Forward Max Speed range is:\r\n  Min: 0 RPM\r\n  Max: 1751 RPM"), 0},
        {"1750", "-1", "0", forwardRange, 0},
        {"1750", "0", "1", reverseRange, 1},
        {"1750", "0", "-1751", reverseRange, 1},
        {"1750", "abc", "", {}, 0},  // a text that is not a number is not checked here
        {"0", "0", "-0", {}, 0},
        {"1750.5", "1751", "0", forwardRange, 0},  // the motor speed rounds half to even too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.forward << " " << c.reverse);
        BasicWizardFixture f;
        f.load();
        f.wizard.setMotorData(2, QString::fromLatin1(c.speed));
        f.wizard.selectMaxSpeedOption(1);
        f.wizard.setMaxSpeed(0, QString::fromLatin1(c.forward));
        f.wizard.setMaxSpeed(1, QString::fromLatin1(c.reverse));
        const CheckResult r = check(f, 5);
        EXPECT_EQ(r.passed, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(r.messages.empty());
            continue;
        }
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, c.message);
        EXPECT_EQ(r.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(r.focus, (BoxRef{BasicBox::MaxSpeed, c.focusRow}));
    }
}

// Pages 6, 7 and 9 check every row in order, including the rows a non-regenerative drive disables
// and the jog rows Torque disables. Reference 2 fails before 3, and a run ramp row fails before a
// jog row.
TEST(BasicWizardChecks, Pages6To9CheckEveryRowInOrderAlsoDisabledOnes)
{
    struct Case {
        int page;
        std::function<void(wizards::BasicWizard&)> enter;
        QString message;
        BoxRef focus;
    };
    const Case cases[] = {
        {6, [](auto&) {}, {}, {}},
        {6, [](auto& w) { w.setRef(2, QStringLiteral("x")); w.setRef(3, QStringLiteral("y")); }, numberText("Reference 2"), {BasicBox::Ref, 2}},
        {6, [](auto& w) { w.setRef(3, QStringLiteral("100.01")); }, rangeText("Reference 3", "-100.00 %", "100.00 %"), {BasicBox::Ref, 3}},
        {6, [](auto& w) { w.selectOperatingMode(OperatingMode::Torque); w.setJogRef(QString()); }, numberText("Jog Reference"), {BasicBox::JogRef, 0}},
        {7, [](auto&) {}, {}, {}},
        {7, [](auto& w) { w.setRunAccelDecel(3, QStringLiteral("301")); w.setJogAccelDecel(0, QStringLiteral("x")); },
         rangeText("Reverse Decel Time A", "0.0 Sec", "300.0 Sec"), {BasicBox::RunAccelDecel, 3}},
        {7, [](auto& w) { w.selectOperatingMode(OperatingMode::Torque); w.setJogAccelDecel(2, QStringLiteral("-1")); },
         rangeText("Reverse Accel Time B", "0.0 Sec", "300.0 Sec"), {BasicBox::JogAccelDecel, 2}},
        {9, [](auto&) {}, {}, {}},
        {9, [](auto& w) { w.setCurrentLimit(0, QStringLiteral("200.01")); }, rangeText("Positive Current Limit", "0.00 %", "200.00 %"), {BasicBox::CurrentLimit, 0}},
        {9, [](auto& w) { w.setCurrentLimit(1, QStringLiteral("1")); }, rangeText("Negative Current Limit", "-200.00 %", "0.00 %"), {BasicBox::CurrentLimit, 1}},
        {9, [](auto& w) { w.setCurrentLimit(1, QStringLiteral("-")); }, numberText("Negative Current Limit"), {BasicBox::CurrentLimit, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A non-regenerative drive has its reverse and negative rows disabled; they are checked.
        BasicWizardFixture f(kNonRegenerativeModel);
        f.load();
        c.enter(f.wizard);
        // SetupForDriveType is called directly, so the non-regenerative rows are disabled without
        // walking past page 3.
        f.wizard.SetupForDriveType();
        const CheckResult r = check(f, c.page);
        EXPECT_EQ(r.passed, c.message.isEmpty());
        if (c.message.isEmpty())
            continue;
        ASSERT_EQ(r.messages.size(), 1u);
        QString expected = c.message;
        // rangeText names the regenerative model, so the name is swapped for the one loaded here.
        expected.replace(QStringLiteral("QZR060-000"), QStringLiteral("QZN060-000"));
        EXPECT_EQ(r.messages[0].text, expected);
        EXPECT_EQ(r.focus, c.focus);
    }
}

TEST(BasicWizardChecks, PagesWithoutEntriesAlwaysPass)
{
    BasicWizardFixture f;
    f.load();
    // Pages 0, 2, 8 and 10 have no entries and pass.
    for (int page : {0, 2, 8, 10})
        EXPECT_TRUE(check(f, page).passed);
}

// A failing page 3 makes Next return passed false with focus on motor data row 0, and the wizard
// stays on page 3.
TEST(BasicWizardChecks, AFailedCheckKeepsThePage)
{
    BasicWizardFixture f;
    f.load();
    f.walkTo(3);
    f.wizard.setMotorData(0, QStringLiteral("x"));
    const auto result = f.wizard.next();
    EXPECT_FALSE(result.passed);
    EXPECT_EQ(result.focus, (BoxRef{BasicBox::MotorData, 0}));
    EXPECT_EQ(f.page(), 3);
}

}  // namespace
}  // namespace vantrel::test
