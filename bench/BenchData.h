#pragma once
#include "data/ConnectionSettings.h"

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

// The server the benchmarks run on when OSTREL_BENCH_PG names one, in the keywords a workstation
// is moved with ("host=… port=… dbname=… user=…"); the password comes from OSTREL_PG_PASSWORD or
// ~/.pgpass, never from the variable. SQLite files otherwise.
bool onServer();

// Where a benchmark's data is. On SQLite the demo file itself, or its upgraded copy for `tag`
// (see upgradedCopy). On a server, a database beside the one named in OSTREL_BENCH_PG
// (ostrel_bench_s<scale>, with the tag's name when `extra` adds rows), loaded once by the routine
// that moves a shop onto a server from the demo file (or the tag's copy), marked with what it
// holds, and reused by later runs while the mark fits; one without a fitting mark is made again.
ConnectionSettings demoData();
ConnectionSettings upgradedData(const QString& tag, int copyVersion, const std::function<void(Database&)>& extra = {});

} // namespace ostrel::bench
