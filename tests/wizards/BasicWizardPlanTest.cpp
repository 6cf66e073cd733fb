// What the basic wizard's Finish writes: the plan's steps in order with their values and flags,
// the save command and the reminder, and the plan run on a fresh model.
#include "wizards/BasicWizardFixture.h"

#include <algorithm>

namespace vantrel::test {
namespace {

using wizards::ClearDriveChanged;
using wizards::Feedback;
using wizards::OperatingMode;
using wizards::PlanStep;
using wizards::ShowMessage;
using wizards::WritePlan;
using wizards::WriteValue;

// Collects the tags of the WriteValue steps in plan order and skips every other kind of step. A
// test can then compare the write order against a list it builds itself.
std::vector<int> writtenTags(const WritePlan& plan)
{
    std::vector<int> tags;
    for (const PlanStep& step : plan)
        if (const auto* w = std::get_if<WriteValue>(&step))
            tags.push_back(w->tag);
    return tags;
}

// Returns the value of the first WriteValue for the tag, or nullopt when the plan has no write for
// it. Tests use the nullopt result to show that a tag was left out of the plan.
std::optional<std::int32_t> valueOf(const WritePlan& plan, int tag)
{
    for (const PlanStep& step : plan)
        if (const auto* w = std::get_if<WriteValue>(&step); w && w->tag == tag)
            return w->value;
    return std::nullopt;
}

// Returns the first ShowMessage step, or null when the plan has none, so a test can check the
// reminder's presence, text and position.
const ShowMessage* reminderOf(const WritePlan& plan)
{
    for (const PlanStep& step : plan)
        if (const auto* m = std::get_if<ShowMessage>(&step))
            return m;
    return nullptr;
}

// The wizard walked to its last page with the defaults and typed motor data.
struct PlanFixture : BasicWizardFixture {
    using BasicWizardFixture::BasicWizardFixture;
    // Drives a fresh wizard through a whole session: load with the given port state, pick the mode
    // and an optional feedback, type motor data with a tach rating of 60, walk to page 10, set the
    // save box and press Finish. Because the mode is chosen first, a later mode change cannot
    // clear the feedback picked here.
    WritePlan finishFrom(bool online, OperatingMode mode, std::optional<Feedback> feedback, bool save)
    {
        load(online);
        wizard.selectOperatingMode(mode);
        if (feedback)
            wizard.selectFeedback(*feedback);
        typeMotorData();
        wizard.setTachRating(QStringLiteral("60"));
        walkTo(10);
        wizard.setSaveDriveParameters(save);
        // Finish gives an optional plan, which is empty when the wizard refuses (see the
        // running-drive test below).
        auto plan = wizard.finish();
        EXPECT_TRUE(plan.has_value());
        // Returning an empty plan on failure lets the caller's size and tag checks fail, instead
        // of dereferencing an empty optional.
        return plan.value_or(WritePlan{});
    }
};

// The port is closed, the box is checked and the default feedback is kept. Each of the 31 writes
// is checked in order, each with markChanged true and applyLinks false, and tag 406 is absent
// because the port is closed.
TEST(BasicWizardPlan, StandardVelocityWithArmatureFeedbackOffline)
{
    PlanFixture f;
    const WritePlan plan = f.finishFrom(false, OperatingMode::StandardVelocity, std::nullopt, true);
    // Values are in hundredths of a percent where the later tests show it. 190 at 10000 and 191 at
    // -10000 are the forward and reverse max speeds at 100.00 percent of the motor speed. 339 at
    // 7500 is 75.00 percent of 8 amps.
    const std::vector<std::pair<int, std::int32_t>> expected = {
        {123, 25},   {128, 240},    {339, 7500},   {104, 0},   {329, 0},   {331, 1},   {125, 1750},
        {199, 1750}, {109, 0},      {110, 0},      {197, 0},   {127, 0},   {124, 2},   {190, 10000},
        {191, -10000}, {218, 0},    {219, 0},      {220, 0},   {221, 500}, {226, 50},  {227, 50},
        {228, 50},   {229, 50},     {307, 100},    {308, 100}, {309, 100}, {310, 100}, {245, 0},
        {232, 0},    {99, 15000},   {100, -15000},
    };
    // Matching sizes also show that no ClearDriveChanged or reminder step follows the 31 writes.
    ASSERT_EQ(plan.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan[i], PlanStep(WriteValue{expected[i].first, expected[i].second, true, false})) << "step " << i;
    }
}

// Runs each selectable mode, feedback, port state and save-box value: 8 mode and feedback pairs
// times 4 gives 32 runs. The expected order is built from blocks: the ten common tags, then the
// ConstantHp block only in that mode, the velocity block in every mode but Torque, then the shared
// tail, and 406 last.
TEST(BasicWizardPlan, ModesFeedbacksOnlineAndTheSaveBox)
{
    const std::vector<int> common = {123, 128, 339, 104, 329, 331, 125, 199, 109, 110};
    const std::vector<int> velocity = {197, 127, 124, 190, 191};
    const std::vector<int> constantHp = {423, 424, 248};
    const std::vector<int> tail = {218, 219, 220, 221, 226, 227, 228, 229, 307, 308, 309, 310, 245, 232, 99, 100};
    for (OperatingMode mode : {OperatingMode::StandardVelocity, OperatingMode::ConstantHp, OperatingMode::Torque}) {
        for (Feedback feedback : {Feedback::Armature, Feedback::Tachometer, Feedback::Encoder}) {
            if (mode == OperatingMode::ConstantHp && feedback == Feedback::Armature)
                continue;  // not selectable in that mode
            for (bool online : {false, true}) {
                for (bool save : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " feedback "
                                                      << static_cast<int>(feedback) << " online " << online
                                                      << " save " << save);
                    // A new fixture per combination keeps one run's choices from carrying into the
                    // next.
                    PlanFixture f;
                    const WritePlan plan = f.finishFrom(online, mode, feedback, save);
                    std::vector<int> tags = common;
                    if (mode == OperatingMode::ConstantHp)
                        tags.insert(tags.end(), constantHp.begin(), constantHp.end());
                    if (mode != OperatingMode::Torque)
                        tags.insert(tags.end(), velocity.begin(), velocity.end());
                    tags.insert(tags.end(), tail.begin(), tail.end());
                    // Tag 406 is written only when the port is open and the box is checked, so the
                    // box counts for nothing offline.
                    const bool saves = online && save;
                    if (saves)
                        tags.push_back(406);
                    EXPECT_EQ(writtenTags(plan), tags);

                    // Every write but the save marks the file changed; none applies link rules.
                    for (const PlanStep& step : plan) {
                        if (const auto* w = std::get_if<WriteValue>(&step)) {
                            // The save write, tag 406, is the only write whose markChanged is
                            // false.
                            EXPECT_EQ(w->markChanged, w->tag != 406) << w->tag;
                            EXPECT_FALSE(w->applyLinks) << w->tag;
                        }
                    }
                    // Tag 110 is 1 only in Torque mode. Tag 197 carries the feedback enum's
                    // integer value, so the enum's order is part of what gets written.
                    EXPECT_EQ(valueOf(plan, 110), mode == OperatingMode::Torque ? 1 : 0);
                    if (mode != OperatingMode::Torque) {
                        EXPECT_EQ(valueOf(plan, 197), static_cast<int>(feedback));
                    }

                    // The save is the last write, followed only by clearing DriveChanged (and
                    // the reminder).
                    const auto clear = std::find(plan.begin(), plan.end(), PlanStep(ClearDriveChanged{}));
                    // A ClearDriveChanged step is present exactly when the save write is.
                    EXPECT_EQ(clear != plan.end(), saves);
                    if (saves) {
                        // Makes the clear - 1 access below valid.
                        ASSERT_NE(clear, plan.begin());
                        // The step just before the clear is the save, with value 1 and both flags
                        // false, so DriveChanged is cleared only after the save is queued.
                        EXPECT_EQ(*(clear - 1), PlanStep(WriteValue{406, 1, false, false}));
                    }
                    const ShowMessage* reminder = reminderOf(plan);
                    // Only tachometer feedback adds a reminder, and when it is there it must be
                    // the plan's final step, after any save and clear.
                    EXPECT_EQ(reminder != nullptr, feedback == Feedback::Tachometer);
                    if (reminder) {
                        EXPECT_EQ(&std::get<ShowMessage>(plan.back()), reminder);
                    }
                }
            }
        }
    }
}

// Two sessions flip the fake port between load and Finish. The box's enabled state is fixed at
// load, while the port is read again at Finish, and either one being off drops tag 406.
TEST(BasicWizardPlan, TheSaveNeedsTheBoxEnabledAtLoadAndThePortOpenAtFinish)
{
    {
        // Loaded offline, the box stays disabled even when the port opens later.
        PlanFixture f;
        f.load(false);
        f.walkTo(10);
        f.fakes.online.online = true;
        f.wizard.setSaveDriveParameters(true);
        EXPECT_EQ(valueOf(*f.wizard.finish(), 406), std::nullopt);
    }
    {
        // Loaded online, the port closed before Finish.
        PlanFixture f;
        f.load(true);
        f.walkTo(10);
        f.fakes.online.online = false;
        f.wizard.setSaveDriveParameters(true);
        EXPECT_EQ(valueOf(*f.wizard.finish(), 406), std::nullopt);
    }
}

// In ConstantHp with encoder feedback, the base field 339 (7500) and the top field 424 (3750) are
// hundredths of a percent of 8 amps. Tags 423 and 248 come only from this mode's block, and 197 is
// 2, Encoder's enum value.
TEST(BasicWizardPlan, ConstantHpFieldCurrentsAsPercentOf8Amps)
{
    PlanFixture f;
    const WritePlan plan = f.finishFrom(false, OperatingMode::ConstantHp, Feedback::Encoder, false);
    EXPECT_EQ(valueOf(plan, 339), 7500);
    EXPECT_EQ(valueOf(plan, 424), 3750);
    EXPECT_EQ(valueOf(plan, 423), 1);
    EXPECT_EQ(valueOf(plan, 248), 1);
    EXPECT_EQ(valueOf(plan, 197), 2);
}

TEST(BasicWizardPlan, PercentTextsAvoidBinaryArtefacts)
{
    PlanFixture f;
    f.load();
    f.typeMotorData();
    f.wizard.setMotorData(3, QStringLiteral("2.3"));  // 28.749999999999996 percent
    // 2.3 / 8 = 28.75 percent, yet the binary product is just under that (see the existing
    // comment). The write must still be 2875, not 2874.
    EXPECT_EQ(valueOf(f.wizard.ApplySettings(), 339), 2875);
}

// With option 1 the max speeds are written as hundredths of a percent of the motor speed. For
// example, 875 / 1750 = 50 percent gives 5000, -1312.5 / 1750 = -75 percent gives -7500, and 1000
// / 1750 gives 5714.
TEST(BasicWizardPlan, MaxSpeedsAsPercentOfTheMotorSpeed)
{
    struct Case {
        const char* speed;
        const char* forward;
        const char* reverse;
        std::optional<std::int32_t> tag190, tag191;
    };
    const Case cases[] = {
        {"1750", "1750", "-1750", 10000, -10000},
        {"1750", "875", "-1312.5", 5000, -7500},
        {"1750", "1000", "-1000", 5714, -5714},  // 57.1428571428571 percent
        {"0", "0", "-0", 0, 0},                  // no division: the limits become 0
        {"1750", "fast", "-", std::nullopt, std::nullopt},  // no number: the tags keep their values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward);
        PlanFixture f;
        f.load();
        f.typeMotorData();
        f.wizard.setMotorData(2, QString::fromLatin1(c.speed));
        f.wizard.selectMaxSpeedOption(1);
        f.wizard.setMaxSpeed(0, QString::fromLatin1(c.forward));
        f.wizard.setMaxSpeed(1, QString::fromLatin1(c.reverse));
        // Calls ApplySettings directly, without the page walk and Finish that finishFrom uses.
        const WritePlan plan = f.wizard.ApplySettings();
        EXPECT_EQ(valueOf(plan, 190), c.tag190);
        EXPECT_EQ(valueOf(plan, 191), c.tag191);
    }
}

// Field type 1 always writes 331 as 0. It writes 339 only for a text inside 0 to 8 amps: "4" is 50
// percent, giving 5000. Empty, non-numeric, 9 and -1 leave 339 out of the plan.
TEST(BasicWizardPlan, FieldCurrentWithAPermanentMagnetFieldOnlyWhenItWouldPass)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> tag339;
    };
    const Case cases[] = {{"4", 5000}, {"", std::nullopt}, {"abc", std::nullopt}, {"9", std::nullopt}, {"-1", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlanFixture f;
        f.load();
        f.typeMotorData();
        f.wizard.selectFieldType(1);
        f.wizard.setMotorData(3, QString::fromLatin1(c.text));
        const WritePlan plan = f.wizard.ApplySettings();
        EXPECT_EQ(valueOf(plan, 339), c.tag339);
        EXPECT_EQ(valueOf(plan, 331), 0);
    }
}

TEST(BasicWizardPlan, TheReminderNamesTheJumpersInAnyMode)
{
    for (OperatingMode mode : {OperatingMode::StandardVelocity, OperatingMode::Torque}) {
        PlanFixture f;
        f.load();
        // The feedback is picked before the mode, the reverse of finishFrom's order. Neither mode
        // clears a tachometer choice.
        f.wizard.selectFeedback(Feedback::Tachometer);
        f.wizard.selectOperatingMode(mode);
        f.typeMotorData();
        // 100 V per 1000 RPM at 1750 RPM gives 175 V. That is J6 = 100 plus 75, split as J5 = 70
        // and J7 = 5, and each reminder line ends in CR LF.
        f.wizard.setTachRating(QStringLiteral("100"));  // 175 V at 1750 RPM
        const WritePlan plan = f.wizard.ApplySettings();
        const ShowMessage* reminder = reminderOf(plan);
        ASSERT_NE(reminder, nullptr);
        EXPECT_EQ(reminder->title, QStringLiteral("Reminder"));
        EXPECT_EQ(reminder->icon, MessageIcon::Information);
        EXPECT_EQ(reminder->text, QStringLiteral("Tachometer feedback jumpers must be set as follows:\r\n"
                                                 "   J5 = 70\r\n   J6 = 100\r\n   J7 = 5\r\n"));
    }
}

// The non-regenerative model disables some rows, but their tags are still written from the texts
// the boxes hold. An example is the negative limit 100 at -15000.
TEST(BasicWizardPlan, DisabledRowsAreWrittenWithTheirText)
{
    PlanFixture f(kNonRegenerativeModel);
    const WritePlan plan = f.finishFrom(false, OperatingMode::Torque, std::nullopt, false);
    EXPECT_EQ(valueOf(plan, 100), -15000);
    EXPECT_EQ(valueOf(plan, 228), 50);
    EXPECT_EQ(valueOf(plan, 309), 100);
    EXPECT_EQ(valueOf(plan, 221), 500);
}

TEST(BasicWizardPlan, FinishWhileTheDriveRunsGivesNoPlan)
{
    PlanFixture f;
    f.load();
    f.walkTo(10);
    // Drive state 1 makes Finish return no plan and raise exactly one message. State 8 lets Finish
    // through.
    f.at(TagDriveState).Value = 1;
    EXPECT_FALSE(f.wizard.finish().has_value());
    EXPECT_EQ(f.takeMessages().size(), 1u);
    f.at(TagDriveState).Value = 8;
    EXPECT_TRUE(f.wizard.finish().has_value());
}

TEST(BasicWizardPlan, RunOfflineOnAFreshModel)
{
    PlanFixture f;
    const WritePlan plan = f.finishFrom(false, OperatingMode::StandardVelocity, Feedback::Tachometer, false);
    // Snapshot of every record taken before the run, so the Min and Max checks below can spot any
    // link rule that ran.
    const std::vector<ParamRecord> before = f.state.Params;
    // Drops the messages from the wizard session, so only what running the plan shows is counted.
    f.fakes.messages.clear();
    runWritePlan(plan, f.model, QStringLiteral("Basic Setup Wizard: Finish"));
    for (const PlanStep& step : plan) {
        if (const auto* w = std::get_if<WriteValue>(&step)) {
            // Each written tag ends with the plan's value and a queued write flag.
            EXPECT_EQ(f.at(w->tag).Value, w->value) << w->tag;
            EXPECT_EQ(f.at(w->tag).WriteFlag, WriteFlagQueued) << w->tag;
        }
    }
    // No link rule ran: every limit is as it was.
    for (std::size_t tag = 0; tag < before.size(); ++tag) {
        EXPECT_EQ(f.state.Params[tag].Min, before[tag].Min) << tag;
        EXPECT_EQ(f.state.Params[tag].Max, before[tag].Max) << tag;
    }
    // The run leaves writes pending and marks both the file and the drive changed, and the title
    // gains its trailing "*]".
    EXPECT_TRUE(f.state.WritesPending);
    EXPECT_TRUE(f.state.FileChanged);
    EXPECT_TRUE(f.state.DriveChanged);
    EXPECT_TRUE(f.fakes.title.last().endsWith(QStringLiteral("*]")));
    // The reminder is the only message the run shows.
    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    EXPECT_EQ(f.fakes.messages.shown()[0].title, QStringLiteral("Reminder"));
}

TEST(BasicWizardPlan, RunOnlineWithTheSaveClearsDriveChangedLast)
{
    PlanFixture f;
    const WritePlan plan = f.finishFrom(true, OperatingMode::StandardVelocity, Feedback::Encoder, true);
    // Online with the box checked, the plan ends in the save and ClearDriveChanged.
    runWritePlan(plan, f.model, QStringLiteral("Basic Setup Wizard: Finish"));
    EXPECT_EQ(f.at(TagSaveParameters).Value, 1);
    EXPECT_EQ(f.at(TagSaveParameters).WriteFlag, WriteFlagQueued);
    // DriveChanged ends false because the clear runs after the save write, while FileChanged stays
    // true.
    EXPECT_FALSE(f.state.DriveChanged);
    EXPECT_TRUE(f.state.FileChanged);
}

}  // namespace
}  // namespace vantrel::test
