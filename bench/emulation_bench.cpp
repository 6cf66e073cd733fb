// One emulation tick (the fourteen model steps) over the shipped preset table, as it ships and
// with every input, output, internal link and the min/max source assigned. The tick must not
// allocate: every heap allocation made inside the timed loop is counted and reported per tick.
#include "emulation/AssignedLinks.h"
#include "emulation/Emulator.h"
#include "model/ParameterModel.h"
#include "support/FakeSeam.h"
#include "support/presets_fixture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> allocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc: count what goes through operator new.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#else
// Every heap allocation, Qt's containers and operator new included, goes through these.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
#endif

namespace {

void runTicks(benchmark::State& bench, bool assignLinks)
{
    vantrel::test::FakeSeam fakes;
    vantrel::ModelState state;
    vantrel::ParameterModel model(state, fakes.seam);
    vantrel::InMemoryPresets presets(vantrel::test::shippedPresets());
    model.InitGlobals(presets);
    if (assignLinks)
        vantrel::test::assignEveryLink(state);
    // Inputs away from their calibration points, so the scaled formulas run.
    for (int tag = 139; tag <= 143; ++tag)
        state.Params[static_cast<std::size_t>(tag)].Value = 1000 + tag;
    state.Params[164].Value = 2500;
    vantrel::Emulator emulator(model);

    const long long before = allocations.load();
    for (auto _ : bench) {
        emulator.runModels();
        benchmark::ClobberMemory();
    }
    const long long made = allocations.load() - before;
    bench.counters["allocs/tick"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

void TickOverShippedTable(benchmark::State& bench) { runTicks(bench, false); }
void TickWithEveryLinkAssigned(benchmark::State& bench) { runTicks(bench, true); }

BENCHMARK(TickOverShippedTable)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(TickWithEveryLinkAssigned)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
