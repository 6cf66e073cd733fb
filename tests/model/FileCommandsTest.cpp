// File New, File Open and the online load that sends a loaded file to the drive.
#include "FileFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::EventLog;
using test::FileFixture;
using test::FixtureFile;

// A model on the drive-like table whose file is changed and named.
struct CommandFixture : FileFixture {
    // DriveChanged starts true so the tests can show that it stays true; the sample channels and
    // the notes let New show that it clears the notes but keeps the channels.
    CommandFixture()
    {
        start(test::driveLikeTable());
        state.DriveChanged = true;  // no file command touches it
        state.VirtualSettings = test::sampleChannels();
        state.Notes = "notes";
    }
    // Edits tag 100 through the model, gives the file a name in the fixture's folder and refreshes
    // the title, so New and Open meet unsaved changes to a named file and ask the save question.
    void changeAndName(const QString& file)
    {
        model.SetParameterValue(100, 7, true, false);
        state.FileName = path(file);
        model.UpdateTitle();
    }
};

TEST(FileNew, EachAnswerOfTheSaveQuestion)
{
    // An answer of nullopt means no question is expected; renewed says whether the model should
    // come out reset.
    struct Case {
        const char* what;
        bool changed;
        std::optional<MessageResult> answer;
        bool renewed;
    };
    const Case cases[] = {
        {"unchanged", false, std::nullopt, true},
        {"Cancel", true, MessageResult::Cancel, false},
        {"No", true, MessageResult::No, true},
        {"Yes", true, MessageResult::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandFixture f;
        if (c.changed)
            f.changeAndName("pump.Qel");
        if (c.answer)
            f.fakes.messages.answer(*c.answer);
        // The whole state is copied so the Cancel case can show that nothing at all moved.
        const ModelState before = f.state;

        f.commands.mnuFileNew_Click();

        // A question is shown exactly when an answer was scripted, and the named file exists
        // afterwards only if that answer was Yes.
        EXPECT_EQ(f.fakes.messages.shown().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(QFile::exists(f.path("pump.Qel")), c.answer == MessageResult::Yes);
        if (!c.renewed) {
            test::expectSameState(before, f.state);
            EXPECT_TRUE(f.files.events.empty());
            continue;
        }
        // A renewed model has tag 100 back at its preset with no write flag and the file unnamed
        // and unmarked; DriveChanged and the channels are left as they were, and selectDriveModel
        // is the only seam event.
        EXPECT_EQ(f.at(100).Value, f.state.Presets[100].Value);
        EXPECT_EQ(f.at(100).WriteFlag, 0);
        EXPECT_EQ(f.state.Notes, "");
        EXPECT_EQ(f.state.FileName, "unnamed");
        EXPECT_FALSE(f.state.FileChanged);
        EXPECT_TRUE(f.state.DriveChanged);
        EXPECT_TRUE(f.state.VirtualSettings == test::sampleChannels());
        EXPECT_EQ(f.fakes.title.last(), "Vantrel - [unnamed]");
        EXPECT_EQ(f.files.events, EventLog{"selectDriveModel"});
    }
}

TEST(FileNew, SaveThatDoesNotHappenStopsIt)
{
    CommandFixture f;
    // With no name, Yes has to go through the save dialog; choose(nullopt) makes that dialog come
    // back empty.
    f.model.SetParameterValue(100, 7, true, false);  // unnamed: Yes asks for a name
    f.fakes.messages.answer(MessageResult::Yes);
    f.files.files.choose(std::nullopt);
    const ModelState before = f.state;

    f.commands.mnuFileNew_Click();

    // The empty save dialog stops New: the state is unchanged and only chooseSaveFile was called,
    // never selectDriveModel.
    test::expectSameState(before, f.state);
    EXPECT_EQ(f.files.events, EventLog{"chooseSaveFile"});
}

TEST(FileOpen, DialogOpensWhereTheFileIsOrInTheProgramsFolder)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        CommandFixture f;
        if (named) {
            f.state.FileName = f.path("pump.Qel");
        }
        // The check calls every folder unwritable, so the unnamed case shows the dialog opening in
        // programDir().
        f.commands.setDirectoryWritableCheck([](const QString&) { return false; });  // Open keeps the program's folder
        f.files.files.choose(std::nullopt);

        f.commands.mnuFileOpen_Click();

        ASSERT_EQ(f.files.files.calls.size(), 1u);
        const auto& call = f.files.files.calls[0];
        EXPECT_FALSE(call.save);
        // A named file opens the dialog in that file's folder, with a trailing slash, and
        // preselects its name; the unnamed case gives no name.
        EXPECT_EQ(call.setup.directory, named ? f.root.path() + "/" : f.programDir());
        EXPECT_EQ(call.setup.fileName, named ? std::optional<QString>("pump.Qel") : std::nullopt);
        EXPECT_TRUE(f.fakes.messages.shown().empty());
    }
}

TEST(FileOpen, OfflineItOnlyLoads)
{
    CommandFixture f;
    const QString path = f.path("set.Qel");
    // The file holds 434 changed settings rows and the notes "loaded", so the test can tell that
    // the load happened.
    FixtureFile::of(test::changedSettings(f.state.Params, 434), QStringLiteral("loaded")).write(path);
    f.files.files.choose(path);

    f.commands.mnuFileOpen_Click();

    // Offline, only the open dialog runs: nothing is queued for the drive and DriveChanged keeps
    // its value.
    EXPECT_EQ(f.files.events, EventLog{"chooseOpenFile"});
    EXPECT_EQ(f.state.FileName, path);
    EXPECT_EQ(f.state.Notes, "loaded");
    EXPECT_FALSE(f.state.WritesPending);
    EXPECT_TRUE(f.state.DriveChanged);
}

// Cancel on the save question ends Open before any seam event, the dialog included.
TEST(FileOpen, SaveQuestionCancelledOpensNoDialog)
{
    CommandFixture f;
    f.changeAndName("pump.Qel");
    f.fakes.messages.answer(MessageResult::Cancel);
    f.commands.mnuFileOpen_Click();
    EXPECT_TRUE(f.files.events.empty());
}

// An online drive, stopped, and a file that links 3 to tag 100 and makes tag 150 read-only.
struct OnlineLoad : CommandFixture {
    // The file differs from the table in three ways: tag 3 holds 100, tag 100's minimum is -12345
    // (which tag 10 later shows at queueing), and tag 150 is read-only; the model also has its own
    // queued writes on tags 256 and 101.
    OnlineLoad()
    {
        fakes.online.online = true;
        auto rows = test::driveLikeTable();
        rows[3].Value = 100;
        rows[100].Min = -12345;
        rows[150].Attributes |= AttrReadOnly;
        FixtureFile::of(rows).write(path("drive.Qel"));
        at(256).WriteFlag = WriteFlagQueued;  // a queued clock write, which no bulk change touches
        model.SetParameterValue(101, 9, true, false);  // a queued edit
    }
};

TEST(LoadAndAssignSettingsFromFile, DriveRunningGetsOnlyTheStopModeMessage)
{
    OnlineLoad f;
    f.at(TagDriveState).Value = 1;  // Run
    const ModelState before = f.state;

    f.commands.LoadAndAssignSettingsFromFile(f.path("drive.Qel"));

    // A running drive gets only the Stop-mode message: there are no seam events and the state is
    // unchanged.
    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    EXPECT_EQ(f.fakes.messages.shown()[0].text, "Drive must be in Stop mode to perform this command.");
    EXPECT_TRUE(f.files.events.empty());
    test::expectSameState(before, f.state);
}

TEST(LoadAndAssignSettingsFromFile, DriveStoppedLoadsRelinksAndSendsEverythingWritable)
{
    OnlineLoad f;
    std::uint8_t flagDuringLoad = 0;
    f.files.windows.panelOpen = true;
    // The panel refresh records tag 100's flag in the middle of the load, between the marking pass
    // and the queueing pass.
    f.files.windows.panel.onRefresh = [&] {
        flagDuringLoad = f.at(100).WriteFlag;
        return true;
    };
    std::int32_t dependentMinAtQueueing = 0;
    // Tag 10's minimum is captured at the moment everything is queued, which shows whether the
    // link pass has already run.
    f.files.link.onSetAllWriteFlags = [&](std::uint8_t s) {
        if (s == WriteFlagQueued)
            dependentMinAtQueueing = f.at(10).Min;
    };

    f.commands.LoadAndAssignSettingsFromFile(f.path("drive.Qel"));

    // The order is: mark everything, refresh the controls, queue everything, then send.
    EXPECT_EQ(f.files.events, (EventLog{"SetAllWriteFlags(1)", "RefreshControls", "SetAllWriteFlags(2)", "writeAll"}));
    EXPECT_EQ(flagDuringLoad, WriteFlagBeingSet);
    EXPECT_EQ(dependentMinAtQueueing, -12345) << "the link pass runs before the records are queued";
    struct Flag {
        int tag;
        std::uint8_t writeFlag;
    };
    // A 2 is the queued flag tag 256 already held. Tag 100, the queued edit on 101 and tag 3 are
    // queued; the read-only tag 150, the drive state, 300 and 257 are not.
    for (const Flag& e : {Flag{100, 2}, Flag{101, 2}, Flag{3, 2}, Flag{300, 0}, Flag{TagDriveState, 0},
                          Flag{150, 0}, Flag{256, 2}, Flag{257, 0}}) {
        EXPECT_EQ(f.at(e.tag).WriteFlag, e.writeFlag) << "tag " << e.tag;
    }
    // The being-set mark from the first pass must not remain on any record.
    for (const ParamRecord& r : f.state.Params)
        EXPECT_NE(r.WriteFlag, WriteFlagBeingSet) << r.Name.toStdString();
    EXPECT_TRUE(f.state.WritesPending);
    EXPECT_TRUE(f.state.DriveChanged);
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_EQ(f.state.FileName, f.path("drive.Qel"));
}

TEST(LoadAndAssignSettingsFromFile, FailedLoadSendsNothingAndReleasesTheMarks)
{
    // Both starting values of WritesPending are tried, so the failed load is shown to restore it
    // as it was rather than set it either way.
    for (const bool pending : {true, false}) {
        OnlineLoad f;
        f.state.WritesPending = pending;
        const ModelState before = f.state;

        f.commands.LoadAndAssignSettingsFromFile(f.path("missing.Qel"));

        // After the marking pass the failure stops everything: there is no refresh, no queueing
        // and no send, and there is one error message.
        EXPECT_EQ(f.files.events, EventLog{"SetAllWriteFlags(1)"});
        EXPECT_EQ(f.fakes.messages.shown().size(), 1u);
        test::expectSameState(before, f.state);
    }
}

TEST(LoadAndAssignSettingsFromFile, FailedLoadReleasesOnlyWhatItMarked)
{
    // The scan goes on behind the error message: the queued clock write, which the load never
    // marked, is sent and acknowledged meanwhile and must not be queued a second time.
    OnlineLoad f;
    // The hook runs while the error message is up, standing for the scan changing flags meanwhile.
    f.fakes.messages.whileShown = [&](const test::RecordedMessage&) {
        f.at(256).WriteFlag = WriteFlagNone;
        f.at(257).WriteFlag = WriteFlagQueued;  // and a command queued meanwhile stays queued
    };

    f.commands.LoadAndAssignSettingsFromFile(f.path("missing.Qel"));

    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    // Releasing the marks clears only flags the load set: the flags changed during the message,
    // the earlier queued edit and the cleared mark on tag 100 all come out as the test expects.
    EXPECT_EQ(f.at(256).WriteFlag, WriteFlagNone);
    EXPECT_EQ(f.at(257).WriteFlag, WriteFlagQueued);
    EXPECT_EQ(f.at(101).WriteFlag, WriteFlagQueued) << "the queued edit stays queued";
    EXPECT_EQ(f.at(100).WriteFlag, WriteFlagNone);
    EXPECT_TRUE(f.state.WritesPending);
}

}  // namespace
}  // namespace vantrel
