// The wizard frame: buttons on every page, the stop check before Finish, the last page's text
// and the help topic of every page.
#include "model/ModelFixture.h"
#include "support/presets_fixture.h"
#include "wizards/BasicWizard.h"
#include "wizards/WizardFrame.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using wizards::NavButtons;
using wizards::WizardFrame;

// Exercises the wizard frame through its public calls: load with an online flag, ShowStep to turn
// pages, and queries for the buttons, help topic, finish text and save box. Each frame is built
// from a topic list in which page i gets "Topic i.htm", so a wrong topic shows which page
// answered. In every test here, load runs before any ShowStep. The stop check is a static call
// tested against a started model, and the last test reads the topics that the basic wizard gives
// its frame.
std::array<QString, wizards::kPageCount> topics()
{
    std::array<QString, wizards::kPageCount> t;
    for (int i = 0; i < wizards::kPageCount; ++i)
        t[static_cast<std::size_t>(i)] = QStringLiteral("Topic %1.htm").arg(i);
    return t;
}

TEST(WizardFrame, BackNextAndFinishOnEveryPage)
{
    WizardFrame frame(topics());
    frame.load(false);
    EXPECT_EQ(frame.CurrentStep(), 0);
    EXPECT_EQ(frame.LastStep(), 10);
    // Pages are visited out of order, including a jump back to 0, so no expectation depends on
    // moving one step at a time. The three flags are expected as page != 0, page != 10 and page ==
    // 10, so page 0 gives {false, true, false} and page 10 gives {true, false, true}.
    for (int page : {0, 1, 5, 9, 10, 3, 0}) {
        frame.ShowStep(page);
        const NavButtons expected{page != 0, page != 10, page == 10};
        EXPECT_EQ(frame.buttons(), expected) << page;
        EXPECT_EQ(frame.AtLastStep(), page == 10) << page;
        EXPECT_EQ(frame.helpTopic(), QStringLiteral("Topic %1.htm").arg(page));
    }
    frame.ShowStep(4);
    frame.ShowStep(4);  // the page already shown stays shown
    EXPECT_EQ(frame.CurrentStep(), 4);
    // Pages 11 and -1 lie outside 0 to 10 and are expected to be ignored, so page 4 stays shown.
    frame.ShowStep(11);
    frame.ShowStep(-1);
    EXPECT_EQ(frame.CurrentStep(), 4);
}

TEST(WizardFrame, LastPageTextAndSaveBoxFollowTheOnlineStateAtLoad)
{
    WizardFrame frame(topics());
    frame.load(true);
    EXPECT_TRUE(frame.saveBoxEnabled());
    EXPECT_EQ(frame.finishText(), QStringLiteral("Drive must be in the Stop mode in order for Vantrel to successfully "
                                                 "setup the Zolte Qel.\r\n\r\nPress Finish to complete the setup."));
    // A second load with false replaces both the text and the box state, so they follow the latest
    // load and not the first.
    frame.load(false);
    EXPECT_FALSE(frame.saveBoxEnabled());
    EXPECT_EQ(frame.finishText(), QStringLiteral("Press Finish to complete the setup."));
}

TEST(WizardFrame, PageHooksRunLeaveThenEnterOnEveryChange)
{
    WizardFrame frame(topics());
    std::vector<QString> calls;
    // The hooks are set before load, and only on page 5, so every recorded call belongs to page 5.
    frame.setEnterHook(5, [&] { calls.push_back(QStringLiteral("enter 5")); });
    frame.setLeaveHook(5, [&] { calls.push_back(QStringLiteral("leave 5")); });
    frame.load(false);
    // 5 then 6 gives enter and leave; 6 back to 5 enters again; 5 to 4 leaves. Pages 6 and 4 have
    // no hooks and add nothing.
    frame.ShowStep(5);
    frame.ShowStep(6);
    frame.ShowStep(5);
    frame.ShowStep(4);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("enter 5"), QStringLiteral("leave 5"),
                                           QStringLiteral("enter 5"), QStringLiteral("leave 5")}));
}

TEST(WizardFrame, FinishOnlyWithTheDriveStoppedOrInEStop)
{
    ModelFixture f;
    f.start(shippedPresets());
    // -1 to 9 covers the values on both sides of the two accepted states, 0 and 8.
    for (std::int32_t driveState : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(driveState);
        f.at(TagDriveState).Value = driveState;
        // The recorder is cleared on each pass, so a count of one belongs to this drive state
        // alone.
        f.fakes.messages.clear();
        const bool allowed = WizardFrame::finishAllowed(f.model);
        EXPECT_EQ(allowed, driveState == 0 || driveState == 8);
        if (allowed) {
            EXPECT_TRUE(f.fakes.messages.shown().empty());
        } else {
            ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
            const RecordedMessage& m = f.fakes.messages.shown()[0];
            EXPECT_EQ(m.text, QStringLiteral("Zolte Qel must be in the Stop mode for the Tutorel to continue!"));
            EXPECT_EQ(m.title, QStringLiteral("Vantrel Tutorel"));
            EXPECT_EQ(m.icon, MessageIcon::Critical);
            EXPECT_EQ(m.buttons, MessageButtons::Ok);
        }
    }
}

TEST(WizardFrame, TheBasicWizardsTopics)
{
    ModelFixture f;
    f.start(shippedPresets());
    wizards::BasicWizard wizard(f.model);
    wizard.load();
    const char* const expected[] = {
        "Basic Setup Tutorel Introduction.htm",   "Basic Setup Tutorel Verify Drive Model.htm",
        "Basic Setup Tutorel Operating Mode.htm", "Basic Setup Tutorel Motor Data.htm",
        "Basic Setup Tutorel Velocity Feedback.htm", "Basic Setup Tutorel Max Speeds.htm",
        "Basic Setup Tutorel Internal References.htm", "Basic Setup Tutorel Accel Decel.htm",
        "Basic Setup Tutorel Start Stop Options.htm", "Basic Setup Tutorel Current Limits.htm",
        "Basic Setup Tutorel Finished.htm"};
    // The frame is read after wizard.load(), so it holds the topics that load set up.
    wizards::WizardFrame frame = wizard.frame();
    for (int page = 0; page < wizards::kPageCount; ++page) {
        frame.ShowStep(page);
        EXPECT_EQ(frame.helpTopic(), QString::fromLatin1(expected[page]));
    }
}

}  // namespace
}  // namespace vantrel::test
