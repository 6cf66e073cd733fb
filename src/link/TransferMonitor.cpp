#include "link/TransferMonitor.h"

#include "link/OnlineController.h"

#include <algorithm>

namespace vantrel {

TransferMonitor::TransferMonitor(OnlineController& online, TransferMode mode)
    : online_(online), mode_(mode), lastTag_(online.model().state().ParamsUB)
{
    DriveLink& link = online_.link();
    if (mode_ == TransferMode::ReadAll)
        link.beginReadAll(lastTag_);
    // A pass already under way (its quiet wait included) started before the transfer was set up:
    // its end says nothing about the transfer, so the one after it is awaited.
    targetPass_ = link.passCount() + (link.passUnderWay() ? 2u : 1u);
}

TransferMonitor::~TransferMonitor() { close(); }

QString TransferMonitor::caption() const
{
    return mode_ == TransferMode::ReadAll ? QStringLiteral("Reading Parameters from Drive")
                                          : QStringLiteral("Writing Parameters to Drive");
}

int TransferMonitor::position() const
{
    if (mode_ == TransferMode::ReadAll && !closed_)
        return std::clamp<int>(online_.link().readAllProgress(), minimum(), maximum());
    return std::clamp<int>(online_.link().index(), minimum(), maximum());
}

bool TransferMonitor::tick()
{
    if (completed_ || closed_)
        return true;
    const std::uint32_t passes = online_.link().passCount();
    const bool over = mode_ == TransferMode::ReadAll ? online_.link().readAllRemaining() == 0
                                                     : static_cast<std::int32_t>(passes - targetPass_) >= 0;
    if (over) {
        if (mode_ == TransferMode::ReadAll) {
            if (online_.hooks().readAllRead)
                online_.hooks().readAllRead();
            // Freshly read links and selectors re-derive their dependents' limits.
            ParameterModel& model = online_.model();
            for (int tag = 0; tag <= model.state().ParamsUB; ++tag)
                model.UpdateLinkedParameters(tag);
        }
        completed_ = true;
        return true;
    }
    return !online_.isOnline();
}

void TransferMonitor::cancel()
{
    if (closed_)
        return;
    if (mode_ == TransferMode::WriteAll)
        online_.SetAllWriteFlags(WriteFlagNone);
    close();
}

void TransferMonitor::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (mode_ != TransferMode::ReadAll)
        return;
    // Exactly the tags raised at the start and not read yet, even if the bound changed since (the
    // link went down).
    online_.link().endReadAll();
}

}  // namespace vantrel
