// A fresh model state with the scripted seam, started from a given preset table.
#pragma once

#include "model/ParameterModel.h"
#include "support/FakeSeam.h"
#include "support/PresetTableBuilder.h"

namespace vantrel::test {

// The members are declared in the order they must be built. model is initialised from state and
// fakes.seam, so both must already exist when its initialiser runs.
struct ModelFixture {
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};

    // The rows are handed to InitGlobals through an in-memory preset source, so the test needs no
    // Presets.fil on disk.
    void start(const std::vector<ParamRecord>& presets)
    {
        InMemoryPresets source(presets);
        model.InitGlobals(source);
    }
    // Looks up state.Params by tag through at(), so a tag outside the loaded table throws instead
    // of reading past the end.
    ParamRecord& at(int tag) { return state.Params.at(static_cast<std::size_t>(tag)); }
};

// A table shaped like the drive's where the rules need it: links, selectors, dependents and
// the fixed-role tags, everything else a plain number.
inline std::vector<ParamRecord> driveLikeTable(int lastTag = 433)
{
    PresetTableBuilder b;
    b.upTo(lastTag);
    // Every tag from 0 to lastTag first becomes a plain number called "Param N". The calls below
    // then set chosen tags again with the shape that the rules need.
    for (int tag = 0; tag <= lastTag; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    // Link rows hold a parameter number in the range 0 to lastTag, so each one can point at any
    // tag in the table.
    const auto link = Attr().type(DisplayTypeParameterNumber).link();
    for (int tag : {1, 2, 3, 4, 5, 6, 7, 23, 24, 25, 26, 27, 63, 89})
        b.row(tag, QStringLiteral("Link %1").arg(tag), link, 0, lastTag, 0);
    for (int tag : {69, 70, 71})
        b.row(tag, QStringLiteral("Relay Source %1").arg(tag), Attr().type(DisplayTypeParameterNumber).relink(), 0,
              lastTag, 0);
    // The relay "Abs" tags are booleans, so they range from 0 to 1 with a preset of 0.
    for (int tag : {72, 73, 74})
        b.row(tag, QStringLiteral("Relay Abs %1").arg(tag), Attr().type(DisplayTypeBoolean).relink(), 0, 1, 0);
    for (int tag : {28, 29, 30, 31, 32})
        b.row(tag, QStringLiteral("Polarity %1").arg(tag), Attr().type(DisplayTypePolarity).icr().relink(), 0, 1, 0);
    for (int tag = 38; tag <= 47; ++tag)
        b.row(tag, QStringLiteral("Calibration %1").arg(tag), Attr().type(DisplayTypeNumber), 0, 4095, 0);
    // With two decimals, the preset 10000 shows as 100.00 %, and the range -15000 to 15000 is
    // -150.00 % to 150.00 %.
    b.row(100, QStringLiteral("Speed Limit"), Attr().type(DisplayTypePercent).decimals(2), -15000, 15000, 10000);
    b.row(122, QStringLiteral("Rated Current"), Attr().type(DisplayTypeAmps).readOnly(), 0, 510, 0);
    // Min and Max are both 0 for the motor current.
    b.row(123, QStringLiteral("Motor Current"), Attr().type(DisplayTypeAmps), 0, 0, 0);
    b.row(200, QStringLiteral("Motor RPM"), Attr().type(DisplayTypeRpm).readOnly().decimals(1), -20000, 20000, 0);
    b.row(300, QStringLiteral("Read Only 300"), Attr().type(DisplayTypeNumber).readOnly(), 0, 100, 0);
    b.row(301, QStringLiteral("Icr 301"), Attr().type(DisplayTypeNumber).icr(), 0, 100, 0);
    // The drive-model and drive-state rows are added only when the table reaches their tags. A
    // shorter table, such as one ending at 300, therefore gets no rows past its end.
    if (lastTag >= 411)
        b.row(411, QStringLiteral("Drive Model"), Attr().type(DisplayTypeModel).icr(), 0, 31, 0);
    if (lastTag >= 422)
        b.row(422, QStringLiteral("Drive State"), Attr().type(DisplayTypeNumber).readOnly(), 0, 8, 0);
    return b.build();
}

}  // namespace vantrel::test
