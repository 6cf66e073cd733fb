// Who asked for a write to the drive: the window or command (the journal's "source") and the
// action the write belongs to, so that the values of one Finish, one Apply or one whole-file
// write can be told apart from others. The table stamps each queued write with the origin in
// force when it was queued; the link hands it on when the write goes out, whenever that is.
//
//     WriteActionScope action(model.state(), QStringLiteral("Compare: Apply"));
//     model.SetParameterValue(...);   // every write queued in this scope shares one action
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace vantrel {

struct ModelState;

struct WriteOrigin {
    QString source;            // empty: no scope named one
    std::uint64_t action = 0;  // the process's own serial of the action; 0 for none
};

// The origins of the queued writes, by tag, and the one new writes take.
struct WriteOrigins {
    WriteOrigin current;
    std::uint64_t lastAction = 0;
    std::vector<WriteOrigin> queued;

    // Stamps tag's queued write with the current origin.
    void stamp(int tag);
    WriteOrigin of(int tag) const;
};

// Names the source of every write queued while it lives, as one action of its own. Scopes nest:
// an inner one (the value editor opened from a wizard) names its own source and action, and the
// outer one takes over again when it ends.
class WriteActionScope {
public:
    // Inner: an action of its own. Joined: part of the action in force when there is one (a
    // command's whole-file write runs the program's File Open), else one of its own.
    enum class Nesting { Inner, Joined };
    WriteActionScope(ModelState& state, const QString& source, Nesting nesting = Nesting::Inner);
    ~WriteActionScope();
    WriteActionScope(const WriteActionScope&) = delete;
    WriteActionScope& operator=(const WriteActionScope&) = delete;

    std::uint64_t action() const { return action_; }

private:
    ModelState& state_;
    WriteOrigin previous_;
    std::uint64_t action_;
};

}  // namespace vantrel
