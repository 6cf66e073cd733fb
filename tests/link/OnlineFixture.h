// The online switching on the manual clock: the controller over the link engine and the fake
// serial port, the fake drive behind it, the clock-advancing waiter, the scripted progress window
// and scripted prompts. The controller is the model's answer to "online?", as in the program.
#pragma once

#include "link/OnlineController.h"
#include "model/ParameterModel.h"
#include "support/FakeSeam.h"
#include "support/link/ClockWaiter.h"
#include "support/link/FakeDrive.h"
#include "support/link/FakeSerialPort.h"
#include "support/link/ManualClock.h"
#include "support/link/ScriptedProgressWindow.h"
#include "support/presets_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vantrel::test {

class OnlineFixture : public ::testing::Test {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    ManualClock clock;
    ManualTimer scanTimer{clock};
    ManualTimer replyTimer{clock};
    ManualTimer pauseTimer{clock};
    FakeSerialPort port{clock};
    ClockWaiter waiter{clock};
    ScriptedProgressWindow progress{clock};
    std::unique_ptr<FakeDrive> drive;
    std::unique_ptr<OnlineController> online;

    std::vector<bool> comStatus;          // every state report, in order
    std::vector<bool> waitCursor;         // the wait pointer switched on (true) and off, in order
    std::vector<QString> statusNotes;     // the status bar's notes, in order
    std::deque<bool> fileQuestionAnswers; // scripted PromptSaveChanges results (true = cancel)
    int fileQuestions = 0;

    // The shipped table on both sides unless a test hands another.
    void SetUp() override { begin(shippedPresets()); }

    void begin(const std::vector<ParamRecord>& table)
    {
        online.reset();
        InMemoryPresets presets(table);
        model.InitGlobals(presets);
        drive = std::make_unique<FakeDrive>(clock, port, table);
        OnlineHooks hooks;
        hooks.progress = &progress;
        hooks.promptSaveChanges = [this] {
            ++fileQuestions;
            if (fileQuestionAnswers.empty()) {
                ADD_FAILURE() << "unscripted modified-file question";
                return true;
            }
            const bool cancel = fileQuestionAnswers.front();
            fileQuestionAnswers.pop_front();
            return cancel;
        };
        hooks.comStatusChanged = [this](bool isOnline) { comStatus.push_back(isOnline); };
        hooks.waitCursor = [this](bool waiting) { waitCursor.push_back(waiting); };
        hooks.statusNote = [this](const QString& text) { statusNotes.push_back(text); };
        online = std::make_unique<OnlineController>(
            model, port, DriveLinkTimers{scanTimer, replyTimer, pauseTimer}, waiter, std::move(hooks));
        fakes.seam.online = online.get();
    }

    void TearDown() override
    {
        EXPECT_EQ(waiter.runaways, 0) << "a wait without a limit never ended";
        EXPECT_EQ(progress.runaways, 0) << "the progress window never closed";
        EXPECT_TRUE(fakes.messages.allAnswersUsed());
        fakes.seam.online = &fakes.online;
        online.reset();
    }

    // Online with no question pending; fails the test when the port is not open afterwards.
    void goOnline()
    {
        ASSERT_TRUE(online->GoOnLine());
        fakes.messages.clear();
    }

    const ParamRecord& rec(int tag) const { return state.Params.at(static_cast<std::size_t>(tag)); }
    ParamRecord& mut(int tag) { return state.Params.at(static_cast<std::size_t>(tag)); }
    const std::vector<RecordedMessage>& messages() const { return fakes.messages.shown(); }
    std::vector<QString> messageTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedMessage& m : messages())
            texts.push_back(m.text);
        return texts;
    }
    // The writes the drive received, as (tag, value) in order.
    std::vector<std::pair<int, std::int32_t>> driveWrites() const
    {
        std::vector<std::pair<int, std::int32_t>> writes;
        for (const DriveWrite& w : drive->model().writes())
            writes.emplace_back(w.tag, w.value);
        return writes;
    }
    bool driveWasWritten(int tag) const
    {
        for (const DriveWrite& w : drive->model().writes())
            if (w.tag == tag)
                return true;
        return false;
    }
};

inline const QString kSaveQuestion = QStringLiteral(
    "Save Changes in Drive?\r\n\r\nParameter changes not saved will be lost on next power loss or processor reset.");
inline const QString kNotSavedWarning = QStringLiteral(
    "Drive parameters have not been saved!\r\n\r\nChanges not saved will be lost on next power loss or processor "
    "reset.");
inline const QString kNotSavedMessage = QStringLiteral("Changes in Drive not saved!");
inline const QString kSaveRefused = QStringLiteral("Could not write value of 1 to (406) Save Parameters");
inline const QString kSavedNote = QStringLiteral("Drive parameters saved to EE.");
inline const QString kWriteQuestion = QStringLiteral("Write current parameter settings to drive?");
inline const QString kStopModeMessage = QStringLiteral("Drive must be in Stop mode to perform this command.");

}  // namespace vantrel::test
