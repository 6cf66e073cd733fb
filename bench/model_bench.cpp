// The work of one refresh of every shown value: access kind and value text for each tag.
#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <benchmark/benchmark.h>

namespace {

// Both sinks discard everything: message always answers Ok and isOnline always reports false, so
// the model runs with no window and no drive behind it.
class Quiet : public vantrel::TitleSink, public vantrel::MessagePrompt, public vantrel::OnlineState {
public:
    void setTitle(const QString&) override {}
    vantrel::MessageResult message(const QString&, const QString&, vantrel::MessageIcon,
                                   vantrel::MessageButtons) override { return vantrel::MessageResult::Ok; }
    bool isOnline() const override { return false; }
};

void AccessKindAndValueTextOverAllTags(benchmark::State& bench)
{
    std::vector<vantrel::ParamRecord> table(434);
    for (int tag = 0; tag < 434; ++tag) {
        auto& r = table[tag];
        r.Name = QStringLiteral("Parameter %1").arg(tag);
        r.Min = -32768;
        r.Max = 32767;
        // The shift binds tighter than the bitwise or. For tag 14: (14 % 25) << 5 is 448, or 14 %
        // 4 gives 450, and since 14 % 7 == 0 AttrIcr is set as well.
        r.Attributes = static_cast<std::uint32_t>((tag % 25) << 5 | (tag % 4)) | (tag % 7 == 0 ? vantrel::AttrIcr : 0);
        // This runs from -5000 at tag 0 to 11021 at tag 433, so every value stays inside Min and
        // Max.
        r.Preset = r.Value = tag * 37 - 5000;
    }
    for (int i = 0; i < 20; ++i) {  // twenty link parameters, half of them pointing somewhere
        auto& r = table[300 + i];
        r.Attributes = vantrel::AttrLink;
        r.Min = 0;
        r.Max = 433;
        // Odd i points to tag 100 + i, so tag 301 points to 101. Even i holds 0.
        r.Preset = r.Value = i % 2 ? 100 + i : 0;
    }
    Quiet quiet;
    vantrel::UiSeam seam{&quiet, &quiet, &quiet, nullptr};
    vantrel::ModelState state;
    vantrel::ParameterModel model(state, seam);
    vantrel::InMemoryPresets presets(table);
    // Loading happens once, before the timed loop, so each iteration measures only the per-tag
    // lookup and the formatting.
    model.InitGlobals(presets);
    for (auto _ : bench) {
        // ParamsUB is an inclusive upper bound, hence <=.
        for (int tag = 0; tag <= state.ParamsUB; ++tag) {
            const int kind = model.GetAccessKind(tag);
            // Both results go through DoNotOptimize so that the compiler keeps the work.
            benchmark::DoNotOptimize(kind);
            QString text = vantrel::FormatParameterValue(state.Params[tag].Value, state.Params[tag].Attributes);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(AccessKindAndValueTextOverAllTags)->Unit(benchmark::kMicrosecond);

}  // namespace
