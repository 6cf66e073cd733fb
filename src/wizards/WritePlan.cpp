/*
 * Plays a WritePlan against the model in list order, turning each step into a parameter write, an
 * OK-only message or a cleared DriveChanged.
 */
#include "wizards/WritePlan.h"

#include "model/ParameterModel.h"

namespace vantrel::wizards {

void runWritePlan(const WritePlan& plan, ParameterModel& model, const QString& source)
{
    WriteActionScope action(model.state(), source);
    for (const PlanStep& step : plan) {
        if (const auto* write = std::get_if<WriteValue>(&step)) {
            model.SetParameterValue(write->tag, write->value, write->markChanged, write->applyLinks);
        } else if (const auto* message = std::get_if<ShowMessage>(&step)) {
            // Without a message prompt on the seam, the message is skipped and later steps still
            // run.
            if (MessagePrompt* prompt = model.seam().messages)
                prompt->message(message->title, message->text, message->icon, MessageButtons::Ok);
        } else {
            model.state().DriveChanged = false;
        }
    }
}

}  // namespace vantrel::wizards
