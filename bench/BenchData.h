#pragma once
#include <QString>

#include <functional>

namespace ostrel {
class Database;
}

namespace ostrel::bench {

// The demo data file the benchmarks run on: made once per scale (env
// OSTREL_BENCH_SCALE, default 1) under /tmp and reused by later runs.
QString demoDataFile();
double demoDataScale();

// A copy of the demo data brought up to the current schema (and filled further by `extra`
// when given), made once beside the demo file in a folder named after `tag`, the schema
// version and `copyVersion` (raise it when what the copy holds changes), ANALYZEd, and
// reused by later runs, so the queries use the indexes a user's data file has after its upgrade.
QString upgradedCopy(const QString& tag, int copyVersion, const std::function<void(Database&)>& extra = {});

} // namespace ostrel::bench
