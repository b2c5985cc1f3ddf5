// Start-up: open the data file, bring its schema up to date, load the customer tree.
// Budget: the whole start-up to a usable main window under 1.5 s.
#include "BenchData.h"

#include "data/Database.h"
#include "data/SchemaMigrator.h"
#include "masterdata/CustomerTree.h"

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

void StartUp(benchmark::State& state)
{
    const ConnectionSettings settings = bench::demoData();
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
