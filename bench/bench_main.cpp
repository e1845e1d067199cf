#include <benchmark/benchmark.h>

// The one main of the benchmark program; every bench_*.cpp only registers benchmarks.
BENCHMARK_MAIN();
