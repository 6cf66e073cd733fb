// A model started from the shipped preset table, with helpers to open block windows on it and
// to compare every poll count before and after.
#pragma once

#include "blocks/BlockWindowModel.h"
#include "model/ModelFixture.h"
#include "support/presets_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vantrel::test {

class BlockFixture : public ::testing::Test {
protected:
    ModelFixture m;

    void SetUp() override { m.start(shippedPresets()); }

    std::vector<int> readFlags() const
    {
        std::vector<int> flags;
        for (const ParamRecord& r : m.state.Params)
            flags.push_back(r.ReadFlag);
        return flags;
    }
    std::unique_ptr<blocks::BlockWindowModel> open(const blocks::WindowSpec& spec, int instance = 0)
    {
        return std::make_unique<blocks::BlockWindowModel>(m.model, spec, instance);
    }
    void setValue(int tag, std::int32_t value) { m.at(tag).Value = value; }
};

// The tags a window holds, sorted, for comparing with a list.
inline std::vector<int> sortedHeld(const blocks::BlockWindowModel& w)
{
    std::vector<int> held = w.heldTags();
    std::sort(held.begin(), held.end());
    return held;
}

inline std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace vantrel::test
