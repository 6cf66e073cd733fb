// Access kinds, value changes, the title and the entry checks with their messages.
#include "ModelFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::Attr;
using test::ModelFixture;

struct AccessCase {
    bool readOnly;
    bool icr;
    bool linked;
    std::int32_t driveState;
    AccessKind kind;
    bool writable;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << "ro " << c.readOnly << " icr " << c.icr << " linked " << c.linked << " state " << c.driveState; }

class AccessMatrix : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessMatrix, KindTextAndWritability)
{
    const AccessCase& c = GetParam();
    ModelFixture f;
    f.start(test::driveLikeTable());
    Attr attributes;
    attributes.type(DisplayTypeNumber);
    if (c.readOnly)
        attributes.readOnly();
    if (c.icr)
        attributes.icr();
    f.at(150).Attributes = attributes;
    if (c.linked)
        f.at(4).Value = 150;
    f.at(TagDriveState).Value = c.driveState;

    EXPECT_EQ(f.model.GetAccessKind(150), c.kind);
    EXPECT_EQ(f.model.IsParameterWritable(150), c.writable);
    const QString text = f.model.GetAccessText(150, c.kind);
    if (c.kind == AccessKindLinkedDestination)
        EXPECT_EQ(text, "Destination-Read Only from (4) Link 4");
    else
        EXPECT_EQ(text, AccessKindName(c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Access, AccessMatrix,
    ::testing::Values(
        AccessCase{false, false, false, 0, AccessKindReadWrite, true},
        AccessCase{false, false, false, 1, AccessKindReadWrite, true},
        AccessCase{false, false, true, 0, AccessKindLinkedDestination, false},
        AccessCase{false, true, false, 0, AccessKindIcrReadWrite, true},
        AccessCase{false, true, false, 8, AccessKindIcrReadWrite, true},
        AccessCase{false, true, false, 2, AccessKindIcrReadOnly, false},
        AccessCase{false, true, false, 3, AccessKindIcrReadOnly, false},
        // A link at an ICR parameter leaves its kind to the drive state, yet makes it unwritable.
        AccessCase{false, true, true, 0, AccessKindIcrReadWrite, false},
        AccessCase{false, true, true, 1, AccessKindIcrReadOnly, false},
        AccessCase{true, false, false, 0, AccessKindReadOnly, false},
        AccessCase{true, false, true, 0, AccessKindReadOnly, false},
        AccessCase{true, true, true, 1, AccessKindReadOnly, false}));

TEST(Access, LinkWithValueZeroMakesNoDestination)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    EXPECT_EQ(f.model.FindLinkSource(0), 0);
    EXPECT_EQ(f.model.GetAccessKind(0), AccessKindReadWrite);
}

TEST(Access, DriveStoppedOnlyInStopAndEStop)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    for (int state = -1; state <= 9; ++state) {
        f.at(TagDriveState).Value = state;
        EXPECT_EQ(f.model.IsDriveStopped(), state == 0 || state == 8) << state;
    }
}

TEST(Access, ModelTests)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    struct Case { std::int32_t code; bool defined; bool regenerative; };
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{10, true, true}, Case{11, false, true},
                         Case{16, false, false}, Case{17, true, false}, Case{27, true, false},
                         Case{28, false, false}, Case{40, false, true}}) {
        f.at(TagDriveModel).Value = c.code;
        EXPECT_EQ(f.model.IsModelDefined(), c.defined) << c.code;
        EXPECT_EQ(f.model.IsRegenerativeModel(), c.regenerative) << c.code;
    }
}

TEST(SetParameterValue, StoresQueuesMarksAndTitles)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.model.SetParameterValue(100, 1234, true, false);
    EXPECT_EQ(f.at(100).Value, 1234);
    EXPECT_EQ(f.at(100).WriteFlag, WriteFlagQueued);
    EXPECT_TRUE(f.state.WritesPending);
    EXPECT_TRUE(f.state.FileChanged);
    EXPECT_TRUE(f.state.DriveChanged);
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [unnamed*]");
}

TEST(SetParameterValue, CommandTagsAndUnmarkedChangesKeepTheFlags)
{
    for (int tag : {406, 407, 420}) {
        ModelFixture f;
        f.start(test::driveLikeTable());
        f.fakes.online.online = true;
        f.model.SetParameterValue(tag, 1, tag != 420, false);
        EXPECT_FALSE(f.state.FileChanged) << tag;
        EXPECT_FALSE(f.state.DriveChanged) << tag;
        EXPECT_TRUE(f.state.WritesPending) << tag;
        EXPECT_EQ(f.fakes.title.last(), "Vantrel - [unnamed]");
    }
    // A change already made stays visible after an unmarked one.
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.model.SetParameterValue(100, 1, true, false);
    f.model.SetParameterValue(420, 1, false, false);
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [unnamed*]");
}

// Offline a drive command is only stored: queued, it would reach whichever drive the next
// write-all talks to. Online it is queued like any setting. Tags next to them are settings.
TEST(SetParameterValue, OfflineADriveCommandIsStoredAndNeverQueued)
{
    struct Case {
        int tag;
        bool online;
        bool queued;
    };
    const Case cases[] = {
        {406, false, false}, {407, false, false}, {408, false, false}, {420, false, false},
        {406, true, true},   {407, true, true},   {408, true, true},   {420, true, true},
        {405, false, true},  {409, false, true},  {419, false, true},  {421, false, true},
    };
    for (const Case& c : cases) {
        ModelFixture f;
        f.start(test::driveLikeTable());
        f.fakes.online.online = c.online;
        // A mark left from before (queued online, then the link went offline) goes too.
        f.at(c.tag).WriteFlag = c.online ? WriteFlagNone : WriteFlagQueued;
        f.state.WritesPending = false;
        f.model.SetParameterValue(c.tag, 1, false, false);
        EXPECT_EQ(f.at(c.tag).Value, 1) << c.tag << " online " << c.online;
        EXPECT_EQ(f.at(c.tag).WriteFlag, c.queued ? WriteFlagQueued : WriteFlagNone) << c.tag << " online " << c.online;
        EXPECT_EQ(f.state.WritesPending, c.queued) << c.tag << " online " << c.online;
        EXPECT_FALSE(f.state.FileChanged) << c.tag;
    }
}

TEST(SetParameterValue, ApplyLinksRunsTheRuleAtOnce)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.model.SetParameterValue(3, 100, true, false);
    EXPECT_EQ(f.at(10).Min, -32768);
    f.model.SetParameterValue(3, 100, true, true);
    EXPECT_EQ(f.at(10).Min, -15000);
    EXPECT_EQ(f.at(10).WriteFlag, 0);  // dependents are stored, not queued
}

TEST(SetParameterValue, OutsideTheTableDoesNothing)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    const auto titles = f.fakes.title.titles.size();
    f.model.SetParameterValue(434, 1, true, true);
    f.model.SetParameterValue(-1, 1, true, true);
    EXPECT_FALSE(f.state.WritesPending);
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_EQ(f.fakes.title.titles.size(), titles);
    EXPECT_EQ(f.state.Params.size(), 434u);
}

TEST(UpdateTitle, UsesTheFileTitle)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.state.FileName = "/home/eng/site a/line 3.Qel";
    f.model.UpdateTitle();
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [line 3.Qel]");
    f.state.FileChanged = true;
    f.model.UpdateTitle();
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [line 3.Qel*]");
}

TEST(Paths, FileNameFromPath)
{
    EXPECT_EQ(GetFileNameFromPath("/a/b/c.Qel"), "c.Qel");
    EXPECT_EQ(GetFileNameFromPath("c.Qel"), "c.Qel");
    EXPECT_EQ(GetFileNameFromPath("/a/b/"), "");
    EXPECT_EQ(GetFileNameFromPath("C:\\x\\y.Qel"), "C:\\x\\y.Qel");  // a backslash is part of a Linux name
    EXPECT_EQ(GetFileNameFromPath(""), "");
}

TEST(EditParameter, OpensOnlyForEditableKinds)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    for (int kind : {2, 3, 4, 5}) {
        f.fakes.editor.accept(7);
        f.model.EditParameter(kind, 100);
        f.fakes.editor.cancel();  // keep the script aligned: nothing consumed it
    }
    EXPECT_TRUE(f.fakes.editor.calls.empty());
    EXPECT_EQ(f.at(100).Value, 10000);
}

TEST(EditParameter, HandsOverAndStoresTheAcceptedValue)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.fakes.editor.accept(123);
    f.model.EditParameter(AccessKindReadWrite, 100);
    ASSERT_EQ(f.fakes.editor.calls.size(), 1u);
    EXPECT_EQ(f.fakes.editor.calls[0].tag, 100);
    EXPECT_EQ(f.fakes.editor.calls[0].value, 10000);
    EXPECT_EQ(f.at(100).Value, 123);
    EXPECT_EQ(f.state.ModifyTag, 100);
    EXPECT_TRUE(f.state.ModifyOK);
    EXPECT_TRUE(f.state.FileChanged);

    f.fakes.editor.cancel();
    f.model.EditParameter(AccessKindIcrReadWrite, 100);
    EXPECT_EQ(f.at(100).Value, 123);
    EXPECT_FALSE(f.state.ModifyOK);
}

TEST(EditParameter, OnlineStateReadAfterTheEditorCloses)
{
    // Offline when the editor opens, online when it closes: links wait for the acknowledgement.
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.fakes.editor.then([&](ParameterModel& m) {
        f.fakes.online.online = true;
        m.state().ModifyOK = true;
        m.state().ModifyValue = 100;
    });
    f.model.EditParameter(AccessKindReadWrite, 3);
    EXPECT_EQ(f.at(3).Value, 100);
    EXPECT_EQ(f.at(10).Min, -32768);

    // Online when it opens, offline when it closes: the rules run at once.
    f.fakes.editor.then([&](ParameterModel& m) {
        f.fakes.online.online = false;
        m.state().ModifyOK = true;
        m.state().ModifyValue = 100;
    });
    f.model.EditParameter(AccessKindReadWrite, 4);
    EXPECT_EQ(f.at(11).Min, -15000);
}

TEST(EntryChecks, WithinLimitsIncludesBothEnds)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    EXPECT_TRUE(f.model.IsWithinLimits(u"-15000", 100));
    EXPECT_TRUE(f.model.IsWithinLimits(u"15000", 100));
    EXPECT_FALSE(f.model.IsWithinLimits(u"15000.5", 100));
    EXPECT_FALSE(f.model.IsWithinLimits(u"-15001", 100));
    EXPECT_FALSE(f.model.IsWithinLimits(u"abc", 100));
    EXPECT_FALSE(f.model.IsWithinLimits(u"", 100));
}

TEST(EntryChecks, ValidateShowsTheRightMessage)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.at(TagDriveModel).Value = 5;
    auto& shown = f.fakes.messages.shown();

    EXPECT_TRUE(f.model.ValidateParameterEntry(u"150.00", "Speed Limit", 100));
    EXPECT_TRUE(f.model.ValidateParameterEntry(u"-150", "Speed Limit", 100));
    EXPECT_TRUE(shown.empty());

    EXPECT_FALSE(f.model.ValidateParameterEntry(u"", "Forward Accel Time A", 100));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Vantrel Tutorel");
    EXPECT_EQ(shown[0].text, "Please enter a numerical value for the Forward Accel Time A.");
    EXPECT_EQ(shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);

    EXPECT_FALSE(f.model.ValidateParameterEntry(u"150.01", "Speed Limit", 100));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Vantrel Tutorel");
    EXPECT_EQ(shown[1].text,
              "The valid Speed Limit range for model QZR100-000 is:\r\n  Min: -150.00 %\r\n  Max: 150.00 %");
    EXPECT_EQ(shown[1].icon, MessageIcon::Exclamation);

    // A number too large for 32 bits is out of range, not a failure.
    EXPECT_FALSE(f.model.ValidateParameterEntry(u"99999999999", "Speed Limit", 100));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[2].text.startsWith("The valid Speed Limit range"));
}

TEST(EntryChecks, RangeMessageVariants)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.at(TagDriveModel).Value = 40;  // no such model
    f.model.ShowRangeMessage("Gain", 0, 500, Attr().type(DisplayTypeNumber).decimals(2), false);
    f.model.ShowRangeMessage("Gain", 0, 500, Attr().type(DisplayTypeNumber).decimals(2), true);
    f.model.ShowStopModeMessage();
    const auto& shown = f.fakes.messages.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "The valid Gain range for model Undefined is:\r\n  Min: 0.00\r\n  Max: 5.00");
    EXPECT_EQ(shown[1].text, "The valid Gain range is:\r\n  Min: 0.00\r\n  Max: 5.00");
    EXPECT_EQ(shown[2].title, "Vantrel");
    EXPECT_EQ(shown[2].text, "Drive must be in Stop mode to perform this command.");
    EXPECT_EQ(shown[2].icon, MessageIcon::Exclamation);
}

TEST(FakeSeam, UnscriptedQuestionFailsTheTest)
{
    static test::FakeMessages messages;  // the failure macro only sees statics
    EXPECT_EQ(messages.message("t", "x", MessageIcon::None, MessageButtons::Ok), MessageResult::Ok);
    messages.answer(MessageResult::No);
    EXPECT_EQ(messages.message("t", "x", MessageIcon::None, MessageButtons::YesNo), MessageResult::No);
    EXPECT_NONFATAL_FAILURE(messages.message("Overwrite?", "x", MessageIcon::None, MessageButtons::YesNo),
                            "Unscripted question");
}

}  // namespace
}  // namespace vantrel
