// What the I/O wizard's Finish writes: the steps of each kind in order with their values and
// flags, the output gain with its limits and message, the save command, and the plan run.
#include "wizards/IOWizardFixture.h"

#include <variant>

namespace vantrel::test {
namespace {

using wizards::ClearDriveChanged;
using wizards::InputKind;
using wizards::IODirection;
using wizards::OutputKind;
using wizards::PlanStep;
using wizards::ShowMessage;
using wizards::WritePlan;
using wizards::WriteValue;

// Keeps only the write steps, in plan order, dropping messages and the clear-changed step so that
// the expected lists hold writes alone.
std::vector<WriteValue> writesOf(const WritePlan& plan)
{
    std::vector<WriteValue> writes;
    for (const PlanStep& step : plan)
        if (const auto* w = std::get_if<WriteValue>(&step))
            writes.push_back(*w);
    return writes;
}

// Builds a write with its third field set, as every parameter write in these plans expects; the
// links flag is true only where a test passes it for a selector write.
WriteValue marked(int tag, std::int32_t value, bool links = false) { return WriteValue{tag, value, true, links}; }

// The helpers turn tags into list lines through lineOf, which fails the test if a tag is not
// offered.
struct PlanFixture : IOWizardFixture {
    void chooseDestination(int tag) { wizard.selectDestination(lineOf(s().destinations, tag)); }
    void chooseSource(int tag) { wizard.selectSource(lineOf(s().sources, tag)); }
    void typeInputRows(const char* bias, const char* gain)
    {
        wizard.setInputBiasGainText(0, QString::fromLatin1(bias));
        wizard.setInputBiasGainText(1, QString::fromLatin1(gain));
    }
    void typeOutputRows(const char* low, const char* high)
    {
        wizard.setOutputBiasGainText(0, QString::fromLatin1(low));
        wizard.setOutputBiasGainText(1, QString::fromLatin1(high));
    }
    void typeCalibration(const char* low, const char* high)
    {
        wizard.setCalText(0, QString::fromLatin1(low));
        wizard.setCalText(1, QString::fromLatin1(high));
    }
};

TEST(IOWizardPlan, AnalogInputWritesItsParametersInOrderAndLinksOnlyOffline)
{
    // Uses a fresh fixture for each link state, so the two passes share nothing.
    for (bool online : {false, true}) {
        PlanFixture f;
        // The fourth load argument selects online, and online the selector write carries no links
        // flag.
        f.load({0, 0, 1, 0}, online);  // analog input 2
        f.chooseDestination(199);
        // 4094.5 lies halfway and is written as 4094, the even neighbour.
        f.typeCalibration("0", "4094.5");  // whole numbers round half to even
        f.typeInputRows("0", "1750");
        const std::vector<WriteValue> expected{
            marked(24, 199, !online), marked(29, 0),    marked(34, 1),   marked(39, 0),
            marked(44, 4094),         marked(49, 0),    marked(54, 1750), marked(345, 0)};
        EXPECT_EQ(writesOf(f.wizard.ApplySettings()), expected) << "online " << online;
    }
}

// Analog input 5 is voltage-only, so no type write appears, and bipolar hides the bias row, so the
// bias typed as 10 is not written.
TEST(IOWizardPlan, AnalogInput5LeavesItsTypeAndABipolarInputLeavesItsBias)
{
    PlanFixture f;
    f.load({0, 0, 4, 0});
    f.chooseDestination(217);
    f.wizard.selectPolarity(1);
    f.typeCalibration("-2048", "2047");
    // The gain of 50 is written as 5000, so destination 217's two decimal places multiply it by
    // 100.
    f.typeInputRows("10", "50");
    const std::vector<WriteValue> expected{marked(27, 217, true), marked(32, 1), marked(42, -2048),
                                           marked(47, 2047), marked(57, 5000), marked(348, 0)};
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()), expected);
}

TEST(IOWizardPlan, DigitalAndFrequencyInputs)
{
    PlanFixture f;
    f.load({0, 1, 2, 0});  // digital input 3
    f.chooseDestination(100);
    // Destination 100 scales by 100: -150 becomes -15000 and -100.5 becomes -10050.
    f.typeInputRows("-150", "-100.5");
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(3, 100, true), marked(10, -15000), marked(17, -10050)}));

    // A list row writes its position scaled by the destination's decimal places.
    f.chooseDestination(22);
    // List rows write their positions, 0 and 1, and destination 22 scales them by nothing.
    f.wizard.chooseInputBiasGain(0, 0);
    f.wizard.chooseInputBiasGain(1, 1);
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(3, 22, true), marked(10, 0), marked(17, 1)}));

    // The frequency input uses its own selector, 63, and its calibration runs up to 60000.
    f.wizard.selectInputType(InputKind::Frequency);
    f.chooseDestination(217);
    f.typeCalibration("100", "60000");
    f.typeInputRows("0", "100");
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(63, 217, true), marked(64, 100), marked(65, 60000), marked(66, 0),
                                       marked(67, 10000), marked(349, 0)}));
}

// One row of the gain table: the two typed levels in volts, the Max of source 12, the bias and
// gain that should be written, and whether the range message appears.
struct GainCase {
    const char* low;
    const char* high;
    std::int32_t sourceMax;
    std::int32_t bias;
    std::int32_t gain;
    bool message;
};

// Levels are written in thousandths of a volt, and the scaled gain is (high minus low) divided by
// the source Max, times 10000; for example 2 and 10 V with Max 5000 give (10000 - 2000) / 5000 x
// 10000 = 16000.
TEST(IOWizardPlan, AnalogOutputGainTable)
{
    const GainCase cases[] = {
        {"0", "10", 10000, 0, 10000, false},
        {"2", "10", 10000, 2000, 8000, false},
        {"0", "10", 1000, 0, 20000, true},      // ten times 10000: above the gain's Max
        {"2", "10", 5000, 2000, 16000, false},  // (10000 - 2000) / 5000 x 10000
        {"2", "-10", 5000, 2000, -20000, true}, // -24000: below the gain's Min, held there
        {"0", "10", 0, 0, 10000, false},        // Max 0: the unscaled formula
        {"0", "1", -5000, 0, -2000, false},     // a negative Max takes the scaled formula
        {"-1.234", "5", 20000, -1234, 6234, false},
    };
    for (const GainCase& c : cases) {
        PlanFixture f;
        // Set before load so the wizard reads this Max when it builds its plan.
        f.at(12).Max = c.sourceMax;
        f.load({1, 0, 1, 0});  // analog output 2
        f.chooseSource(12);
        f.typeOutputRows(c.low, c.high);
        const WritePlan plan = f.wizard.ApplySettings();
        SCOPED_TRACE(testing::Message() << c.low << " " << c.high << " " << c.sourceMax);
        // The analog output 2 writes come in this order: selector 82, bias 86, gain 84, then 88
        // set to 1.
        EXPECT_EQ(writesOf(plan), (std::vector<WriteValue>{marked(82, 12, true), marked(86, c.bias),
                                                           marked(84, c.gain), marked(88, 1)}));
        // The message stands between the bias write and the gain write.
        const auto* message = plan.size() > 2 ? std::get_if<ShowMessage>(&plan[2]) : nullptr;
        // The message shows up exactly when the gain is clamped.
        EXPECT_EQ(message != nullptr, c.message);
        if (message) {
            EXPECT_EQ(message->text, QStringLiteral("Due to the limited range of (12) ") + f.at(12).Name +
                                         QStringLiteral(",\r\nthe output cannot achieve the desired level of ") +
                                         QString::fromLatin1(c.high) + QStringLiteral(" Volts."));
            EXPECT_EQ(message->title, QStringLiteral("Vantrel Tutorel"));
            EXPECT_EQ(message->icon, MessageIcon::Information);
        }
    }
}

TEST(IOWizardPlan, FrequencyModeOutput)
{
    PlanFixture f;
    f.load({1, 1, 0, 0});
    f.chooseSource(12);
    // Changed after the source was chosen; ApplySettings still uses the new Max.
    f.at(12).Max = 10000;
    f.typeOutputRows("0", "2000");
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(89, 12, true), marked(90, 0), marked(96, 0), marked(95, 10000)}));
    f.at(12).Max = 100;
    f.typeOutputRows("200", "2000");
    const WritePlan plan = f.wizard.ApplySettings();
    // With Max 100, 200 Hz becomes a bias of 1000 and the gain lands at 20000 along with a
    // message.
    EXPECT_EQ(writesOf(plan), (std::vector<WriteValue>{marked(89, 12, true), marked(90, 0), marked(96, 1000),
                                                       marked(95, 20000)}));
    // In frequency mode the message comes after the selector, the mode and the bias, at index 3.
    const auto* message = std::get_if<ShowMessage>(&plan[3]);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text.endsWith(QStringLiteral("desired level of 2000 Hertz.")));
}

TEST(IOWizardPlan, OnAndOffValueOutputs)
{
    PlanFixture f;
    f.load({1, 1, 0, 1}, true);  // digital mode, online
    f.chooseSource(12);
    f.typeOutputRows("30", "10");
    // Digital mode first writes the mode (90 set to 1), then the selector without links because
    // the test is online, then the on and off values, then 91.
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(90, 1, true), marked(89, 12, false), marked(92, 30), marked(93, 10),
                                       marked(91, 1)}));

    // Relay 2 from a named source: list positions.
    f.wizard.selectOutputType(OutputKind::Relay);
    f.wizard.selectOutput(1);
    ASSERT_TRUE(f.s().outputView.rows[0].listShown);
    // Relay 2's source has named values, so the rows are lists and positions 1 and 0 are written.
    f.wizard.chooseOutputBiasGain(0, 1);
    f.wizard.chooseOutputBiasGain(1, 0);
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(70, 242, false), marked(76, 1), marked(79, 0), marked(73, 1)}));

    // Relay 1 from a source with one decimal place: 50.7 shows 51 and 510 is written.
    f.at(12).Attributes = (f.at(12).Attributes & ~AttrDecimals) | 1u;
    f.wizard.selectOutput(0);
    f.chooseSource(12);
    f.typeOutputRows("50.7", "20");
    // Leaving the box rounds 50.7 to the source's shown precision, 51, and one decimal place
    // writes it as 510; 20 likewise becomes 200.
    f.wizard.outputBiasGainLostFocus(0);
    EXPECT_EQ(f.s().outputBiasGainText[0], QStringLiteral("51"));
    EXPECT_EQ(writesOf(f.wizard.ApplySettings()),
              (std::vector<WriteValue>{marked(69, 12, false), marked(75, 510), marked(78, 200), marked(72, 1)}));
}

TEST(IOWizardPlan, OnlyTheChosenDirectionIsWritten)
{
    PlanFixture f;
    // The input entries made below are dropped, because switching to outputs limits the plan to
    // analog output 1's selector, bias, gain and 87.
    f.load({0, 0, 2, 0});  // opened on analog input 3
    f.typeCalibration("0", "4095");
    f.typeInputRows("0", "100");
    f.wizard.selectDirection(IODirection::Outputs);
    f.typeOutputRows("0", "10");
    const auto writes = writesOf(f.wizard.ApplySettings());
    std::vector<int> tags;
    for (const WriteValue& w : writes)
        tags.push_back(w.tag);
    EXPECT_EQ(tags, (std::vector<int>{81, 85, 83, 87}));
}

TEST(IOWizardPlan, TheSaveCommandComesLastOnlyOnlineWithTheBoxChecked)
{
    struct Case {
        bool online;
        bool checked;
        bool saved;
    };
    // Only the online and checked case adds the save; online but unchecked, or checked but
    // offline, adds nothing.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        PlanFixture f;
        f.load({0, 1, 0, 0}, c.online);
        f.wizard.chooseInputBiasGain(0, 0);
        f.wizard.chooseInputBiasGain(1, 1);
        f.wizard.setSaveDriveParameters(c.checked);
        const WritePlan plan = f.wizard.ApplySettings();
        ASSERT_GE(plan.size(), 2u);
        const auto* last = std::get_if<ClearDriveChanged>(&plan.back());
        // The save write comes just before the final clear-changed step.
        const auto* save = std::get_if<WriteValue>(&plan[plan.size() - 2]);
        EXPECT_EQ(last != nullptr, c.saved);
        if (c.saved) {
            ASSERT_NE(save, nullptr);
            // The save command is a plain write of 1 to tag 406, with neither flag set.
            EXPECT_EQ(*save, (WriteValue{406, 1, false, false}));
        }
    }
}

TEST(IOWizardPlan, FinishRunsOnlyFromTheLastPageAndThePlanReachesTheTable)
{
    PlanFixture f;
    f.load({1, 2, 0, 0});  // relay output 1, offline
    // On page 0 finish yields nothing.
    EXPECT_FALSE(f.wizard.finish());
    // Bounds that admit the levels 5 and 2, so every check on the relay path passes.
    f.at(12).Min = 0;
    f.at(12).Max = 100;
    f.chooseSource(12);
    f.typeOutputRows("5", "2");
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(f.wizard.next().passed);
    // The relay path is 0, 1, 7, 8, 9, 10, so five Next calls reach the last page.
    ASSERT_EQ(f.page(), 10);
    const auto plan = f.wizard.finish();
    ASSERT_TRUE(plan);
    // Running the plan against the model puts the values into the parameter table.
    wizards::runWritePlan(*plan, f.model, QStringLiteral("I/O Wizard: Finish"));
    EXPECT_EQ(f.at(69).Value, 12);
    EXPECT_EQ(f.at(75).Value, 5);
    EXPECT_EQ(f.at(78).Value, 2);
    EXPECT_EQ(f.at(72).Value, 1);
    // Within its limits the plan shows no message.
    EXPECT_TRUE(f.takeMessages().empty());
}

}  // namespace
}  // namespace vantrel::test
