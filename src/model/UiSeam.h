// The seam between the headless core and whatever shows things to the user. The core asks
// through these small interfaces; the Qt program answers with real windows and the tests with
// scripted fakes. Later subsystems add their own interfaces beside these.
#pragma once

#include <QString>

namespace vantrel {

class ParameterModel;

enum class MessageIcon { None, Exclamation, Question, Critical, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

class MessagePrompt {
public:
    virtual ~MessagePrompt() = default;
    // Shows a modal message and returns the button the user pressed. Texts may hold CR LF.
    virtual MessageResult message(const QString& title, const QString& text, MessageIcon icon,
                                  MessageButtons buttons) = 0;
};

class TitleSink {
public:
    virtual ~TitleSink() = default;
    virtual void setTitle(const QString& title) = 0;
};

class OnlineState {
public:
    virtual ~OnlineState() = default;
    // Online exactly while the drive's serial port is open.
    virtual bool isOnline() const = 0;
};

class ValueEditor {
public:
    virtual ~ValueEditor() = default;
    // Shows the value editor modally for the model's ModifyTag and ModifyValue; it sets
    // ModifyOK and, when accepted, ModifyValue.
    virtual void editValue(ParameterModel& model) = 0;
};

struct UiSeam {
    MessagePrompt* messages = nullptr;
    TitleSink* title = nullptr;
    OnlineState* online = nullptr;
    ValueEditor* editor = nullptr;
};

}  // namespace vantrel
