// Link parameters, their dependents' limits and the one-link-per-destination check.
#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::Attr;
using test::ModelFixture;

// Each test starts from driveLikeTable(). set() changes a value through SetParameterValue, so the
// link rules run. Writing at(tag).Value directly changes only the record, so tests that do that
// call UpdateLinkedParameters themselves when they need the rules.
class LinkRules : public ::testing::Test {
protected:
    void SetUp() override { f.start(test::driveLikeTable()); }
    void set(int tag, std::int32_t value) { f.model.SetParameterValue(tag, value, true, true); }
    ParamRecord& at(int tag) { return f.at(tag); }
    ModelFixture f;
};

// Each case pairs a selector tag with its two dependents. The dependents start outside ±15000, so
// linking tag 100 must clamp them to its limits. Setting the selector back to 0 restores the
// preset Min and attributes but keeps the clamped values.
TEST_F(LinkRules, SourceRuleForEverySelector)
{
    struct Case { int selector, a, b; };
    for (const Case c : {Case{1, 8, 15}, Case{7, 14, 21}, Case{23, 48, 53}, Case{27, 52, 57},
                         Case{63, 66, 67}, Case{89, 92, 93}}) {
        at(c.a).Value = 20000;
        at(c.b).Value = -20000;
        set(c.selector, 100);
        for (int dep : {c.a, c.b}) {
            EXPECT_EQ(at(dep).Min, -15000) << c.selector;
            EXPECT_EQ(at(dep).Max, 15000) << c.selector;
            EXPECT_EQ(at(dep).Attributes, at(100).Attributes) << c.selector;
        }
        EXPECT_EQ(at(c.a).Value, 15000) << "clamped to Max";
        EXPECT_EQ(at(c.b).Value, -15000) << "clamped to Min";

        set(c.selector, 0);
        for (int dep : {c.a, c.b}) {
            EXPECT_EQ(at(dep).Min, -32768) << c.selector;
            EXPECT_EQ(at(dep).Attributes, f.state.Presets[dep].Attributes) << c.selector;
        }
        EXPECT_EQ(at(c.a).Value, 15000) << "values kept on restore";
    }
}

// The source's high raw bit and unsigned flag must reach the dependent, while read-only, ICR and
// link must not. The expected value is the source's attributes with exactly those three removed.
TEST_F(LinkRules, DependentsLoseReadOnlyIcrAndLinkButKeepHighBits)
{
    at(200).Attributes = Attr().type(DisplayTypeRpm).decimals(1).readOnly().icr().link().unsignedWire().relink()
                             .raw(0x4u | 0x80000000u | 0x2000u);
    set(3, 200);
    EXPECT_EQ(at(10).Attributes, at(200).Attributes & 0xFFFFFBE7u);
    EXPECT_TRUE(at(10).Attributes & 0x80000000u);
    EXPECT_TRUE(at(10).Attributes & AttrUnsigned);
    EXPECT_FALSE(at(10).Attributes & (AttrReadOnly | AttrIcr | AttrLink));
}

// Flag 28 makes dependent 38 bipolar (-2048..2047) and dependent 43 half-range (0..2047). That
// clamps 3000 to 2047 and -100 to 0. Clearing the flag gives both 0..4095. Flag 32 does the same
// for 42 and 47.
TEST_F(LinkRules, PolarityRule)
{
    at(43).Value = -100;
    at(38).Value = 3000;
    set(28, 1);
    EXPECT_EQ(at(38).Min, -2048);
    EXPECT_EQ(at(38).Max, 2047);
    EXPECT_EQ(at(43).Min, 0);
    EXPECT_EQ(at(43).Max, 2047);
    EXPECT_EQ(at(38).Value, 2047);
    EXPECT_EQ(at(43).Value, 0);
    set(28, 0);
    EXPECT_EQ(at(38).Min, 0);
    EXPECT_EQ(at(38).Max, 4095);
    EXPECT_EQ(at(43).Max, 4095);
    set(32, 1);
    EXPECT_EQ(at(42).Min, -2048);
    EXPECT_EQ(at(47).Max, 2047);
}

// Linking relay source 71 to 200 gives its levels 77 and 80 ±20000 and the masked attributes.
// Unlike link dependents, an out-of-range level such as -30000 is left as it is.
TEST_F(LinkRules, RelayRule)
{
    at(77).Value = -30000;
    set(71, 200);
    EXPECT_EQ(at(77).Min, -20000);
    EXPECT_EQ(at(80).Max, 20000);
    EXPECT_EQ(at(77).Attributes, at(200).Attributes & AttrDependentMask);
    EXPECT_EQ(at(77).Value, -30000) << "relay levels are not clamped";

    set(74, 1);  // absolute value: Min 0 for both levels
    EXPECT_EQ(at(77).Min, 0);
    EXPECT_EQ(at(80).Min, 0);
    EXPECT_EQ(at(80).Max, 20000);

    set(74, 0);
    EXPECT_EQ(at(77).Min, -20000);
    set(71, 0);
    EXPECT_EQ(at(77).Min, -32768);
    EXPECT_EQ(at(77).Attributes, f.state.Presets[77].Attributes);

    set(72, 1);  // flag 72 belongs to relay 69, whose source is 0: presets
    EXPECT_EQ(at(75).Min, -32768);
}

TEST_F(LinkRules, ModelRule)
{
    struct Case { std::int32_t code; std::int32_t rating; std::int32_t min; };
    // The low four bits index the rating table: code 4 is rated 140 A, code 5 174 A.
    for (const Case c : {Case{4, 140, 28}, Case{1, 36, 7}, Case{2, 71, 14}, Case{3, 107, 21}, Case{5, 174, 35},
                         Case{6, 206, 41}, Case{7, 256, 51}, Case{8, 340, 68}, Case{9, 425, 85},
                         Case{10, 510, 102},
                         Case{26, 510, 102}, Case{17, 36, 7}, Case{0, 0, 0},
                         // Codes without a size are rated 0; 27 reads like 23 but is not guessed.
                         Case{11, 0, 0}, Case{15, 0, 0}, Case{27, 0, 0}, Case{31, 0, 0}, Case{-6, 0, 0},
                         Case{32, 0, 0}}) {
        set(TagDriveModel, c.code);
        EXPECT_EQ(at(122).Value, c.rating) << c.code;
        EXPECT_EQ(at(123).Max, c.rating) << c.code;
        EXPECT_EQ(at(123).Preset, c.rating) << c.code;
        EXPECT_EQ(at(123).Min, c.min) << c.code;
        EXPECT_EQ(at(123).Value, c.rating) << c.code;
    }
}

// -1, 434 and 40000 name no row, so a selector set to any of them acts like 0 and brings the
// preset limits back, both for link 3 and for relay 69.
TEST_F(LinkRules, SelectorNamingNoRowRestoresPresets)
{
    for (std::int32_t bad : {-1, 434, 40000}) {
        set(3, 100);
        set(3, bad);
        EXPECT_EQ(at(10).Min, -32768) << bad;
        set(69, 200);
        set(69, bad);
        EXPECT_EQ(at(75).Min, -32768) << bad;
    }
}

// Calling UpdateLinkedParameters directly, for every kind of rule tag, must leave the file, drive
// and pending-write flags and every WriteFlag untouched. Only ConfirmLinkDestination's Yes path
// sets them.
TEST_F(LinkRules, RulesTouchNoFlags)
{
    f.state.FileChanged = f.state.DriveChanged = f.state.WritesPending = false;
    for (int tag : {3, 28, 63, 71, 74, 89, 411}) {
        at(tag).Value = 1;
        f.model.UpdateLinkedParameters(tag);
    }
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_FALSE(f.state.DriveChanged);
    EXPECT_FALSE(f.state.WritesPending);
    for (const ParamRecord& r : f.state.Params)
        EXPECT_EQ(r.WriteFlag, 0);
}

// With links 2 and 5 both at 150, FindLinkSource returns the lower one. FindOtherLinkTo skips the
// tag it is given. A result of 0 means no match, so a target of 0 finds nothing.
TEST_F(LinkRules, FindLinkSourceLowestMatchAndNeverTagZero)
{
    at(5).Value = 150;
    at(2).Value = 150;
    EXPECT_EQ(f.model.FindLinkSource(150), 2);
    EXPECT_EQ(f.model.FindOtherLinkTo(2, 150), 5);
    EXPECT_EQ(f.model.FindOtherLinkTo(5, 150), 2);
    EXPECT_EQ(f.model.FindOtherLinkTo(5, 0), 0);
    at(0).Attributes |= AttrLink;  // the search starts at 1
    at(0).Value = 151;
    EXPECT_EQ(f.model.FindLinkSource(151), 0);
    EXPECT_EQ(f.model.FindLinkSource(0), 0);
}

// With no other link at the target, or a target of 0, the answer is yes and no message box
// appears.
TEST_F(LinkRules, ConfirmWithoutConflictNeverAsks)
{
    EXPECT_TRUE(f.model.ConfirmLinkDestination(3, 0));
    EXPECT_TRUE(f.model.ConfirmLinkDestination(3, 150));
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

TEST_F(LinkRules, ConfirmConflictAnsweredYesAndNo)
{
    at(2).Value = 100;
    at(5).Value = 100;
    // Applies link 2's rule so that its dependent 9 has linked limits that the Yes answer must
    // later reset. FileChanged is cleared so that only the Yes path can set it again.
    f.model.UpdateLinkedParameters(2);
    f.state.FileChanged = false;

    f.fakes.messages.answer(MessageResult::No);
    EXPECT_FALSE(f.model.ConfirmLinkDestination(3, 100));
    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    const auto& question = f.fakes.messages.shown()[0];
    EXPECT_EQ(question.title, "Overwrite Destination Conflict?");
    EXPECT_EQ(question.text, "Link 2 is already set to (100) Speed Limit.\r\nOverwrite this input?");
    EXPECT_EQ(question.icon, MessageIcon::None);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(at(2).Value, 100);
    EXPECT_FALSE(f.state.FileChanged);

    // Yes clears only the lowest other link, with its dependents back to the presets at once.
    f.fakes.messages.answer(MessageResult::Yes);
    EXPECT_TRUE(f.model.ConfirmLinkDestination(3, 100));
    EXPECT_EQ(at(2).Value, 0);
    EXPECT_EQ(at(2).WriteFlag, WriteFlagQueued);
    EXPECT_EQ(at(9).Min, -32768);
    EXPECT_EQ(at(5).Value, 100);
    EXPECT_TRUE(f.state.FileChanged);
    EXPECT_TRUE(f.state.DriveChanged);
}

// For a link selector, FillLinkCombo omits the selector itself and every read-only tag. The
// selected index points at the entry for the current value, which is written as "tag name".
TEST_F(LinkRules, FillLinkComboExclusionsAndSelection)
{
    at(3).Value = 100;
    LinkChoices link = f.model.FillLinkCombo(3);
    for (std::int16_t tag : link.tags) {
        EXPECT_NE(tag, 3);
        EXPECT_FALSE(at(tag).Attributes & AttrReadOnly) << tag;
    }
    ASSERT_TRUE(link.selected);
    EXPECT_EQ(link.items[*link.selected], "100 Speed Limit");
    EXPECT_EQ(link.items[0], "0 Param 0");

    // A plain parameter number lists read-only parameters too.
    at(150).Attributes = Attr().type(DisplayTypeParameterNumber);
    at(150).Value = 200;
    LinkChoices source = f.model.FillLinkCombo(150);
    EXPECT_EQ(source.items.size(), 433);
    ASSERT_TRUE(source.selected);
    EXPECT_EQ(source.items[*source.selected], "200 Motor RPM");

    // A link at a read-only target selects nothing.
    at(3).Value = 200;
    EXPECT_FALSE(f.model.FillLinkCombo(3).selected);
}

}  // namespace
}  // namespace vantrel
