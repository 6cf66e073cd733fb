// Timing of the parameter-file database layer on a 434-row parameter file: building its image,
// reading it back from memory, and the atomic write and read of a real file.

#include "JetFixtures.h"

#include "jet/AtomicWrite.h"
#include "jet/Database.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vantrel::jet;

// DoNotOptimize keeps each table read from being optimized away.
void readAllTables(const Database& db)
{
    for (const char* name : {"Settings", "Properties", "VirtualSettings"}) {
        auto table = db.readTable(name);
        benchmark::DoNotOptimize(table);
    }
}

void BM_JetBuildParameterFile(benchmark::State& state)
{
    // Built once, outside the timed loop, so only the building is measured.
    const auto tables = fixtures::parameterFileTables(434);
    for (auto _ : state) {
        // A new builder each iteration, so each image is built from nothing.
        DatabaseBuilder builder;
        for (const auto& table : tables)
            (void)fixtures::addTable(builder, table);
        auto image = builder.build(fixtures::kCreated);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_JetBuildParameterFile)->Unit(benchmark::kMicrosecond);

void BM_JetReadParameterFileFromBytes(benchmark::State& state)
{
    const auto bytes = fixtures::parameterFileBytes(434);
    for (auto _ : state) {
        auto db = Database::fromBytes(bytes);
        readAllTables(*db);
    }
    // Counts every iteration's whole image for a throughput figure.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_JetReadParameterFileFromBytes)->Unit(benchmark::kMicrosecond);

void BM_JetWriteParameterFileAtomically(benchmark::State& state)
{
    const auto bytes = fixtures::parameterFileBytes(434);
    fixtures::TempFolder folder;
    // Every iteration writes the same path, replacing the file the last one wrote.
    const auto path = folder / "bench.Qel";
    for (auto _ : state) {
        auto written = writeFileAtomically(path, bytes);
        // A failed write marks the benchmark as failed with its message.
        if (!written)
            state.SkipWithError(written.error().message.c_str());
    }
}
BENCHMARK(BM_JetWriteParameterFileAtomically)->Unit(benchmark::kMicrosecond);

void BM_JetReadParameterFileFromDisk(benchmark::State& state)
{
    fixtures::TempFolder folder;
    const auto path = folder / "bench.Qel";
    // Written once before the loop; each iteration opens the file and reads all three tables.
    fixtures::writeFile(path, fixtures::parameterFileBytes(434));
    for (auto _ : state) {
        auto db = Database::openFile(path);
        if (!db) {
            state.SkipWithError(db.error().message.c_str());
            // Stops at the first failed open instead of timing further failures.
            break;
        }
        readAllTables(*db);
    }
}
BENCHMARK(BM_JetReadParameterFileFromDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
