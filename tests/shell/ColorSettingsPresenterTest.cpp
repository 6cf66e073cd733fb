// The colour dialog's logic with a scripted colour chooser: what reaches the colour table, and
// when Apply is enabled.
#include "shell/ColorSettingsPresenter.h"

#include <gtest/gtest.h>

#include <deque>

namespace vantrel {
namespace {

// Defaults and custom colours differ in every slot, so each swatch shows whether it came from the
// table or from the defaults.
struct ColorSettingsPresenterTest : ::testing::Test {
    ModelState state;
    std::deque<std::optional<std::int32_t>> answers;  // nullopt = Cancel
    std::vector<std::int32_t> asked;                  // the colour each chooser started from
    // Records the colour the chooser opens on, then pops the next scripted answer; an answer must
    // be queued before each chooseColor call.
    ColorSettingsPresenter::Picker picker = [this](std::int32_t initial) {
        asked.push_back(initial);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    };
    const std::vector<std::int32_t> defaults{0x000000, 0x00FF00, 0x0000FF, 0x7F7F7F, 0xFF0000, 0x7F7F7F};
    const std::vector<std::int32_t> custom{0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666};

    ColorSettingsPresenterTest()
    {
        state.DefaultColors = defaults;
        state.Colors = custom;
    }
};

TEST_F(ColorSettingsPresenterTest, OpensOnTheTableWithApplyDisabled)
{
    ColorSettingsPresenter p(state, picker);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.swatch(i), custom[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(p.applyEnabled());
}

TEST_F(ColorSettingsPresenterTest, ChosenColoursWaitForApplyAndACancelledChoiceKeepsThem)
{
    ColorSettingsPresenter p(state, picker);
    answers = {0xABCDEF, std::nullopt};
    p.chooseColor(2);
    p.chooseColor(4);  // cancelled on another swatch
    // The chooser opens on the swatch's current colour: 0x333333 for swatch 2 and 0x555555 for
    // swatch 4.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{0x333333, 0x555555}));
    EXPECT_EQ(p.swatch(2), 0xABCDEF);
    EXPECT_EQ(p.swatch(4), 0x555555);
    EXPECT_TRUE(p.applyEnabled());
    // Chosen colours stay in the presenter; the table changes only on apply.
    EXPECT_EQ(state.Colors, custom);

    p.apply();
    EXPECT_FALSE(p.applyEnabled());
    EXPECT_EQ(state.Colors[2], 0xABCDEF);
    EXPECT_EQ(state.Colors[5], 0x666666);  // the sixth kind is never touched
}

TEST_F(ColorSettingsPresenterTest, ApplyStateAfterEachStep)
{
    struct Case { const char* steps; bool applyEnabled; };
    // c: a colour chosen (the same one again), x: chooser cancelled, d: Default, a: Apply
    const Case cases[] = {{"x", false}, {"c", true}, {"cx", true}, {"d", true}, {"da", false},
                          {"ca", false}, {"cad", true}, {"dax", false}};
    for (const Case& c : cases) {
        ColorSettingsPresenter p(state, picker);
        // 'c' answers with the swatch's own colour, so a choice that changes nothing still enables
        // Apply. "cad" shows Default enables it again after an Apply, and "dax" shows a cancelled
        // chooser does not.
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'c': answers.push_back(p.swatch(0)); p.chooseColor(0); break;
            case 'x': answers.push_back(std::nullopt); p.chooseColor(0); break;
            case 'd': p.setDefaults(); break;
            case 'a': p.apply(); break;
            }
        }
        EXPECT_EQ(p.applyEnabled(), c.applyEnabled) << c.steps;
    }
}

TEST_F(ColorSettingsPresenterTest, DefaultShowsTheDefaultsButAppliesNothingUntilApply)
{
    {
        ColorSettingsPresenter p(state, picker);
        p.setDefaults();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(p.swatch(i), defaults[static_cast<std::size_t>(i)]);
    }  // closed without Apply: Cancel
    EXPECT_EQ(state.Colors, custom);

    ColorSettingsPresenter p(state, picker);
    p.setDefaults();
    p.apply();
    // Apply writes the five defaults but keeps slot 5 at its custom 0x666666.
    std::vector<std::int32_t> expected = defaults;
    expected[5] = custom[5];
    EXPECT_EQ(state.Colors, expected);
}

}  // namespace
}  // namespace vantrel
