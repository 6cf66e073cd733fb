#include "compare/DriveValues.h"

#include "compare/ParameterCompare.h"

#include <algorithm>

namespace vantrel::compare {
namespace {

// The rules ask nothing and name nothing: a scratch table needs no one to answer it.
class Silent : public MessagePrompt, public TitleSink {
public:
    MessageResult message(const QString&, const QString&, MessageIcon, MessageButtons) override
    {
        return MessageResult::Cancel;
    }
    void setTitle(const QString&) override {}
};

}  // namespace

std::vector<RuleChange> linkRuleChanges(const ModelState& driveSent)
{
    // The rules run on a copy, one selector at a time, so that each change is put down to the
    // rule that made it.
    ModelState scratch = driveSent;
    Silent silent;
    UiSeam seam{&silent, &silent, nullptr, nullptr};
    ParameterModel model(scratch, seam);
    const int last = std::min<int>(scratch.ParamsUB, static_cast<int>(scratch.Params.size()) - 1);
    std::vector<std::int32_t> before(static_cast<std::size_t>(std::max(last + 1, 0)));
    std::vector<RuleChange> changes;
    for (int selector = 0; selector <= last; ++selector) {
        for (int tag = 0; tag <= last; ++tag)
            before[static_cast<std::size_t>(tag)] = scratch.Params[static_cast<std::size_t>(tag)].Value;
        model.UpdateLinkedParameters(selector);
        for (int tag = 0; tag <= last; ++tag) {
            const std::int32_t now = scratch.Params[static_cast<std::size_t>(tag)].Value;
            if (now == before[static_cast<std::size_t>(tag)])
                continue;
            auto known = std::find_if(changes.begin(), changes.end(), [tag](const RuleChange& c) { return c.tag == tag; });
            if (known == changes.end())
                changes.push_back({tag, driveSent.Params[static_cast<std::size_t>(tag)].Value, now, selector});
            else
                known->ruledValue = now;
        }
    }
    // A later rule may have put a value back as the drive sent it.
    std::erase_if(changes, [](const RuleChange& c) { return c.ruledValue == c.driveValue; });
    std::sort(changes.begin(), changes.end(), [](const RuleChange& a, const RuleChange& b) { return a.tag < b.tag; });
    return changes;
}

QString ruleChangeText(const ParameterModel& model, const RuleChange& change)
{
    const ParamRecord& selector = model.record(change.ruleTag);
    // One pass over the pattern: a name may hold a "%".
    return QStringLiteral("the drive holds %1, the link rule of (%2) %3 (%4) gives %5")
        .arg(QString::number(change.driveValue), QString::number(change.ruleTag), selector.Name,
             ShownValueText(model, change.ruleTag, selector.Value), QString::number(change.ruledValue));
}

std::function<void()> ruleChangeListener(const ParameterModel& model, std::vector<RuleChange>& changes)
{
    return [&model, &changes] { changes = linkRuleChanges(model.state()); };
}

}  // namespace vantrel::compare
