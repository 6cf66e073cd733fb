// What a wizard's Finish does, as a list built whole before anything is written: value writes,
// messages and the clearing of DriveChanged after the save command, in the order they run.
#pragma once

#include "model/UiSeam.h"

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::wizards {

struct WriteValue {
    int tag = 0;
    std::int32_t value = 0;
    bool markChanged = true;
    bool applyLinks = false;

    friend bool operator==(const WriteValue&, const WriteValue&) = default;
};

struct ShowMessage {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;

    friend bool operator==(const ShowMessage&, const ShowMessage&) = default;
};

// The save command was sent: the drive's changes count as saved without waiting for its answer.
struct ClearDriveChanged {
    friend bool operator==(const ClearDriveChanged&, const ClearDriveChanged&) = default;
};

using PlanStep = std::variant<WriteValue, ShowMessage, ClearDriveChanged>;
using WritePlan = std::vector<PlanStep>;

// Runs the steps in order: writes through SetParameterValue, messages (OK only) through the
// model's message seam.
// Every write of the plan is one action of source's (the wizard's Finish).
void runWritePlan(const WritePlan& plan, ParameterModel& model, const QString& source);

}  // namespace vantrel::wizards
