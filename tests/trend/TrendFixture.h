// A table with a few rows of each kind the trend shows, and a trend over it.
#pragma once

#include "model/ModelFixture.h"
#include "trend/Trend.h"

namespace vantrel::test {

inline std::vector<ParamRecord> trendTable()
{
    PresetTableBuilder b;
    b.upTo(40);
    for (int tag = 0; tag <= 40; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    b.row(10, QStringLiteral("Speed Ref"), Attr().type(DisplayTypePercent).decimals(2), -15000, 15000, 0);
    b.row(11, QStringLiteral("Motor RPM"), Attr().type(DisplayTypeRpm).decimals(1), -20000, 20000, 0);
    b.row(12, QStringLiteral("Ramp, Output"), Attr().type(DisplayTypePercent).decimals(1), -1500, 1500, 0);
    return b.build();
}

struct TrendFixture : ModelFixture {
    TrendFixture() { start(trendTable()); }

    trend::Trend trend{model};

    // Sets the tags' values and takes one sample.
    void sampleAt(double time, std::initializer_list<std::pair<int, std::int32_t>> values)
    {
        for (const auto& [tag, value] : values)
            at(tag).Value = value;
        trend.sample(time);
    }
};

}  // namespace vantrel::test
