// Scripted fakes of the user-interface seam. Each records what the core asked and replays
// the answers a test scripted, in order. A message with only an OK button answers OK by itself;
// a question the test did not script fails the running test.
#pragma once

#include "model/ParameterModel.h"
#include "model/UiSeam.h"

#include <deque>
#include <functional>
#include <vector>

namespace vantrel::test {

struct RecordedMessage {
    QString title;
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
};

class FakeMessages : public MessagePrompt {
public:
    MessageResult message(const QString& title, const QString& text, MessageIcon icon,
                          MessageButtons buttons) override;

    void answer(MessageResult result) { answers_.push_back(result); }
    // Runs while each message is shown, as the timers and the drive's replies do behind a
    // modal message box.
    std::function<void(const RecordedMessage&)> whileShown;
    const std::vector<RecordedMessage>& shown() const { return shown_; }
    void clear() { shown_.clear(); }
    bool allAnswersUsed() const { return answers_.empty(); }

private:
    std::vector<RecordedMessage> shown_;
    std::deque<MessageResult> answers_;
};

class FakeTitle : public TitleSink {
public:
    void setTitle(const QString& title) override { titles.push_back(title); }
    QString last() const { return titles.empty() ? QString() : titles.back(); }
    std::vector<QString> titles;
};

class FakeOnline : public OnlineState {
public:
    bool isOnline() const override { return online; }
    bool online = false;
};

// Runs a scripted action for each edit; by default it cancels.
class FakeValueEditor : public ValueEditor {
public:
    void editValue(ParameterModel& model) override;

    // Scripts the next edit: accept with a raw value, or cancel (nullopt).
    void accept(std::int32_t value) { script_.push_back([value](ParameterModel& m) { m.state().ModifyOK = true; m.state().ModifyValue = value; }); }
    void cancel() { script_.push_back([](ParameterModel& m) { m.state().ModifyOK = false; }); }
    void then(std::function<void(ParameterModel&)> action) { script_.push_back(std::move(action)); }

    struct Call {
        std::int16_t tag;
        std::int32_t value;
    };
    std::vector<Call> calls;

private:
    std::deque<std::function<void(ParameterModel&)>> script_;
};

// All fakes together, with the seam that points at them.
struct FakeSeam {
    FakeMessages messages;
    FakeTitle title;
    FakeOnline online;
    FakeValueEditor editor;
    UiSeam seam{&messages, &title, &online, &editor};
};

}  // namespace vantrel::test
