// What the benchmarks share: a scripted session in a folder of its own,
// removed afterwards, and the allocations an iteration made.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "sim/session.h"
#include "tests/helpers/counting_allocator.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::bench {

struct BenchSession {
  testutil::TempFolder folder;  // declared first: outlives the session
  std::unique_ptr<sim::Session> session =
      std::make_unique<sim::Session>(sim::SessionOptions::scripted(folder.path().string()));
};

// Heap allocations an iteration made since `before` (testutil::allocationCount).
inline void reportAllocations(benchmark::State& state, long before,
                              benchmark::Counter::Flags flags = benchmark::Counter::kDefaults) {
  state.counters["allocs/op"] = benchmark::Counter(
      double(testutil::allocationCount() - before) / double(state.iterations()), flags);
}

}  // namespace tollwick::bench
