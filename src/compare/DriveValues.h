// What a read of the drive got, before the program's link rules re-derived the dependents. The
// rules hold a dependent within the limits its selector gives (a bipolar input's calibration,
// a destination's range) and set the currents the drive model rates; applied to a value read
// from the drive, they change what the drive holds into what the program would hold. A backup,
// a listing or a comparison of the drive reports the drive's value and says which rule disagrees.
#pragma once

#include "model/ParameterModel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel::compare {

// A value read from the drive that the link rules would change.
struct RuleChange {
    int tag = 0;
    std::int32_t driveValue = 0;  // what the drive sent
    std::int32_t ruledValue = 0;  // what the rules make of it
    int ruleTag = 0;              // the selector whose rule changes it first

    friend bool operator==(const RuleChange&, const RuleChange&) = default;
};

// The values of the table (as the drive sent them) that the link rules, run as a read-all runs
// them (every tag in ascending order), would change; in tag order. The table is left as it is.
std::vector<RuleChange> linkRuleChanges(const ModelState& driveSent);

// "the drive holds 4095, the link rule of (28) Analog Input 1 Polarity (Bipolar) gives 2047":
// the names and the selector's value as the model's table shows them.
QString ruleChangeText(const ParameterModel& model, const RuleChange& change);

// A read-all listener for OnlineHooks::readAllRead: when the read is done it puts the changes
// the rules are about to make to the model's table into `changes`.
std::function<void()> ruleChangeListener(const ParameterModel& model, std::vector<RuleChange>& changes);

}  // namespace vantrel::compare
