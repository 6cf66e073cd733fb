// Going online and offline, the toggle, the File-menu transfers and the Tools commands, on the
// manual clock against the fake drive.
#include "OnlineFixture.h"

namespace vantrel::test {
namespace {

// The first bytes going online must send: the properties request for tag 1.
const QByteArray kPropertiesOfTag1 = QByteArray::fromHex("0204000105");

using GoingOnline = OnlineFixture;

// The drive's highest tag lowers ParamsUB (300) but never raises it past the presets' bound.
// driveHighestTag() reports the drive's own figure, even when that is beyond the presets, and
// going offline restores ParamsUB to PresetsUB.
TEST_F(GoingOnline, NarrowsParamsUBToTheDrivesHighestTagAndRestoresItOffline)
{
    struct Case {
        int driveHighest;
        int paramsUB;
    };
    const int presetsUB = state.PresetsUB;
    for (const Case c : {Case{300, 300}, Case{presetsUB, presetsUB}, Case{presetsUB + 100, presetsUB}}) {
        SCOPED_TRACE(c.driveHighest);
        drive->model().setHighestTag(c.driveHighest);
        const std::size_t sentBefore = port.sent().size();
        // Cleared each round, so {true, false} describes only this round's online and offline.
        comStatus.clear();

        ASSERT_TRUE(online->GoOnLine());
        // Only the bytes sent in this session are checked, so earlier rounds cannot satisfy the
        // test.
        EXPECT_TRUE(port.sentSince(sentBefore).startsWith(kPropertiesOfTag1));
        EXPECT_EQ(state.ParamsUB, c.paramsUB);
        EXPECT_EQ(online->driveHighestTag(), c.driveHighest);
        EXPECT_TRUE(messages().empty());

        online->GoOffLine(OffLineByUser);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(state.ParamsUB, presetsUB);
        EXPECT_EQ(comStatus, (std::vector<bool>{true, false}));
    }
}

TEST_F(GoingOnline, OpensTheChosenPortsDevice)
{
    // The port starts as COM1. COM3 opens /dev/ttyS2, so the COM number maps to a device index one
    // lower.
    EXPECT_EQ(online->commPort(), CommPort::com(1));
    ASSERT_TRUE(online->setCommPort(CommPort::com(3)));
    goOnline();
    // Changing the port while online is refused, and the chosen port stays COM3.
    EXPECT_FALSE(online->setCommPort(CommPort::device(QStringLiteral("/dev/ttyUSB0"))));
    EXPECT_EQ(online->commPort(), CommPort::com(3));
    EXPECT_EQ(port.openedPaths, std::vector<QString>{QStringLiteral("/dev/ttyS2")});
}

// Both open failures show the system's text in a plain box. A permission failure adds the hint
// about the dialout group after a blank line.
TEST_F(GoingOnline, APortThatFailsToOpenShowsTheSystemsTextAndChangesNothingElse)
{
    struct Case {
        bool permission;
        QString text;
    };
    const Case cases[] = {
        {false, QStringLiteral("No such file or directory")},
        {true, QStringLiteral("Permission denied\r\n\r\nIf no other program is using the port, your user may lack "
                              "access to serial ports: add it to the dialout group and log in again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permission);
        fakes.messages.clear();
        // DriveChanged is set beforehand so the test can show that a failed open leaves it as it
        // was.
        state.DriveChanged = true;
        port.failNextOpen(c.permission ? QStringLiteral("Permission denied") : QStringLiteral("No such file or directory"),
                          c.permission);

        EXPECT_FALSE(online->GoOnLine());
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, QStringLiteral("Vantrel"));
        EXPECT_EQ(messages()[0].text, c.text);
        EXPECT_EQ(messages()[0].icon, MessageIcon::None);
        EXPECT_EQ(messages()[0].buttons, MessageButtons::Ok);
        // A failed open leaves everything as it was: no online status, no scanning, ParamsUB at
        // its presets value, nothing sent.
        EXPECT_TRUE(comStatus.empty());
        EXPECT_FALSE(scanTimer.isActive());
        EXPECT_EQ(state.ParamsUB, state.PresetsUB);
        EXPECT_TRUE(state.DriveChanged);
        EXPECT_TRUE(port.sent().empty());
    }
}

// A drive whose highest tag is 0 used to keep the program waiting for ever; one whose Max decodes
// negative became ParamsUB.
TEST_F(GoingOnline, ADriveReportingNoValidHighestTagIsLeftOffline)
{
    // Both 0 and -1 count as no valid highest tag; each opens the port, reports it and closes
    // again.
    for (const int max : {0, -1}) {
        SCOPED_TRACE(max);
        fakes.messages.clear();
        comStatus.clear();
        drive->model().setHighestTag(max);

        EXPECT_FALSE(online->GoOnLine());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(state.ParamsUB, state.PresetsUB);
        EXPECT_EQ(comStatus, (std::vector<bool>{true, false}));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, QStringLiteral("Communications Error"));
        EXPECT_EQ(messages()[0].text,
                  QStringLiteral("The drive reported no valid highest parameter number (%1). Switching OffLine.").arg(max));
        EXPECT_EQ(messages()[0].icon, MessageIcon::Exclamation);
        // On the manual clock the refusal comes well within a minute, so a bad highest tag cannot
        // keep GoOnLine waiting.
        EXPECT_LT(clock.now(), 60'000);
    }
}

TEST_F(GoingOnline, ASilentDriveEndsTheWaitWithThePortClosed)
{
    drive->model().faults().silent = true;
    EXPECT_FALSE(online->GoOnLine());
    EXPECT_FALSE(port.isOpen());
    // readPropsTag is back at 0, so no properties request is left outstanding after the failed
    // attempt.
    EXPECT_EQ(online->link().readPropsTag(), 0);
    EXPECT_EQ(messageTexts(),
              std::vector<QString>{QStringLiteral("Drive not Responding! Check connections and power. Switching OffLine.")});
}

TEST_F(GoingOnline, GoingOfflineDuringTheWaitEndsIt)
{
    // The toggle fires 100 ms into GoOnLine's wait for the drive, so going offline while the wait
    // runs ends it before the first scan tick.
    clock.schedule(clock.now() + 100, [this] { online->ToggleComStatus(); });
    EXPECT_FALSE(online->GoOnLine());
    EXPECT_FALSE(port.isOpen());
    EXPECT_LT(clock.now(), ScanIntervalMs);
    EXPECT_EQ(comStatus, (std::vector<bool>{true, false}));
}

using GoingOffline = OnlineFixture;

// With DriveChanged false, going offline asks no question and closes the port exactly once.
TEST_F(GoingOffline, WithoutDriveChangesAsksNothing)
{
    goOnline();
    online->GoOffLine(OffLineByUser);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.closeCount, 1);
}

// After a link failure there is no save question, only the warning. The changes stay marked
// unsaved and no save command is written.
TEST_F(GoingOffline, AfterALinkFailureOnlyWarns)
{
    goOnline();
    state.DriveChanged = true;
    online->GoOffLine(OffLineLinkFailed);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, kNotSavedWarning);
    EXPECT_EQ(messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Vantrel"));
    EXPECT_TRUE(state.DriveChanged);
    EXPECT_FALSE(driveWasWritten(TagSaveParameters));
    EXPECT_FALSE(port.isOpen());
}

// Both the user's code and the after-transfer code ask the save question. On Yes, the value 1 goes
// to the save tag before the port closes, and the save tag is not left polled.
TEST_F(GoingOffline, YesSavesToEeBeforeThePortCloses)
{
    for (const std::uint8_t code : {OffLineByUser, OffLineAfterTransfer}) {
        SCOPED_TRACE(code);
        fakes.messages.clear();
        goOnline();
        state.DriveChanged = true;
        // The scripted answer applies to the next box that is shown.
        fakes.messages.answer(MessageResult::Yes);

        online->GoOffLine(code);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, kSaveQuestion);
        EXPECT_EQ(messages()[0].icon, MessageIcon::Question);
        EXPECT_EQ(messages()[0].buttons, MessageButtons::YesNo);
        EXPECT_FALSE(state.DriveChanged);
        EXPECT_EQ(driveWrites().back(), (std::pair<int, std::int32_t>{TagSaveParameters, 1}));
        EXPECT_EQ(rec(TagSaveParameters).ReadFlag, 0);
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(GoingOffline, NoLeavesTheChangesUnsaved)
{
    goOnline();
    state.DriveChanged = true;
    fakes.messages.answer(MessageResult::No);
    online->GoOffLine(OffLineByUser);
    EXPECT_TRUE(state.DriveChanged);
    EXPECT_FALSE(driveWasWritten(TagSaveParameters));
    EXPECT_FALSE(port.isOpen());
}

// The drive takes 60 s to save, so the wait gives up at SaveToEeLimitMs: its held flag stays
// false, "not saved" is shown and DriveChanged stays true.
TEST_F(GoingOffline, ASaveTheDriveNeverConfirmsEndsAfterFiveSeconds)
{
    drive->model().setSaveDurationMs(60'000);
    goOnline();
    state.DriveChanged = true;
    fakes.messages.answer(MessageResult::Yes);

    online->GoOffLine(OffLineByUser);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{kSaveQuestion, kNotSavedMessage}));
    ASSERT_FALSE(waiter.waits.empty());
    EXPECT_FALSE(waiter.waits.back().held);
    EXPECT_EQ(waiter.waits.back().lastedMs, SaveToEeLimitMs);
    EXPECT_TRUE(state.DriveChanged);
    // The stale command is neither kept nor sent the next time.
    EXPECT_EQ(rec(TagSaveParameters).Value, 0);
    EXPECT_EQ(rec(TagSaveParameters).WriteFlag, WriteFlagNone);
    EXPECT_EQ(rec(TagSaveParameters).ReadFlag, 0);
}

// The drive refuses the save; tag 406, now polled, reads its idle 0. That is no confirmation.
TEST_F(GoingOffline, ARefusedSaveIsNotReportedAsSaved)
{
    drive->model().faults().refusedTags = {TagSaveParameters};
    goOnline();
    state.DriveChanged = true;
    fakes.messages.answer(MessageResult::Yes);

    online->GoOffLine(OffLineByUser);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{kSaveQuestion, kSaveRefused, kNotSavedMessage}));
    EXPECT_TRUE(state.DriveChanged);
    EXPECT_LT(waiter.waits.back().lastedMs, SaveToEeLimitMs) << "the refusal is the answer: no need to wait on";
    EXPECT_EQ(waitCursor, (std::vector<bool>{true, false}));
}

// A toggle at 50 ms and a second GoOffLine at 60 ms come during the save wait and are ignored.
// There is one question, one close and one off status, and the save still completes.
TEST_F(GoingOffline, ASecondRequestDuringTheSaveWaitIsIgnored)
{
    goOnline();
    state.DriveChanged = true;
    fakes.messages.answer(MessageResult::Yes);
    clock.schedule(clock.now() + 50, [this] { online->ToggleComStatus(); });
    clock.schedule(clock.now() + 60, [this] { online->GoOffLine(OffLineByUser); });

    online->GoOffLine(OffLineByUser);
    EXPECT_EQ(messageTexts(), std::vector<QString>{kSaveQuestion});
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_EQ(port.closeCount, 1);
    EXPECT_EQ(comStatus, (std::vector<bool>{true, false}));
}

// The link's own failure during the save wait still shows its message, but it does not start a
// second go-offline: the port closes once.
TEST_F(GoingOffline, TheLinksOwnFailureDuringTheSaveWaitIsIgnored)
{
    goOnline();
    state.DriveChanged = true;
    fakes.messages.answer(MessageResult::Yes);
    drive->model().faults().silent = true;

    online->GoOffLine(OffLineByUser);
    EXPECT_EQ(messageTexts(),
              (std::vector<QString>{kSaveQuestion,
                                    QStringLiteral("Drive not Responding! Check connections and power. Switching OffLine."),
                                    kNotSavedMessage}));
    EXPECT_EQ(port.closeCount, 1);
    EXPECT_FALSE(port.isOpen());
}

using Toggle = OnlineFixture;

// From offline, Yes goes online, writes every writable parameter under a progress window and stays
// online. Afterwards nothing is left pending or marked changed.
TEST_F(Toggle, YesWritesEveryWritableParameterAndStaysOnline)
{
    // The digit separator makes this -12000.
    mut(100).Value = -120'00;
    fakes.messages.answer(MessageResult::Yes);

    online->ToggleComStatus();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Write Parameters"));
    EXPECT_EQ(messages()[0].text, kWriteQuestion);
    EXPECT_EQ(messages()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages()[0].icon, MessageIcon::Question);
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Writing Parameters to Drive"));
    EXPECT_TRUE(progress.shown[0].completed);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(drive->model().record(100).Value, -120'00);
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_FALSE(state.WritesPending);
}

// The drive state comes from the PC's table, which reads 1 here; the stop-mode message ends the
// toggle before any port is opened.
TEST_F(Toggle, YesWithTheDriveRunningOnlyShowsTheStopModeMessage)
{
    mut(TagDriveState).Value = 1;
    fakes.messages.answer(MessageResult::Yes);
    online->ToggleComStatus();
    EXPECT_EQ(messageTexts(), (std::vector<QString>{kWriteQuestion, kStopModeMessage}));
    EXPECT_TRUE(port.openedPaths.empty());
}

// No discards the offline edit to tag 101 and reads the whole drive. With the file question
// answered false, the table becomes "unnamed" and unchanged.
TEST_F(Toggle, NoDropsTheQueueAndReadsEverythingFromTheDrive)
{
    drive->model().setValue(100, -111'00);
    model.SetParameterValue(101, 5, true, false);  // an offline edit, not to be sent
    fakes.messages.answer(MessageResult::No);
    fileQuestionAnswers = {false};
    state.FileName = QStringLiteral("/home/u/line3.Qel");

    online->ToggleComStatus();
    EXPECT_EQ(fileQuestions, 1);
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Reading Parameters from Drive"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(rec(100).Value, -111'00);
    EXPECT_FALSE(driveWasWritten(101));
    EXPECT_FALSE(state.FileChanged);
    EXPECT_EQ(state.FileName, QStringLiteral("unnamed"));
    EXPECT_EQ(fakes.title.last(), QStringLiteral("Vantrel - [unnamed]"));
    EXPECT_EQ(rec(100).ReadFlag, 0);
    // The read-all flags are cleared afterwards, but the drive state stays polled.
    EXPECT_EQ(rec(TagDriveState).ReadFlag, 1);
}

// Cancel on the first toggle stops before the file question. On the second toggle, No followed by
// a file question answered true also leaves things offline, and 101 stays queued.
TEST_F(Toggle, CancelAndACancelledFileQuestionLeaveEverythingOffline)
{
    fakes.messages.answer(MessageResult::Cancel);
    online->ToggleComStatus();
    fakes.messages.answer(MessageResult::No);
    fileQuestionAnswers = {true};
    model.SetParameterValue(101, 5, true, false);
    online->ToggleComStatus();

    EXPECT_EQ(fileQuestions, 1);
    EXPECT_TRUE(port.openedPaths.empty());
    EXPECT_EQ(rec(101).WriteFlag, WriteFlagQueued);
    EXPECT_TRUE(progress.shown.empty());
}

TEST_F(Toggle, OnlineItGoesOffline)
{
    goOnline();
    online->ToggleComStatus();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(messages().empty());
}

using FileMenuTransfers = OnlineFixture;

// Unlike No on the toggle, reading settings leaves the unnamed table marked changed ("*" in the
// title) and ends offline without any message.
TEST_F(FileMenuTransfers, ReadSettingsLeavesAnUnnamedChangedTableOffline)
{
    drive->model().setValue(100, -111'00);
    fileQuestionAnswers = {false};
    state.FileName = QStringLiteral("/home/u/line3.Qel");

    online->mnuFileRead();
    EXPECT_EQ(rec(100).Value, -111'00);
    EXPECT_EQ(state.FileName, QStringLiteral("unnamed"));
    EXPECT_TRUE(state.FileChanged);
    EXPECT_EQ(fakes.title.last(), QStringLiteral("Vantrel - [unnamed*]"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_TRUE(progress.shown[0].completed);
}

// Writing settings sends the values and then asks the save question. Answered No, DriveChanged
// stays set and the port closes.
TEST_F(FileMenuTransfers, WriteSettingsSetsDriveChangedAndAsksToSaveInEe)
{
    mut(100).Value = -120'00;
    fakes.messages.answer(MessageResult::No);

    online->mnuFileWrite();
    EXPECT_EQ(drive->model().record(100).Value, -120'00);
    EXPECT_EQ(messageTexts(), std::vector<QString>{kSaveQuestion});
    EXPECT_TRUE(state.DriveChanged);
    EXPECT_FALSE(port.isOpen());
}

// An open failure on read, an open failure on write and a running drive each stop before any
// transfer. None of them changes the file name, the change flags or the progress windows.
TEST_F(FileMenuTransfers, StopWhenThePortDoesNotOpenOrTheDriveRuns)
{
    port.failNextOpen(QStringLiteral("No such file or directory"), false);
    fileQuestionAnswers = {false};
    online->mnuFileRead();
    port.failNextOpen(QStringLiteral("No such file or directory"), false);
    online->mnuFileWrite();
    mut(TagDriveState).Value = 1;
    online->mnuFileWrite();

    EXPECT_EQ(messageTexts(), (std::vector<QString>{QStringLiteral("No such file or directory"),
                                                    QStringLiteral("No such file or directory"), kStopModeMessage}));
    EXPECT_EQ(state.FileName, QStringLiteral("unnamed"));
    EXPECT_FALSE(state.FileChanged);
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_TRUE(progress.shown.empty());
}

using ToolsCommands = OnlineFixture;

// Load clears both change flags at once and queues the value 1 for its tag; the next scan tick
// sends it.
TEST_F(ToolsCommands, LoadQueuesItsCommandAndClearsDriveChangedAtOnce)
{
    goOnline();
    state.DriveChanged = true;
    state.FileChanged = false;
    online->mnuToolsLoadDrive();
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_FALSE(state.FileChanged);
    EXPECT_EQ(rec(TagLoadParameters).Value, 1);
    EXPECT_EQ(rec(TagLoadParameters).WriteFlag, WriteFlagQueued);
    clock.advance(ScanIntervalMs + 50);
    EXPECT_EQ(driveWrites().back(), (std::pair<int, std::int32_t>{TagLoadParameters, 1}));
    online->GoOffLine(OffLineByUser);
}

// Save to EE waits for the drive as going offline does: the changes count as saved only once the
// drive has taken 406 = 1 and reads 0 there again. Going offline afterwards asks again exactly
// when the save failed.
TEST_F(ToolsCommands, SaveToEeCountsTheChangesSavedOnlyWhenTheDriveHasSavedThem)
{
    struct Case {
        const char* name;
        std::int64_t saveMs;
        bool refused;
        bool saved;
        std::vector<QString> messages;
    };
    // 500 ms and 4000 ms are within SaveToEeLimitMs, 60 s is beyond it, and a refused save is
    // answered at once.
    const Case cases[] = {
        {"prompt", 500, false, true, {}},
        {"late but in time", 4000, false, true, {}},
        {"too late", 60'000, false, false, {kNotSavedMessage}},
        {"refused", 500, true, false, {kSaveRefused, kNotSavedMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive->model().setSaveDurationMs(c.saveMs);
        drive->model().faults().refusedTags = c.refused ? std::set<int>{TagSaveParameters} : std::set<int>{};
        goOnline();
        waitCursor.clear();
        statusNotes.clear();
        state.DriveChanged = true;
        state.FileChanged = false;
        // Lets the test check that the save adds exactly one wait.
        const std::size_t waitsBefore = waiter.waits.size();

        online->mnuToolsSaveDrive();
        EXPECT_EQ(messageTexts(), c.messages);
        EXPECT_EQ(state.DriveChanged, !c.saved);
        EXPECT_FALSE(state.FileChanged);
        EXPECT_EQ(statusNotes, c.saved ? std::vector<QString>{kSavedNote} : std::vector<QString>{});
        EXPECT_EQ(waitCursor, (std::vector<bool>{true, false}));
        ASSERT_EQ(waiter.waits.size(), waitsBefore + 1);
        const ClockWaiter::Wait& wait = waiter.waits.back();
        // A saved wait lasts at least the drive's save time and less than one second longer. A
        // refused one ends before the limit. A late one lasts exactly the limit.
        if (c.saved) {
            EXPECT_GE(wait.lastedMs, c.saveMs);
            EXPECT_LT(wait.lastedMs, c.saveMs + 1000);
        } else if (c.refused) {
            EXPECT_LT(wait.lastedMs, SaveToEeLimitMs) << "a refusal ends the wait";
        } else {
            EXPECT_EQ(wait.lastedMs, SaveToEeLimitMs);
        }
        EXPECT_EQ(driveWrites().back(), (std::pair<int, std::int32_t>{TagSaveParameters, 1}));
        // Nothing of the command is left behind to be sent later.
        EXPECT_EQ(rec(TagSaveParameters).Value, 0);
        EXPECT_EQ(rec(TagSaveParameters).WriteFlag, WriteFlagNone);
        EXPECT_EQ(rec(TagSaveParameters).ReadFlag, 0);
        EXPECT_TRUE(port.isOpen());

        fakes.messages.clear();
        // Only an unsaved round expects the save question on going offline, so only that round
        // scripts an answer.
        if (!c.saved)
            fakes.messages.answer(MessageResult::No);
        online->GoOffLine(OffLineByUser);
        EXPECT_EQ(messageTexts(), c.saved ? std::vector<QString>{} : std::vector<QString>{kSaveQuestion});
        EXPECT_FALSE(port.isOpen());
    }
}

// A value edited while the drive saves reaches it after the save: it is still unsaved.
TEST_F(ToolsCommands, AnEditDuringTheSaveWaitStaysUnsaved)
{
    drive->model().setSaveDurationMs(2000);
    goOnline();
    state.DriveChanged = true;
    // The edit comes 1000 ms into a 2000 ms save, so it is written after the save. The "saved"
    // note still appears, but DriveChanged stays true.
    clock.schedule(clock.now() + 1000, [this] { model.SetParameterValue(100, -120'00, true, false); });

    online->mnuToolsSaveDrive();
    EXPECT_EQ(driveWrites().back(), (std::pair<int, std::int32_t>{100, -120'00}));
    EXPECT_EQ(statusNotes, std::vector<QString>{kSavedNote});
    EXPECT_TRUE(state.DriveChanged);
    fakes.messages.answer(MessageResult::No);
    online->GoOffLine(OffLineByUser);
    EXPECT_EQ(messageTexts(), std::vector<QString>{kSaveQuestion});
}

// Going offline (or the link failing) while the save is awaited: no second save is offered over
// the first, and the first reports that it could not finish.
TEST_F(ToolsCommands, GoingOfflineDuringTheSaveWaitEndsItUnsaved)
{
    drive->model().setSaveDurationMs(2000);
    goOnline();
    state.DriveChanged = true;
    // The toggle at 1000 ms ends the 2000 ms save wait early: "not saved" is shown, no note
    // appears and the save tag is not left polled.
    clock.schedule(clock.now() + 1000, [this] { online->ToggleComStatus(); });

    online->mnuToolsSaveDrive();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(messageTexts(), std::vector<QString>{kNotSavedMessage});
    EXPECT_TRUE(state.DriveChanged);
    EXPECT_TRUE(statusNotes.empty());
    EXPECT_LT(waiter.waits.back().lastedMs, 2000);
    EXPECT_EQ(rec(TagSaveParameters).ReadFlag, 0);
}

TEST_F(ToolsCommands, SaveIsIgnoredWhileASaveIsAwaited)
{
    goOnline();
    state.DriveChanged = true;
    // The second save, 100 ms into the first one's wait, adds no wait of its own.
    clock.schedule(clock.now() + 100, [this] { online->mnuToolsSaveDrive(); });
    online->mnuToolsSaveDrive();
    EXPECT_EQ(waiter.waits.size(), 2u);  // going online's, and one save's
    EXPECT_EQ(statusNotes, std::vector<QString>{kSavedNote});
    EXPECT_FALSE(state.DriveChanged);
    online->GoOffLine(OffLineByUser);
}

TEST_F(ToolsCommands, ReInitializeAndResetSendOne408WriteAndGoOffline)
{
    // Index 1 and index 2 each send exactly one write to the drive command tag, then go offline
    // with the not-saved warning.
    for (const int index : {1, 2}) {
        SCOPED_TRACE(index);
        goOnline();
        state.DriveChanged = true;
        const std::size_t before = port.sent().size();
        online->mnuToolsReInitDrive(index);
        clock.advance(ScanIntervalMs + 50);

        // After `before`, the whole of what was sent is that single write packet.
        EXPECT_EQ(port.sentSince(before), BuildPacket(CommandWrite, TagDriveCommand, index, false));
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(messageTexts(), std::vector<QString>{kNotSavedWarning});
        EXPECT_TRUE(state.DriveChanged);

        // The next session starts with the properties request, not with the command again.
        const std::size_t reopened = port.sent().size();
        goOnline();
        EXPECT_TRUE(port.sentSince(reopened).startsWith(kPropertiesOfTag1));
        EXPECT_FALSE(port.sentSince(reopened).contains(BuildPacket(CommandWrite, TagDriveCommand, index, false)));
        state.DriveChanged = false;
        online->GoOffLine(OffLineByUser);
    }
}

TEST_F(ToolsCommands, ACommandPendingWhenTheUserGoesOfflineIsNotSentLater)
{
    goOnline();
    // The command is queued but the user goes offline before the next tick. Five ticks into the
    // next session it has still not been sent, and the link stays online.
    online->mnuToolsReInitDrive(2);
    online->GoOffLine(OffLineByUser);
    goOnline();
    clock.advance(5 * ScanIntervalMs);
    EXPECT_FALSE(port.allSent().contains(BuildPacket(CommandWrite, TagDriveCommand, 2, false)));
    EXPECT_TRUE(port.isOpen());
}

}  // namespace
}  // namespace vantrel::test
