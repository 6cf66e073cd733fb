// The shipped preset table against the roles the program's code gives to particular tags. Each
// requirement names the behaviour it protects; any table that keeps them passes, so the tests
// never repeat a value the table is free to choose.
#include "support/presets_fixture.h"

#include "model/ParamRecord.h"
#include "model/StringTables.h"
#include "model/ValueText.h"
#include "presets/PresetTable.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vantrel::test {
namespace {

std::vector<int> range(int first, int last, int step = 1)
{
    std::vector<int> tags;
    for (int tag = first; tag <= last; tag += step)
        tags.push_back(tag);
    return tags;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> tags;
    for (const auto& part : parts)
        tags.insert(tags.end(), part.begin(), part.end());
    return tags;
}

const std::vector<int> kLinks = join({range(1, 7), range(23, 27), {63}, range(367, 405, 2)});
const std::vector<int> kSources = join({range(69, 71), {81, 82, 89}, range(366, 404, 2), {412}});
const std::vector<int> kLinkRuleSelectors = join({range(1, 7), range(23, 32), {63}, range(69, 74), {89}});

class PresetConsistency : public testing::Test {
protected:
    const std::vector<ParamRecord>& table = shippedPresets();
    const int ub = static_cast<int>(table.size()) - 1;

    const ParamRecord& at(int tag) const { return table.at(static_cast<std::size_t>(tag)); }
    bool has(int tag, std::uint32_t bit) const { return (at(tag).Attributes & bit) != 0; }
    int type(int tag) const { return displayTypeOf(at(tag).Attributes); }
    int decimals(int tag) const { return decimalsOf(at(tag).Attributes); }
    bool writable(int tag) const { return !has(tag, AttrReadOnly); }

    void expectType(const std::vector<int>& tags, int expected) const
    {
        for (int tag : tags)
            EXPECT_EQ(type(tag), expected) << "tag " << tag << " (" << at(tag).Name.toStdString() << ")";
    }
    // Limits of the parameter selected by a link or source selector's preset.
    void expectPresetWithin(int dependent, std::int32_t min, std::int32_t max, int selector) const
    {
        EXPECT_GE(at(dependent).Preset, min) << "dependent " << dependent << " of selector " << selector;
        EXPECT_LE(at(dependent).Preset, max) << "dependent " << dependent << " of selector " << selector;
    }
};

// Going online waits for the drive's properties of tag 1, whose Max is the drive's highest tag;
// offline the same field must describe the table (and never be 0, which the wait treats as no reply).
TEST_F(PresetConsistency, Tag1MaxIsTheLastTag)
{
    EXPECT_GE(ub, PresetTableLastNamedTag);
    EXPECT_EQ(at(1).Max, ub);
    EXPECT_NE(at(1).Max, 0);
}

// The link list, the destination-read-only access kind and the virtual operator's unassigning
// work on exactly the parameters that route a value into another one.
TEST_F(PresetConsistency, LinkParametersAreExactlyTheDestinations)
{
    const std::set<int> links(kLinks.begin(), kLinks.end());
    for (int tag = 0; tag <= ub; ++tag)
        EXPECT_EQ(has(tag, AttrLink), links.count(tag) == 1) << "tag " << tag << " link bit";
    for (int tag : kLinks) {
        EXPECT_EQ(type(tag), DisplayTypeParameterNumber) << "link " << tag;
        EXPECT_TRUE(writable(tag)) << "link " << tag;
        EXPECT_EQ(at(tag).Min, 0) << "link " << tag;
        EXPECT_EQ(at(tag).Max, ub) << "link " << tag;
    }
}

// Outputs watch any parameter, read-only outputs included, and several may watch the same one:
// their selectors name a tag without being links.
TEST_F(PresetConsistency, SourceSelectorsAreParameterNumbersWithoutLink)
{
    for (int tag : kSources) {
        EXPECT_EQ(type(tag), DisplayTypeParameterNumber) << "source " << tag;
        EXPECT_FALSE(has(tag, AttrLink)) << "source " << tag;
    }
}

// A parameter number is a tag: shown as a bare integer and never outside the table.
TEST_F(PresetConsistency, ParameterNumbersNameTagsOfTheTable)
{
    for (int tag = 0; tag <= ub; ++tag) {
        if (type(tag) != DisplayTypeParameterNumber)
            continue;
        EXPECT_EQ(decimals(tag), 0) << "tag " << tag;
        EXPECT_GE(at(tag).Min, 0) << "tag " << tag;
        EXPECT_LE(at(tag).Max, ub) << "tag " << tag;
    }
}

// After a file is loaded online the link rules run again only for link and relink parameters;
// the model code keeps the drive's value, so its rule must not run then.
TEST_F(PresetConsistency, LinkRuleSelectorsAreRunAgainAfterAnOnlineLoad)
{
    for (int tag : kLinkRuleSelectors)
        EXPECT_TRUE(has(tag, AttrLink) || has(tag, AttrRelink)) << "selector " << tag;
    EXPECT_FALSE(has(TagDriveModel, AttrLink));
    EXPECT_FALSE(has(TagDriveModel, AttrRelink));
    EXPECT_TRUE(writable(TagDriveModel));
}

// The link rules change the dependents' limits; the dependents are what the user sets, and
// resetting to the presets must leave their preset values where the preset wiring allows them.
TEST_F(PresetConsistency, DependentsFitTheirPresetSelection)
{
    const std::vector<int> dependents =
        join({range(8, 21), range(38, 57), {66, 67}, range(75, 80), {92, 93}});
    for (int tag : dependents)
        EXPECT_TRUE(writable(tag)) << "dependent " << tag;

    // Source rule: the dependents take the selected parameter's limits.
    struct SourceRule {
        int selector, a, b;
    };
    std::vector<SourceRule> rules;
    for (int s = 1; s <= 7; ++s)
        rules.push_back({s, s + 7, s + 14});
    for (int s = 23; s <= 27; ++s)
        rules.push_back({s, s + 25, s + 30});
    rules.push_back({63, 66, 67});
    rules.push_back({89, 92, 93});
    for (const SourceRule& r : rules) {
        const int target = at(r.selector).Preset;
        if (target == 0)
            continue;
        ASSERT_LE(target, ub) << "selector " << r.selector;
        if (has(r.selector, AttrLink)) {
            EXPECT_TRUE(writable(target)) << "link " << r.selector << " presets to read-only " << target;
        }
        expectPresetWithin(r.a, at(target).Min, at(target).Max, r.selector);
        expectPresetWithin(r.b, at(target).Min, at(target).Max, r.selector);
    }

    // Relay rule: the source's Max, and Min 0 when the absolute-value flag is set.
    for (int relay = 69; relay <= 71; ++relay) {
        const int target = at(relay).Preset;
        if (target == 0)
            continue;
        ASSERT_LE(target, ub) << "relay source " << relay;
        const std::int32_t min = at(relay + 3).Preset != 0 ? 0 : at(target).Min;
        expectPresetWithin(relay + 6, min, at(target).Max, relay);
        expectPresetWithin(relay + 9, min, at(target).Max, relay);
    }

    // Polarity rule: unipolar 0 to 4095, which the calibrations carry as presets.
    for (int tag : range(38, 47)) {
        EXPECT_EQ(at(tag).Min, 0) << "calibration " << tag;
        EXPECT_EQ(at(tag).Max, 4095) << "calibration " << tag;
    }
    for (int polarity = 28; polarity <= 32; ++polarity) {
        const bool bipolar = at(polarity).Preset != 0;
        expectPresetWithin(polarity + 10, bipolar ? -2048 : 0, bipolar ? 2047 : 4095, polarity);
        expectPresetWithin(polarity + 15, 0, bipolar ? 2047 : 4095, polarity);
    }
}

// Editors offer, and windows show, the enumeration's texts: every value between the limits has one.
TEST_F(PresetConsistency, EnumerationsStayWithinTheirTexts)
{
    for (int tag = 0; tag <= ub; ++tag) {
        if (type(tag) == DisplayTypeModel) {
            EXPECT_GE(at(tag).Min, 0) << "tag " << tag;
            EXPECT_LT(at(tag).Max, ModelCodeCount) << "tag " << tag;
        }
        if (!IsEnumeratedDisplayType(type(tag)))
            continue;
        EXPECT_EQ(decimals(tag), 0) << "tag " << tag;
        for (std::int32_t v = at(tag).Min; v <= at(tag).Max && v <= at(tag).Min + EnumValueCount; ++v)
            EXPECT_FALSE(EnumText(type(tag), v).isEmpty()) << "tag " << tag << " value " << v;
    }
    // The feedback selection cycles through its three values.
    EXPECT_EQ(at(197).Max, 2);
}

// Switch pictures, toggles, wizards and the emulation compare the shown text or the value with
// fixed texts, so these tags must have exactly these display types.
TEST_F(PresetConsistency, ComparedTagsHaveTheirDisplayTypes)
{
    expectType({104, 243, 305, 306, 329, 331, 365, 423}, DisplayTypeBoolean);
    expectType(range(132, 138), DisplayTypeOpenClosed);
    expectType({90}, DisplayTypeFreqDigital);
    expectType(range(28, 32), DisplayTypePolarity);
    expectType(range(33, 37), DisplayTypeAnalogType);
    expectType({124}, DisplayTypeEncoderLines);
    expectType({127}, DisplayTypeTachType);
    expectType({197}, DisplayTypeFeedback);
    expectType({232}, DisplayTypeStopMode);
    expectType({245}, DisplayTypeWireMode);
    expectType({349}, DisplayTypeSign);
    expectType({TagDriveModel}, DisplayTypeModel);

    // Relay contacts, the gain select and the reference select read the text as a number.
    for (int tag : {165, 166, 167, 203, 215, 216})
        for (std::int32_t v : {0, 1})
            EXPECT_EQ(FormatParameterValue(v, at(tag).Attributes), QString::number(v)) << "tag " << tag;
}

// The basic wizard checks its default entries against these parameters' limits and writes them
// in the parameters' decimals; the I/O wizard clamps gains to raw 20000.
TEST_F(PresetConsistency, WizardDefaultsPassTheirParameters)
{
    struct Default {
        int tag;
        const char16_t* text;
    };
    std::vector<Default> defaults{{99, u"150.00"}, {100, u"-150.00"}, {221, u"5.00"}};
    for (int tag : range(218, 220))
        defaults.push_back({tag, u"0.00"});
    for (int tag : range(226, 229))
        defaults.push_back({tag, u"5.0"});
    for (int tag : range(307, 310))
        defaults.push_back({tag, u"10.0"});
    for (const Default& d : defaults) {
        const QStringView text(d.text);
        const auto raw = EntryTextToRaw(text, at(d.tag).Attributes);
        ASSERT_TRUE(raw.has_value()) << "tag " << d.tag;
        EXPECT_GE(*raw, at(d.tag).Min) << "tag " << d.tag << " default " << text.toString().toStdString();
        EXPECT_LE(*raw, at(d.tag).Max) << "tag " << d.tag << " default " << text.toString().toStdString();
    }

    // The model rule stores whole amps.
    for (int tag : {TagRatedCurrent, TagMotorCurrent}) {
        EXPECT_EQ(type(tag), DisplayTypeAmps) << "tag " << tag;
        EXPECT_EQ(decimals(tag), 0) << "tag " << tag;
    }
    // Field currents are entered in amps and stored as percent of 8 A; the range message is 0 to 8 A.
    for (int tag : {339, 424}) {
        EXPECT_EQ(type(tag), DisplayTypePercent) << "tag " << tag;
        EXPECT_EQ(at(tag).Min, 0) << "tag " << tag;
        std::int32_t hundredPercent = 100;
        for (int d = 0; d < decimals(tag); ++d)
            hundredPercent *= 10;
        EXPECT_EQ(at(tag).Max, hundredPercent) << "tag " << tag;
    }
    for (int tag : {83, 84, 95})
        EXPECT_EQ(at(tag).Max, 20000) << "output gain " << tag;
    for (int tag : {85, 86, 96}) {
        EXPECT_EQ(type(tag), DisplayTypePercent) << "output bias " << tag;
        EXPECT_EQ(decimals(tag), 2) << "output bias " << tag;
    }
    // The timer counts tenths of a second and compares its value raw with the threshold.
    EXPECT_EQ(type(428), DisplayTypeSeconds);
    EXPECT_EQ(type(312), DisplayTypeSeconds);
    EXPECT_EQ(decimals(428), 1);
    EXPECT_EQ(decimals(312), decimals(428));
}

// Who may write what: commands and the clock are written by the program, the drive state and the
// drive command only by the drive or the scan.
TEST_F(PresetConsistency, AccessOfFixedRoleTags)
{
    for (int tag : {TagDriveState, TagDriveCommand})
        EXPECT_TRUE(has(tag, AttrReadOnly)) << "tag " << tag;
    for (int tag : join({{0, TagMotorCurrent}, range(256, 262), {TagSaveParameters, TagLoadParameters},
                         {TagDriveModel, 420, 428}}))
        EXPECT_TRUE(writable(tag)) << "tag " << tag;
}

// Values above 32767 must travel unsigned; a frequency/digital output of -1 must stay signed.
TEST_F(PresetConsistency, WireSignedness)
{
    for (int tag : {64, 65, 164}) {
        EXPECT_TRUE(has(tag, AttrUnsigned)) << "tag " << tag;
        EXPECT_EQ(at(tag).Max, 60000) << "tag " << tag;
    }
    for (int mask : {263, 271, 279, 287, 295}) {
        EXPECT_TRUE(has(mask, AttrUnsigned)) << "fault mask " << mask;
        EXPECT_EQ(type(mask), DisplayTypeHex) << "fault mask " << mask;
    }
    EXPECT_FALSE(has(170, AttrUnsigned));
}

// A write-all of an untouched table commands nothing, and offline the preset drive state counts
// as stopped.
TEST_F(PresetConsistency, CommandAndStatePresetsAreZero)
{
    for (int tag : std::vector<int>{TagSaveParameters, TagLoadParameters, TagDriveCommand, 420, TagDriveState})
        EXPECT_EQ(at(tag).Preset, 0) << "tag " << tag;
}

}  // namespace
}  // namespace vantrel::test
