#pragma once

// The micro-benchmarks run on Google Benchmark. Each is a fixed number of single passes
// (one load, one save, one answer step) and reports the median and the worst pass, with the
// processor time beside the wall-clock time: on a shared machine the processor time tells
// what the code costs when the wall clock also counts waiting.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

inline double worstOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// passes single passes of b, reported as their mean, median, spread and worst ("max").
inline benchmark::internal::Benchmark* passes(benchmark::internal::Benchmark* b, int passes,
                                              benchmark::TimeUnit unit = benchmark::kMillisecond) {
    return b->Iterations(1)
        ->Repetitions(passes)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", worstOf)
        ->Unit(unit);
}

}  // namespace bench
