/*
 * The message fake records each message and runs whileShown as if behind the modal box before it
 * answers. The value editor records the tag and value it was asked to edit and then runs the next
 * scripted action.
 */
#include "support/FakeSeam.h"

#include <gtest/gtest.h>

namespace vantrel::test {

MessageResult FakeMessages::message(const QString& title, const QString& text, MessageIcon icon,
                                    MessageButtons buttons)
{
    shown_.push_back({title, text, icon, buttons});
    if (whileShown) {
        const RecordedMessage shown = shown_.back();  // a copy: the action may show another
        whileShown(shown);
    }
    // A scripted answer is used first, even for an OK-only message.
    if (!answers_.empty()) {
        const MessageResult result = answers_.front();
        answers_.pop_front();
        return result;
    }
    if (buttons == MessageButtons::Ok)
        return MessageResult::Ok;
    ADD_FAILURE() << "Unscripted question \"" << title.toStdString() << "\": " << text.toStdString();
    return MessageResult::Cancel;
}

void FakeValueEditor::editValue(ParameterModel& model)
{
    calls.push_back({model.state().ModifyTag, model.state().ModifyValue});
    // With nothing scripted, the edit is cancelled by clearing ModifyOK, and the test does not
    // fail.
    if (script_.empty()) {
        model.state().ModifyOK = false;
        return;
    }
    auto action = std::move(script_.front());
    script_.pop_front();
    action(model);
}

}  // namespace vantrel::test
