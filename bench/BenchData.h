#pragma once
#include <QString>

namespace ostrel::bench {

// The demo data file the benchmarks run on: made once per scale (env
// OSTREL_BENCH_SCALE, default 1) under /tmp and reused by later runs.
QString demoDataFile();
double demoDataScale();

} // namespace ostrel::bench
