// An open input window's tags are read from the drive while it is open, and no longer once it
// has closed; the same scenario runs on the in-process fake drive and over a pseudo-terminal.
#pragma once

#include "blocks/BlockWindowModel.h"
#include "blocks/windows/BlockWindows.h"
#include "model/ParameterModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vantrel::test {

struct DriveAccess {
    std::function<void(int tag, std::int32_t value)> setDriveValue;
    std::function<bool(const std::function<bool()>& condition, int limitMs)> waitUntil;
    std::function<void(int ms)> runFor;
};

// A value the drive may hold that differs from the one given.
inline std::int32_t otherValue(const ParamRecord& r, std::int32_t from)
{
    return from != r.Min ? r.Min : r.Min + 1;
}

inline void expectPolledOnlyWhileOpen(ParameterModel& model, const DriveAccess& drive)
{
    auto window = std::make_unique<blocks::BlockWindowModel>(model, blocks::analogInputsWindow(), 2);
    window->tick();
    ASSERT_GE(window->linkTarget(), 0);
    std::vector<int> tags = window->heldTags();
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    tags.erase(std::remove(tags.begin(), tags.end(), window->rowTag(0)), tags.end());  // keep the link still
    ASSERT_GE(tags.size(), 10u);  // nine rows besides the source, and the target

    std::map<int, std::int32_t> shown;
    for (int tag : tags) {
        shown[tag] = otherValue(model.record(tag), model.record(tag).Value);
        drive.setDriveValue(tag, shown[tag]);
    }
    const bool allRead = drive.waitUntil(
        [&] {
            return std::all_of(tags.begin(), tags.end(), [&](int t) { return model.record(t).Value == shown[t]; });
        },
        10'000);
    EXPECT_TRUE(allRead);
    for (int tag : tags)
        EXPECT_EQ(model.record(tag).Value, shown[tag]) << tag;

    window.reset();
    std::vector<int> released;
    for (int tag : tags) {
        if (model.record(tag).ReadFlag > 0)
            continue;  // another holder still polls it
        released.push_back(tag);
        drive.setDriveValue(tag, otherValue(model.record(tag), shown[tag]));
    }
    EXPECT_GE(released.size(), 9u);
    drive.runFor(3'000);  // several scan passes
    for (int tag : released)
        EXPECT_EQ(model.record(tag).Value, shown[tag]) << tag;
}

}  // namespace vantrel::test
