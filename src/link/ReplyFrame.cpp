#include "link/ReplyFrame.h"

namespace vantrel {

bool ReplyFrame::fits(QByteArrayView reply)
{
    if (reply.size() < 2)
        return false;
    const Bytes bytes{static_cast<std::uint8_t>(reply[0]), static_cast<std::uint8_t>(reply[1])};
    if (tentative_)
        return bytes == *tentative_;
    if (proven_ && !reopened_)
        return bytes == *proven_;
    // Nothing proven yet, or the proven bytes were contradicted on a line in step: this reply,
    // fresh after a quiet moment, decides.
    if (proven_ && bytes == *proven_) {
        reopened_ = false;
        return true;
    }
    tentative_ = bytes;
    return true;
}

void ReplyFrame::proven()
{
    if (!tentative_)
        return;
    proven_ = tentative_;
    tentative_.reset();
    reopened_ = false;
}

void ReplyFrame::misfitSettled(bool lineInStep)
{
    // The reply that set the tentative bytes may itself have been the one read off.
    tentative_.reset();
    if (proven_ && lineInStep)
        reopened_ = true;
}

void ReplyFrame::reset()
{
    proven_.reset();
    tentative_.reset();
    reopened_ = false;
}

}  // namespace vantrel
