// The read-all: it ends only when every tag has been read with a good check since it began, or
// when the link goes offline, or on Cancel; the counts it raised are released exactly once.
#include "OnlineFixture.h"

#include <set>

namespace vantrel::test {
namespace {

class ReadAll : public OnlineFixture {
protected:
    // The tags the drive has sent a read reply for since the given position in its record.
    std::set<int> tagsReadSince(std::size_t from) const
    {
        std::set<int> tags;
        const auto& reads = drive->model().reads();
        for (std::size_t i = from; i < reads.size(); ++i)
            tags.insert(reads[i].tag);
        return tags;
    }
    // Every poll count back where it was before the read-all: tag 422 at 1, every other at 0.
    bool countsReleased() const
    {
        for (int tag = 0; tag <= state.ParamsUB; ++tag)
            if (rec(tag).ReadFlag != (tag == TagDriveState ? 1 : 0))
                return false;
        return true;
    }
};

// However long the start-up takes between the properties exchange and the progress window (a
// message box, a slow machine), the window closes only after every tag has been read.
TEST_F(ReadAll, EndsOnlyAfterEveryTagWhateverTheTimingOfTheFirstPass)
{
    for (int delayMs = 0; delayMs <= 700; delayMs += 3) {
        SCOPED_TRACE(delayMs);
        goOnline();
        clock.advance(delayMs);
        const std::size_t readsBefore = drive->model().reads().size();
        std::set<int> readAtClose;
        progress.onOpen = [&](TransferMonitor&) {};
        ASSERT_TRUE(online->SetAllReadFlags(1));
        online->showProgress(TransferMode::ReadAll);
        readAtClose = tagsReadSince(readsBefore);
        ASSERT_EQ(progress.shown.back().completed, true);
        EXPECT_EQ(readAtClose.size(), static_cast<std::size_t>(state.ParamsUB + 1)) << "delay " << delayMs;
        EXPECT_TRUE(countsReleased());
        online->GoOffLine(OffLineByUser);
        if (HasFailure())
            break;
    }
}

}  // namespace
}  // namespace vantrel::test
