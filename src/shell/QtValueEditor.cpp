/*
 * Shows the value dialog for a model and reports its outcome through the model's state.
 */
#include "shell/QtValueEditor.h"

#include "model/ParameterModel.h"
#include "model/ui/FormModifyParameterValue.h"

namespace vantrel {

void QtValueEditor::editValue(ParameterModel& model)
{
    FormModifyParameterValue dialog(model, owner_);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
    const std::optional<std::int32_t> accepted = dialog.acceptedValue();
    // Set after every edit, so a cancelled dialog clears an earlier success; ModifyValue changes
    // only on acceptance.
    model.state().ModifyOK = accepted.has_value();
    if (accepted)
        model.state().ModifyValue = *accepted;
}

}  // namespace vantrel
