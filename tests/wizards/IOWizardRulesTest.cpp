// The I/O wizard's live rules: the load's preselection, the paths, the click cascades of the
// selection pages, the directions kept apart, the calibration page and the bias and gain pages
// with their checks.
#include "wizards/IOWizardFixture.h"

#include "model/ValueText.h"

#include <algorithm>

namespace vantrel::test {
namespace {

using wizards::InputKind;
using wizards::IOBox;
using wizards::IOBoxRef;
using wizards::IODirection;
using wizards::OutputKind;

// Load -----------------------------------------------------------------------------------------

TEST(IOWizardLoad, FromTheMenuRightAfterStartItOpensOnAnalogInput1VoltageUnipolar)
{
    IOWizardFixture f;
    f.load();
    EXPECT_EQ(f.page(), 0);
    EXPECT_EQ(f.s().direction, IODirection::Inputs);
    EXPECT_EQ(f.s().inputKind, InputKind::Analog);
    EXPECT_EQ(f.s().inputIndex, 0);
    EXPECT_EQ(f.s().analogType, 1);
    EXPECT_EQ(f.s().polarity, 0);
    // Analog input n uses selector 22 + n, so input 1 is 23 and input 3 is 25.
    EXPECT_EQ(f.s().DestSelectParam, 23);
    EXPECT_EQ(f.s().DestParam, 217);  // the factory wiring, chosen without a click
    EXPECT_EQ(IOWizardFixture::chosenTag(f.s().destinations), 217);
    EXPECT_EQ(f.s().CalMin, 0);
    // Unipolar voltage calibrates over 0 to 4095 counts with a 10 V full scale.
    EXPECT_EQ(f.s().CalMax, 4095);
    EXPECT_EQ(f.s().FullScale, 10);
    EXPECT_EQ(f.s().rangeText, QStringLiteral("Maximum Range: 0V to +10V"));
    // The output pages got their defaults as well.
    EXPECT_EQ(f.s().outputKind, OutputKind::Analog);
    // The output side comes loaded with analog output 1, selector 81, already set up.
    EXPECT_EQ(f.s().SourceSelectParam, 81);
    EXPECT_EQ(f.s().SourceParam, 193);
    EXPECT_TRUE(f.s().AllowActualToCal);
    EXPECT_TRUE(f.s().AllowCalToActual);
    // The save box starts unchecked.
    EXPECT_FALSE(f.s().saveDriveParameters);
}

TEST(IOWizardLoad, BlockWindowArgumentsPreselectTheirInputOrOutput)
{
    // Fields in order: the load arguments (direction, type, index, mode), then the expected
    // direction, kind, index, selector and, for outputs only, the bias and gain tags.
    struct Case {
        IOWizardArgs args;
        IODirection direction;
        int kind;
        int index;
        int selector;
        int bias;  // outputs only
        int gain;
    };
    // The table gives these tags: digital input n uses selector n, analog output n uses 80 + n
    // with bias 84 + n and gain 82 + n, relay n uses 68 + n with bias 74 + n and gain 77 + n, and
    // the frequency/digital output switches between 96/95 and 92/93 by mode.
    const Case cases[] = {
        {{0, 0, 2, 0}, IODirection::Inputs, 0, 2, 25, 0, 0},   // analog input 3
        {{0, 1, 6, 0}, IODirection::Inputs, 1, 6, 7, 0, 0},    // digital input 7
        {{0, 2, 0, 0}, IODirection::Inputs, 2, 0, 63, 0, 0},   // frequency input
        {{1, 0, 1, 0}, IODirection::Outputs, 0, 1, 82, 86, 84},  // analog output 2
        {{1, 1, 0, 0}, IODirection::Outputs, 1, 0, 89, 96, 95},  // frequency mode
        {{1, 1, 0, 1}, IODirection::Outputs, 1, 0, 89, 92, 93},  // digital mode
        {{1, 2, 2, 0}, IODirection::Outputs, 2, 2, 71, 77, 80},  // relay output 3
    };
    for (const Case& c : cases) {
        IOWizardFixture f;
        f.load(c.args);
        SCOPED_TRACE(testing::Message() << "type " << int(c.args.WizardIOType) << " index " << int(c.args.WizardIOIndex));
        EXPECT_EQ(f.s().direction, c.direction);
        if (c.direction == IODirection::Inputs) {
            EXPECT_EQ(static_cast<int>(f.s().inputKind), c.kind);
            EXPECT_EQ(f.s().inputIndex, c.index);
            EXPECT_EQ(f.s().DestSelectParam, c.selector);
            // The side that was not asked for keeps its defaults.
            EXPECT_EQ(f.s().outputIndex, 0);
        } else {
            EXPECT_EQ(static_cast<int>(f.s().outputKind), c.kind);
            EXPECT_EQ(f.s().outputIndex, c.index);
            EXPECT_EQ(f.s().SourceSelectParam, c.selector);
            EXPECT_EQ(f.s().BiasParam, c.bias);
            EXPECT_EQ(f.s().GainParam, c.gain);
            EXPECT_EQ(f.s().inputIndex, 0);
            EXPECT_EQ(f.s().DestSelectParam, 23);
        }
    }
}

TEST(IOWizardLoad, TheFrequencyInputKeepsItsLimitsAlthoughVoltageAndUnipolarAreChosenAfterIt)
{
    IOWizardFixture f;
    f.load({0, 2, 0, 0});
    // The voltage and unipolar defaults still get applied after the frequency input, yet its 0 to
    // 60000 limits win and only input 1 stays enabled.
    EXPECT_EQ(f.s().analogType, 1);
    EXPECT_EQ(f.s().CalMin, 0);
    EXPECT_EQ(f.s().CalMax, 60000);
    EXPECT_EQ(f.s().inputEnabled, (std::array<bool, 7>{true, false, false, false, false, false, false}));
}

TEST(IOWizardLoad, ArgumentsWithoutAnOptionCountAsZero)
{
    // Each case lies outside its range: direction 2, type 3, analog input 6, a second frequency
    // input, a third analog output, a second frequency/digital output.
    const IOWizardArgs cases[] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 5, 0}, {0, 2, 1, 0}, {1, 0, 2, 0}, {1, 1, 1, 0}};
    for (const IOWizardArgs& args : cases) {
        IOWizardFixture f;
        f.load(args);
        SCOPED_TRACE(testing::Message() << int(args.WizardIODirection) << " " << int(args.WizardIOType) << " "
                                        << int(args.WizardIOIndex));
        const bool outputs = args.WizardIODirection == 1;
        EXPECT_EQ(f.s().direction, outputs ? IODirection::Outputs : IODirection::Inputs);
        EXPECT_EQ(outputs ? f.s().outputIndex : f.s().inputIndex, 0);
        // An unknown type falls back to analog.
        if (args.WizardIOType > 2) {
            EXPECT_EQ(f.s().inputKind, InputKind::Analog);
        }
    }
    IOWizardFixture f;
    // Mode 7 is treated as 0, frequency mode, so the bias tag is 96.
    f.load({1, 1, 0, 7});  // only 1 is digital
    EXPECT_EQ(f.s().freqDigMode, 0);
    EXPECT_EQ(f.s().BiasParam, 96);
}

// Paths ----------------------------------------------------------------------------------------

struct PathCase {
    // The load arguments and the pages Next should visit, in order.
    IOWizardArgs args;
    std::vector<int> pages;
};

TEST(IOWizardPaths, NextRunsThePathOfEachKindAndBackRetracesIt)
{
    // Digital inputs skip pages 4 and 5, the frequency input skips page 4, and every output kind
    // goes 0, 1, 7, 8, 9, 10.
    const PathCase cases[] = {
        {{0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 10}},
        {{0, 1, 0, 0}, {0, 1, 2, 3, 6, 10}},
        {{0, 2, 0, 0}, {0, 1, 2, 3, 5, 6, 10}},
        {{1, 0, 0, 0}, {0, 1, 7, 8, 9, 10}},
        {{1, 2, 1, 0}, {0, 1, 7, 8, 9, 10}},
    };
    for (const PathCase& c : cases) {
        IOWizardFixture f;
        f.load(c.args);
        SCOPED_TRACE(testing::Message() << int(c.args.WizardIODirection) << " " << int(c.args.WizardIOType));
        // Entries every check accepts.
        f.wizard.setCalText(0, QStringLiteral("0"));
        f.wizard.setCalText(1, QStringLiteral("1000"));
        for (int row = 0; row < 2; ++row) {
            f.wizard.setInputBiasGainText(row, QStringLiteral("0"));
            f.wizard.chooseInputBiasGain(row, row);
            f.wizard.setOutputBiasGainText(row, QStringLiteral("1"));
            f.wizard.chooseOutputBiasGain(row, row);
        }
        std::vector<int> seen{f.page()};
        while (f.page() != 10) {
            ASSERT_TRUE(f.wizard.next().passed) << "page " << f.page() << " "
                                                 << (f.fakes.messages.shown().empty() ? QString() : f.fakes.messages.shown().back().text).toStdString();
            seen.push_back(f.page());
        }
        EXPECT_EQ(seen, c.pages);
        EXPECT_TRUE(f.wizard.frame().buttons().finish);
        std::vector<int> back{f.page()};
        while (f.page() != 0) {
            f.wizard.back();
            back.push_back(f.page());
        }
        // Back visits the same pages in reverse.
        EXPECT_EQ(back, std::vector<int>(c.pages.rbegin(), c.pages.rend()));
        EXPECT_TRUE(f.takeMessages().empty());
    }
}

TEST(IOWizardPaths, NextOnPage1ChecksNothingAndOutputsGoStraightToPage7)
{
    IOWizardFixture f;
    f.load();
    // Page 0's Next only moves on; the direction chosen after that still decides where page 1
    // leads.
    f.wizard.next();
    f.wizard.selectDirection(IODirection::Outputs);
    EXPECT_TRUE(f.wizard.next().passed);
    EXPECT_EQ(f.page(), 7);
    EXPECT_TRUE(f.takeMessages().empty());
    f.wizard.back();
    EXPECT_EQ(f.page(), 1);
}

// Click cascades -------------------------------------------------------------------------------

TEST(IOWizardCascades, InputTypeAndNumberLocks)
{
    IOWizardFixture f;
    f.load();
    // Analog input 5 is voltage-only.
    f.wizard.selectAnalogType(0);
    // Analog input 5 forces voltage and locks the type; another input unlocks it.
    f.wizard.selectInput(4);
    EXPECT_EQ(f.s().analogType, 1);
    EXPECT_FALSE(f.s().analogTypeEnabled);
    f.wizard.selectInput(2);
    EXPECT_TRUE(f.s().analogTypeEnabled);
    // Analog 5, then digital 3, then analog again: input 3 chosen, the type free.
    f.wizard.selectInput(4);
    f.wizard.selectInputType(InputKind::Digital);
    f.wizard.selectInput(2);
    f.wizard.selectInputType(InputKind::Analog);
    // Input 3 exists for both kinds, so it is kept across the type switch.
    EXPECT_EQ(f.s().inputIndex, 2);
    EXPECT_TRUE(f.s().analogTypeEnabled);
    EXPECT_EQ(f.s().DestSelectParam, 25);
    // Digital 7, then analog: input 1 chosen, 6 and 7 greyed, the list of selector 23.
    f.wizard.selectInputType(InputKind::Digital);
    f.wizard.selectInput(6);
    EXPECT_EQ(f.s().DestSelectParam, 7);
    f.wizard.selectInputType(InputKind::Analog);
    // Analog has only five inputs, so index 6 goes back to input 1 and the selector list is
    // rebuilt for 23 with its current line chosen.
    EXPECT_EQ(f.s().inputIndex, 0);
    EXPECT_EQ(f.s().inputEnabled, (std::array<bool, 7>{true, true, true, true, true, false, false}));
    EXPECT_EQ(f.s().DestSelectParam, 23);
    EXPECT_EQ(IOWizardFixture::chosenTag(f.s().destinations), 217);
}

TEST(IOWizardCascades, CalibrationLimitsFollowTheLatestChoices)
{
    IOWizardFixture f;
    f.load();
    f.wizard.selectInputType(InputKind::Frequency);
    EXPECT_EQ(f.s().CalMax, 60000);
    EXPECT_EQ(f.s().DestSelectParam, 63);
    // With frequency chosen, page 4 changes nothing, but the choice stays for when analog is
    // picked again.
    f.wizard.selectAnalogType(0);  // page 4 stays chosen for a later analog input
    EXPECT_EQ(f.s().CalMax, 60000);
    f.wizard.selectInputType(InputKind::Analog);
    EXPECT_EQ(f.s().CalMin, 0);
    EXPECT_EQ(f.s().CalMax, 4095);
    // Current unipolar: 0 to 4095 counts over a 20 mA full scale.
    EXPECT_EQ(f.s().FullScale, 20);
    f.wizard.selectAnalogType(1);
    f.wizard.selectPolarity(1);
    EXPECT_EQ(f.s().rangeText, QStringLiteral("Maximum Range: -10V to +10V"));
    EXPECT_EQ(f.s().CalMin, -2048);
    // Bipolar voltage: -2048 to 2047 counts over 10 V.
    EXPECT_EQ(f.s().CalMax, 2047);
    EXPECT_EQ(f.s().FullScale, 10);
}

TEST(IOWizardCascades, OutputTypeNumberAndModeChooseTheTags)
{
    IOWizardFixture f;
    f.load();
    // Relay 3, then analog: output 1, output 3 greyed, selector 81 with its present source.
    f.wizard.selectOutputType(OutputKind::Relay);
    f.wizard.selectOutput(2);
    EXPECT_EQ(f.s().SourceSelectParam, 71);
    f.wizard.selectOutputType(OutputKind::Analog);
    // Analog has two outputs, so relay 3 goes back to output 1.
    EXPECT_EQ(f.s().outputIndex, 0);
    EXPECT_EQ(f.s().outputEnabled, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(f.s().SourceSelectParam, 81);
    EXPECT_EQ(IOWizardFixture::chosenTag(f.s().sources), 193);
    EXPECT_EQ(f.s().BiasParam, 85);
    EXPECT_EQ(f.s().GainParam, 83);
    // Analog 2, then relay: output 2 stays.
    f.wizard.selectOutput(1);
    f.wizard.selectOutputType(OutputKind::Relay);
    // Relay has output 2 as well, so index 1 is kept.
    EXPECT_EQ(f.s().outputIndex, 1);
    EXPECT_EQ(f.s().SourceSelectParam, 70);
    EXPECT_EQ(f.s().BiasParam, 76);
    EXPECT_EQ(f.s().GainParam, 79);
    EXPECT_FALSE(f.s().freqDigModeEnabled);
    // Frequency/digital: output 1 only, the mode switches the tags and page 9.
    f.wizard.selectOutputType(OutputKind::FreqDigital);
    EXPECT_EQ(f.s().outputEnabled, (std::array<bool, 3>{true, false, false}));
    EXPECT_TRUE(f.s().freqDigModeEnabled);
    EXPECT_EQ(f.s().BiasParam, 96);
    EXPECT_EQ(f.s().GainParam, 95);
    EXPECT_EQ(f.s().outputView.rows[0].caption, QStringLiteral("Bias"));
    // Mode 1 moves bias and gain to 92 and 93 and renames the first row.
    f.wizard.selectFreqDigMode(1);
    EXPECT_EQ(f.s().BiasParam, 92);
    EXPECT_EQ(f.s().GainParam, 93);
    EXPECT_EQ(f.s().outputView.rows[0].caption, QStringLiteral("On Value"));
    // The source list leaves out the selector itself; a chosen line sets the source.
    f.wizard.selectOutputType(OutputKind::Relay);
    // The source list never offers the selector itself.
    EXPECT_EQ(std::count(f.s().sources.tags.begin(), f.s().sources.tags.end(), f.s().SourceSelectParam), 0);
    f.wizard.selectSource(IOWizardFixture::lineOf(f.s().sources, 12));
    EXPECT_EQ(f.s().SourceParam, 12);
}

TEST(IOWizardCascades, OutputListsOfferReadOnlyParametersAndInputListsDoNot)
{
    IOWizardFixture f;
    f.load();
    const auto has = [](const LinkChoices& c, int tag) { return std::count(c.tags.begin(), c.tags.end(), tag) > 0; };
    // Input lists drop read-only parameters, while output source lists offer them.
    EXPECT_FALSE(has(f.s().destinations, 139));  // read-only
    EXPECT_TRUE(has(f.s().sources, 139));
}

TEST(IOWizardCascades, TheDirectionsKeepTheirOwnNumbers)
{
    IOWizardFixture f;
    f.load({0, 0, 2, 0});  // analog input 3
    f.wizard.selectDirection(IODirection::Outputs);
    f.wizard.selectOutputType(OutputKind::Analog);
    EXPECT_EQ(f.s().outputIndex, 0);
    EXPECT_EQ(f.s().SourceSelectParam, 81);
    // Changing the direction leaves the input side's index and selector as they were.
    EXPECT_EQ(f.s().inputIndex, 2);
    EXPECT_EQ(f.s().DestSelectParam, 25);
}

TEST(IOWizardCascades, AnInputWhoseSelectorNamesNoLineKeepsItsOwnRoutingNotTheLastOne)
{
    IOWizardFixture f;
    f.load();  // analog input 1 -> 217
    EXPECT_EQ(f.s().DestParam, 217);
    // Input 2's selector names a read-only parameter, which is no line of the list.
    f.at(24).Value = 139;
    f.wizard.selectInput(1);
    EXPECT_FALSE(f.s().destinations.selected);
    EXPECT_EQ(f.s().DestParam, 139);
    EXPECT_TRUE(f.s().inputView.rows[0].instruction.contains(f.at(139).Name));
    // Outside the table counts as 0, as the link rules treat it.
    f.at(25).Value = 30000;
    f.wizard.selectInput(2);
    EXPECT_EQ(f.s().DestParam, 0);
    // Outputs: a source selector naming itself.
    f.at(82).Value = 82;
    f.wizard.selectOutput(1);
    EXPECT_FALSE(f.s().sources.selected);
    EXPECT_EQ(f.s().SourceParam, 82);
}

// Page 5 ---------------------------------------------------------------------------------------

TEST(IOWizardCalibration, CountsAndLevelsFollowEachOtherWithoutEcho)
{
    IOWizardFixture f;
    f.load();
    // Current unipolar turns mA into counts at 4095 per 20: 4 x 4095 / 20 = 819.
    f.wizard.selectAnalogType(0);  // current, unipolar: 4095 counts are 20 mA
    f.wizard.setActualText(0, QStringLiteral("4"));
    EXPECT_EQ(f.s().calText[0], QStringLiteral("819"));
    EXPECT_EQ(f.s().actualText[0], QStringLiteral("4"));
    f.wizard.setCalText(1, QStringLiteral("4095"));
    EXPECT_EQ(f.s().actualText[1], QStringLiteral("20.00"));
    f.wizard.setActualText(1, QStringLiteral("10"));
    // 10 x 4095 / 20 = 2047.5, rounded away from zero.
    EXPECT_EQ(f.s().calText[1], QStringLiteral("2048"));  // 2047.5, halves away from zero
    f.wizard.setActualText(0, QStringLiteral("4.04"));
    // 4.04 x 4095 / 20 = 827.19 gives 827; each edit updates the other box but does not echo into
    // the box being typed in.
    EXPECT_EQ(f.s().calText[0], QStringLiteral("827"));
    f.wizard.actualLostFocus(0);
    // Leaving the box formats the level to one decimal, and the counts are worked out again from
    // 4.0, back to 819.
    EXPECT_EQ(f.s().actualText[0], QStringLiteral("4.0"));
    EXPECT_EQ(f.s().calText[0], QStringLiteral("819"));
    f.wizard.setActualText(0, QStringLiteral("abc"));
    // Text that is not a number leaves the counts untouched.
    EXPECT_EQ(f.s().calText[0], QStringLiteral("819"));
    // Voltage, unipolar: 3 V gives 1229 (1228.5).
    f.wizard.selectAnalogType(1);
    f.wizard.setActualText(0, QStringLiteral("3"));
    // 3 x 4095 / 10 = 1228.5, rounded up to 1229.
    EXPECT_EQ(f.s().calText[0], QStringLiteral("1229"));
    // Bipolar: -10 V gives -2047 counts, -2048 counts show in full as -10.00.
    f.wizard.selectPolarity(1);
    f.wizard.setActualText(0, QStringLiteral("-10"));
    // Bipolar levels use 2047 counts per full scale: -10 x 2047 / 10 = -2047.
    EXPECT_EQ(f.s().calText[0], QStringLiteral("-2047"));
    f.wizard.setCalText(0, QStringLiteral("-2048"));
    // -2048 x 10 / 2047 = -10.005, which displays as -10.00.
    EXPECT_EQ(f.s().actualText[0], QStringLiteral("-10.00"));
    // A choice on page 4 recomputes the levels from the counts.
    f.wizard.selectAnalogType(0);
    // Current bipolar: -2048 x 20 / 2047 = -20.0098, shown as -20.01.
    EXPECT_EQ(f.s().actualText[0], QStringLiteral("-20.01"));
}

TEST(IOWizardCalibration, TheLoadConvertsNothing)
{
    IOWizardFixture f;
    f.load({0, 2, 0, 0});
    // Load leaves both calibration boxes empty; nothing is converted until something is typed.
    EXPECT_TRUE(f.s().calText[0].isEmpty());
    EXPECT_TRUE(f.s().actualText[0].isEmpty());
}

TEST(IOWizardCalibration, InstructionsAndAutoButtonsByInputAndLinkState)
{
    struct Case {
        IOWizardArgs args;
        int analogType;
        int polarity;
        bool online;
        const char* instruction;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 1, 0, false, "Enter the 0% (minimum) and 100% (maximum) voltage levels."},
        {{0, 0, 0, 0}, 0, 1, false, "Enter the 0% (zero current) level and 100% (maximum) current levels."},
        {{0, 0, 0, 0}, 0, 0, true,
         "Adjust external current signal to 0.0 mA (or minimum current level) and click 0% Auto. Then, adjust current "
         "signal to maximum and click 100% Auto."},
        {{0, 0, 0, 0}, 1, 1, true,
         "Adjust external voltage signal to 0.0 V and click 0% Auto. Then, adjust voltage signal to maximum and click "
         "100% Auto."},
        {{0, 2, 0, 0}, 1, 0, false, "Enter the minimum and maximum frequency levels."},
    };
    for (const Case& c : cases) {
        IOWizardFixture f;
        f.load(c.args);
        f.wizard.selectAnalogType(c.analogType);
        f.wizard.selectPolarity(c.polarity);
        // Set after load but before the pages are walked, so the calibration page picks up the
        // link state on entry.
        f.fakes.online.online = c.online;
        // Walks forward no more than six times, stopping on page 5; a failing check would hold the
        // page and the assertion reports its message.
        for (int k = 0; k < 6 && f.page() != 5; ++k)
            f.wizard.next();
        ASSERT_EQ(f.page(), 5) << (f.fakes.messages.shown().empty() ? QString() : f.fakes.messages.shown().back().text).toStdString();
        EXPECT_EQ(f.s().calibration.instruction, QString::fromLatin1(c.instruction));
        EXPECT_EQ(f.s().calibration.autoEnabled, c.online);
        const bool frequency = c.args.WizardIOType == 2;
        // The frequency input hides the level boxes and measures in Hertz; it watches tag 164,
        // analog inputs watch 139.
        EXPECT_EQ(f.s().calibration.levelBoxesShown, !frequency);
        EXPECT_EQ(f.s().calibration.calUnit, frequency ? QStringLiteral("Hertz") : QStringLiteral("Calibration"));
        EXPECT_EQ(f.s().MonitorParam, frequency ? 164 : 139);
    }
}

TEST(IOWizardCalibration, ThePollDemandIsRaisedOnceAndReleasedOnEveryWayOut)
{
    enum class Way { Back, Next, Close, Destroy };
    for (Way way : {Way::Back, Way::Next, Way::Close, Way::Destroy}) {
        IOWizardFixture f;
        // Starting at 2 rather than 0 shows that the page adds one to the existing count and takes
        // exactly one away.
        f.at(141).ReadFlag = 2;
        {
            wizards::IOWizard wizard(f.model);
            f.state.WizardIOArgs = {0, 0, 2, 0};
            wizard.load();
            for (int k = 0; k < 5; ++k)
                ASSERT_TRUE(wizard.next().passed);
            ASSERT_EQ(wizard.frame().CurrentStep(), 5);
            // Analog input 3 raises the poll demand on 141 and starts its timer on entry.
            EXPECT_EQ(f.at(141).ReadFlag, 3);
            EXPECT_TRUE(wizard.state().calibration.timerRunning);
            // Valid counts, so Next can leave the page.
            wizard.setCalText(0, QStringLiteral("0"));
            wizard.setCalText(1, QStringLiteral("4095"));
            switch (way) {
            case Way::Back: wizard.back(); break;
            case Way::Next: ASSERT_TRUE(wizard.next().passed); break;
            case Way::Close: wizard.close(); break;
            case Way::Destroy: break;
            }
            if (way != Way::Destroy) {
                EXPECT_EQ(f.at(141).ReadFlag, 2);
                EXPECT_FALSE(wizard.state().calibration.timerRunning);
                wizard.close();
                // A second close does not lower the count again.
                EXPECT_EQ(f.at(141).ReadFlag, 2);
            }
        }
        // Destroying the wizard also gives the demand back when nothing else did.
        EXPECT_EQ(f.at(141).ReadFlag, 2);
    }
}

TEST(IOWizardCalibration, AutoTakesTheLiveValueTheSecondAsItsMagnitude)
{
    IOWizardFixture f;
    f.load({0, 0, 0, 0}, true);
    for (int k = 0; k < 5; ++k)
        f.wizard.next();
    // The status text reads the value in the table, so setting it directly here is enough.
    f.at(139).Value = -1500;
    EXPECT_EQ(f.wizard.statusText(), QStringLiteral("-1500"));
    f.wizard.recordAuto(0);
    f.wizard.recordAuto(1);
    EXPECT_EQ(f.s().calText[0], QStringLiteral("-1500"));
    // The second Auto stores the magnitude, 1500.
    EXPECT_EQ(f.s().calText[1], QStringLiteral("1500"));
    // 1500 x 10 / 4095 = 3.66 V for unipolar voltage.
    EXPECT_EQ(f.s().actualText[1], QStringLiteral("3.66"));
}

TEST(IOWizardCalibration, TheChecksWithTheirMessagesAndFocus)
{
    struct Case {
        const char* low;
        const char* high;
        bool passed;
        IOBoxRef focus;
        const char* message;
    };
    // Each case gives the entries, whether the check passes, the box that should get focus, and
    // the message expected.
    const Case cases[] = {
        {"", "4095", false, {IOBox::Cal, 0}, "Please enter a numerical value for the 0% Calibration."},
        {"5000", "4095", false, {IOBox::Cal, 0},
         "The valid 0% Calibration range for model Undefined is:\r\n  Min: 0\r\n  Max: 4095"},
        {"0", "x", false, {IOBox::Cal, 1}, "Please enter a numerical value for the 100% Calibration."},
        {"100", "100", false, {}, "The 100% ADC value must be greater than the 0% ADC value."},
        {"100.4", "100.5", false, {}, "The 100% ADC value must be greater than the 0% ADC value."},  // 100 and 100
        {"0", "4095", true, {}, nullptr},
    };
    for (const Case& c : cases) {
        IOWizardFixture f;
        f.load();
        f.wizard.setCalText(0, QString::fromLatin1(c.low));
        f.wizard.setCalText(1, QString::fromLatin1(c.high));
        // Validates page 5 directly, without going through Next.
        const auto check = f.wizard.ValidateStep(5);
        SCOPED_TRACE(c.low);
        EXPECT_EQ(check.passed, c.passed);
        EXPECT_EQ(check.focus, c.focus);
        const auto shown = f.takeMessages();
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, QStringLiteral("Vantrel Tutorel"));
            EXPECT_EQ(shown[0].text, QString::fromLatin1(c.message));
            // Failed checks show the title and an exclamation icon.
            EXPECT_EQ(shown[0].icon, MessageIcon::Exclamation);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST(IOWizardCalibration, ANegativeBipolarFullScalePassesAsWritten)
{
    IOWizardFixture f;
    f.load();
    f.wizard.selectPolarity(1);
    f.wizard.setCalText(0, QStringLiteral("-2000"));
    f.wizard.setCalText(1, QStringLiteral("-100"));
    // -100 is above -2000, so the ordering check passes although both levels are negative.
    EXPECT_TRUE(f.wizard.ValidateStep(5).passed);
}

// Page 3 ---------------------------------------------------------------------------------------

TEST(IOWizardDestination, AConflictAsksAndYesClearsTheOtherInputAtOnce)
{
    IOWizardFixture f;
    // Tag 3 is input 3's selector, and tag 2 belongs to digital input 2.
    f.load({0, 1, 2, 0});  // digital input 3
    f.at(2).Value = 100;   // digital input 2 drives 100
    f.wizard.selectDestination(IOWizardFixture::lineOf(f.s().destinations, 100));
    f.fakes.messages.answer(MessageResult::No);
    // Answering No keeps the page; Yes accepts it.
    EXPECT_FALSE(f.wizard.ValidateStep(3).passed);
    f.fakes.messages.answer(MessageResult::Yes);
    EXPECT_TRUE(f.wizard.ValidateStep(3).passed);
    const auto shown = f.takeMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Overwrite Destination Conflict?"));
    EXPECT_EQ(shown[0].text, f.at(2).Name + QStringLiteral(" is already set to (100) ") + f.at(100).Name +
                                 QStringLiteral(".\r\nOverwrite this input?"));
    // Yes clears the other input's selector right at the check, not at Finish.
    EXPECT_EQ(f.at(2).Value, 0);
}

// Pages 6 and 9 --------------------------------------------------------------------------------

TEST(IOWizardBiasGainPages, InputViewsByKindPolarityAndDestination)
{
    IOWizardFixture f;
    f.load({0, 1, 2, 0});  // digital input 3
    const auto& v = f.s().inputView;
    EXPECT_EQ(v.heading, QStringLiteral("Set Open and Closed Values."));
    EXPECT_EQ(v.rows[0].caption, QStringLiteral("Open Value"));
    EXPECT_EQ(v.rows[1].caption, QStringLiteral("Closed Value"));
    // Analog bipolar: the gain alone, moved to the first row's places.
    f.wizard.selectInputType(InputKind::Analog);
    f.wizard.selectInput(1);
    f.wizard.selectDestination(IOWizardFixture::lineOf(f.s().destinations, 217));
    f.wizard.selectPolarity(1);
    EXPECT_EQ(v.heading, QStringLiteral("Set Gain."));
    EXPECT_FALSE(v.rows[0].shown);
    EXPECT_TRUE(v.rows[1].shown);
    // Bipolar hides the bias row and moves the gain row into the first row's position, 1200 and
    // 720, up from 2280 and 1800.
    EXPECT_EQ(v.rows[1].top, 1200);
    EXPECT_EQ(v.rows[1].instructionTop, 720);
    EXPECT_EQ(v.rows[1].caption, QStringLiteral("Gain"));
    EXPECT_EQ(v.rows[1].instruction,
              QStringLiteral("What value do you wish Reference 0 to have when the input is at 100%?"));
    f.wizard.selectPolarity(0);
    EXPECT_EQ(v.heading, QStringLiteral("Set Bias and Gain."));
    EXPECT_TRUE(v.rows[0].shown);
    EXPECT_EQ(v.rows[1].top, 2280);
    EXPECT_EQ(v.rows[1].instructionTop, 1800);
    // The range line formats -10000 and 10000 using the destination's attributes.
    EXPECT_EQ(v.rangeLine, QStringLiteral("Valid Range: ") + FormatParameterValue(-10000, f.at(217).Attributes) +
                               QStringLiteral(" to ") + FormatParameterValue(10000, f.at(217).Attributes));
    // An enumerated destination: lists without a choice; a parameter-number one: no unit.
    f.wizard.setInputBiasGainText(0, QStringLiteral("5.00"));
    f.wizard.selectDestination(IOWizardFixture::lineOf(f.s().destinations, 22));  // Run Enable, Boolean
    EXPECT_TRUE(v.rows[0].listShown);
    EXPECT_EQ(v.listItems, (QStringList{QStringLiteral("False"), QStringLiteral("True")}));
    f.wizard.chooseInputBiasGain(0, 1);
    f.wizard.selectDestination(IOWizardFixture::lineOf(f.s().destinations, 22));
    // Choosing the destination again rebuilds the lists and drops the choice but keeps the typed
    // texts.
    EXPECT_FALSE(f.s().inputBiasGainChoice[0]);  // lost with the rebuild
    EXPECT_EQ(f.s().inputBiasGainText[0], QStringLiteral("5.00"));  // texts stay
    f.wizard.selectDestination(IOWizardFixture::lineOf(f.s().destinations, 1));
    EXPECT_FALSE(v.rows[0].listShown);
    // Destination 1 takes a parameter number, so its row has no list and no unit.
    EXPECT_TRUE(v.rows[0].units.isEmpty());
}

TEST(IOWizardBiasGainPages, InputChecksInOrderWithFocusAndTheIdenticalValuesQuestion)
{
    IOWizardFixture f;
    f.load();  // analog input 1 -> Reference 0, -100.00 to 100.00
    f.wizard.setInputBiasGainText(1, QStringLiteral("50"));
    auto check = f.wizard.ValidateStep(6);
    // Bias is checked before gain: an empty bias fails first, even though the gain of 50 is within
    // range.
    EXPECT_EQ(check.focus, (IOBoxRef{IOBox::InputBiasGainText, 0}));
    f.wizard.setInputBiasGainText(0, QStringLiteral("0"));
    f.wizard.setInputBiasGainText(1, QStringLiteral("150"));
    check = f.wizard.ValidateStep(6);
    // A gain of 150 is outside -100.00 to 100.00, so focus moves to the gain box.
    EXPECT_EQ(check.focus, (IOBoxRef{IOBox::InputBiasGainText, 1}));
    auto shown = f.takeMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Please enter a numerical value for the Bias."));
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("The valid Gain range")));
    f.wizard.inputBiasGainLostFocus(1);
    // Leaving the box formats the value to the destination's two decimals even when it is out of
    // range.
    EXPECT_EQ(f.s().inputBiasGainText[1], QStringLiteral("150.00"));

    // Lists: a choice is required, then identical values ask.
    f.wizard.selectDestination(IOWizardFixture::lineOf(f.s().destinations, 22));
    check = f.wizard.ValidateStep(6);
    // With a list destination, leaving a row unchosen fails and puts focus on that list.
    EXPECT_EQ(check.focus, (IOBoxRef{IOBox::InputBiasGainList, 0}));
    f.wizard.chooseInputBiasGain(0, 1);
    f.wizard.chooseInputBiasGain(1, 1);
    f.fakes.messages.answer(MessageResult::No);
    // Identical choices bring up a Yes/No question, and No keeps the page.
    EXPECT_FALSE(f.wizard.ValidateStep(6).passed);
    f.fakes.messages.answer(MessageResult::Yes);
    EXPECT_TRUE(f.wizard.ValidateStep(6).passed);
    shown = f.takeMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Please select a valid item from the Bias list."));
    EXPECT_EQ(shown[1].text, QStringLiteral("Typically the Open and Closed Values\r\nshould not have identical "
                                            "values.\r\n\r\nDo you want to proceed?"));
    EXPECT_EQ(shown[1].icon, MessageIcon::Question);
    // Bipolar: only the gain list counts.
    f.wizard.selectPolarity(1);
    check = f.wizard.ValidateStep(6);
    // After the polarity switch the check finds no gain choice, and the bias list is not checked
    // any more.
    EXPECT_EQ(check.focus, (IOBoxRef{IOBox::InputBiasGainList, 1}));
    EXPECT_EQ(f.takeMessages().at(0).text, QStringLiteral("Please select a valid item from the Gain list."));
}

TEST(IOWizardBiasGainPages, OutputViewsAndLevelChecks)
{
    IOWizardFixture f;
    f.load({1, 0, 0, 0});  // analog output 1 from Vel Feedback
    const auto& v = f.s().outputView;
    EXPECT_EQ(v.rows[0].instruction,
              QStringLiteral("Enter the desired output voltage level when the Vel Feedback parameter is at zero."));
    EXPECT_EQ(v.rows[1].units, QStringLiteral("Volts"));
    // Analog outputs are limited to -10 to +10 V whatever the source.
    EXPECT_EQ(v.rangeLine, QStringLiteral("Valid Range: -10 Volts to +10 Volts"));

    f.wizard.setOutputBiasGainText(0, QStringLiteral("5"));
    f.wizard.outputBiasGainLostFocus(0);
    // Leaving the box formats voltages with two decimals.
    EXPECT_EQ(f.s().outputBiasGainText[0], QStringLiteral("5.00"));
    f.wizard.setOutputBiasGainText(0, QStringLiteral("-10"));
    f.wizard.setOutputBiasGainText(1, QStringLiteral("10"));
    EXPECT_TRUE(f.wizard.ValidateStep(9).passed);
    // 10.01 V is over the limit, so focus goes to the gain box and the range message appears.
    f.wizard.setOutputBiasGainText(1, QStringLiteral("10.01"));
    auto check = f.wizard.ValidateStep(9);
    EXPECT_EQ(check.focus, (IOBoxRef{IOBox::OutputBiasGainText, 1}));
    EXPECT_EQ(f.takeMessages().at(0).text,
              QStringLiteral("The valid Gain range for model Undefined is:\r\n  Min: -10.00 Volts\r\n  Max: 10.00 Volts"));
    f.wizard.setOutputBiasGainText(0, QString());
    check = f.wizard.ValidateStep(9);
    EXPECT_EQ(check.focus, (IOBoxRef{IOBox::OutputBiasGainText, 0}));
    EXPECT_EQ(f.takeMessages().at(0).text, QStringLiteral("Please enter a numerical value for the Bias."));

    // Frequency mode: 0 to 2000 Hz, whole numbers on leaving the box.
    f.wizard.selectOutputType(OutputKind::FreqDigital);
    EXPECT_EQ(v.rangeLine, QStringLiteral("Valid Range: 0 to 2000 Hz"));
    f.wizard.setOutputBiasGainText(0, QStringLiteral("0"));
    f.wizard.setOutputBiasGainText(1, QStringLiteral("2000"));
    EXPECT_TRUE(f.wizard.ValidateStep(9).passed);
    f.wizard.setOutputBiasGainText(1, QStringLiteral("2000.6"));
    f.wizard.outputBiasGainLostFocus(1);
    // Frequency mode rounds to whole hertz on leaving the box; 2000.6 becomes 2001, which is then
    // beyond 2000 and fails.
    EXPECT_EQ(f.s().outputBiasGainText[1], QStringLiteral("2001"));
    EXPECT_FALSE(f.wizard.ValidateStep(9).passed);
    EXPECT_EQ(f.takeMessages().at(0).text,
              QStringLiteral("The valid Gain range for model Undefined is:\r\n  Min: 0 Hz\r\n  Max: 2000 Hz"));
    // Digital mode: the source's limits, not 2000 Hz.
    f.at(12).Min = 0;
    f.at(12).Max = 5000;
    f.wizard.selectFreqDigMode(1);
    f.wizard.selectSource(IOWizardFixture::lineOf(f.s().sources, 12));
    f.wizard.setOutputBiasGainText(0, QStringLiteral("3000"));
    f.wizard.setOutputBiasGainText(1, QStringLiteral("0"));
    EXPECT_TRUE(f.wizard.ValidateStep(9).passed);
    EXPECT_EQ(v.heading, QStringLiteral("Set On and Off Values."));
    EXPECT_EQ(v.rows[0].instruction, QStringLiteral("Enter the value that the Digital Input 5 Open Value parameter "
                                                    "must reach to turn on the digital output."));
}

TEST(IOWizardBiasGainPages, RelayWithANamedSourceUsesListsAndAsksAboutIdenticalValues)
{
    IOWizardFixture f;
    f.load({1, 2, 1, 0});  // relay output 2 from Run Status (Boolean)
    const auto& v = f.s().outputView;
    EXPECT_TRUE(v.rows[0].listShown);
    EXPECT_TRUE(v.rows[1].listShown);
    EXPECT_EQ(v.listItems, (QStringList{QStringLiteral("False"), QStringLiteral("True")}));
    EXPECT_EQ(v.rangeLine, QStringLiteral("Valid Range: False to True"));
    // A relay whose source has named values needs a list choice for each row; the first missing
    // one gets focus.
    EXPECT_EQ(f.wizard.ValidateStep(9).focus, (IOBoxRef{IOBox::OutputBiasGainList, 0}));
    f.wizard.chooseOutputBiasGain(0, 0);
    f.wizard.chooseOutputBiasGain(1, 0);
    f.fakes.messages.answer(MessageResult::No);
    // Equal on and off choices bring up the identical values question, and No fails the page.
    EXPECT_FALSE(f.wizard.ValidateStep(9).passed);
    const auto shown = f.takeMessages();
    EXPECT_EQ(shown.back().text, QStringLiteral("Typically the On and Off Values\r\nshould not have identical "
                                                "values.\r\n\r\nDo you want to proceed?"));
}

}  // namespace
}  // namespace vantrel::test
