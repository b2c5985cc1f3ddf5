// Start-up: open the data file, bring its schema up to date, load the customer tree.
// Budget: the whole start-up to a usable main window under 1.5 s.
#include "BenchData.h"

#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "masterdata/CustomerTree.h"

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

// A shop's data as the last start-up left it: already up to date (the check of its version
// is timed, not a schema step), and the shared demo file is never upgraded in place.
void StartUp(benchmark::State& state)
{
    const ConnectionSettings settings = bench::upgradedData(QStringLiteral("startup"), 1);
    int customers = 0;
    for (auto _ : state) {
        Database db(settings, Database::OpenMode::MustExist);
        SchemaMigrator::migrate(db);
        CustomerTree tree;
        tree.load(db);
        customers = tree.size();
        benchmark::DoNotOptimize(tree.firstDeepestNode());
    }
    state.counters["customers"] = customers;
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

// The tree load alone, on an open connection.
void CustomerTreeLoad(benchmark::State& state)
{
    Database db(bench::demoData(), Database::OpenMode::MustExist);
    for (auto _ : state) {
        CustomerTree tree;
        tree.load(db);
        benchmark::DoNotOptimize(tree.size());
    }
}
BENCHMARK(CustomerTreeLoad)->Unit(benchmark::kMillisecond);

} // namespace
