// "Set to System" online: the drive receives each clock tag once, with the PC clock's values.
// The same scenario runs on the in-process fake drive and over a pseudo-terminal.
#pragma once

#include "blocks/DriveClock.h"
#include "model/ParameterModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace vantrel::test {

struct ClockDriveAccess {
    std::function<std::vector<std::pair<int, std::int32_t>>()> writes;  // what the drive received
    std::function<bool(const std::function<bool()>& condition, int limitMs)> waitUntil;
};

inline void expectClockSentOnceOnline(ParameterModel& model, const ClockDriveAccess& drive)
{
    const QDateTime now(QDate(2005, 1, 2), QTime(13, 4, 5));  // a Sunday
    const std::int32_t expected[] = {5, 4, 13, 1, 2, 1, 5};
    auto clockWrites = [&drive] {
        std::vector<std::pair<int, std::int32_t>> found;
        for (const auto& w : drive.writes())
            if (w.first >= 256 && w.first <= 262)
                found.push_back(w);
        return found;
    };
    ASSERT_TRUE(clockWrites().empty());
    blocks::SetDriveClockToSystem(model, now);
    EXPECT_TRUE(drive.waitUntil([&] { return clockWrites().size() >= 7; }, 10'000));
    std::vector<std::pair<int, std::int32_t>> sent = clockWrites();
    std::sort(sent.begin(), sent.end());
    std::vector<std::pair<int, std::int32_t>> want;
    for (int i = 0; i < 7; ++i)
        want.emplace_back(256 + i, expected[i]);
    EXPECT_EQ(sent, want);
}

}  // namespace vantrel::test
