/*
 * Records the origin of each queued write by tag, and switches the current origin in and out
 * around a scope. stamp grows the vector on demand and overwrites an earlier origin for the same
 * tag. The destructor restores the previous origin, so nested scopes must end in reverse order.
 */
#include "model/WriteOrigin.h"

#include "model/ModelState.h"

namespace vantrel {

void WriteOrigins::stamp(int tag)
{
    if (tag < 0)
        return;
    if (queued.size() <= static_cast<std::size_t>(tag))
        queued.resize(static_cast<std::size_t>(tag) + 1);
    queued[static_cast<std::size_t>(tag)] = current;
}

WriteOrigin WriteOrigins::of(int tag) const
{
    if (tag < 0 || static_cast<std::size_t>(tag) >= queued.size())
        return {};
    return queued[static_cast<std::size_t>(tag)];
}

WriteActionScope::WriteActionScope(ModelState& state, const QString& source, Nesting nesting)
    : state_(state), previous_(state.Origins.current), action_(previous_.action)
{
    // A joined scope inside a named one takes over its action and changes nothing, so its
    // destructor's restore leaves the state as it was.
    if (nesting == Nesting::Joined && !previous_.source.isEmpty())
        return;
    // Pre-increment makes 1 the first action, keeping 0 for none.
    action_ = ++state.Origins.lastAction;
    state_.Origins.current = {source, action_};
}

WriteActionScope::~WriteActionScope() { state_.Origins.current = previous_; }

}  // namespace vantrel
