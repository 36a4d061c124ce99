// The measurement's two callbacks beside a floor doing the same lock and
// arithmetic bare, with heap allocations counted; and the analysis of 10,000
// windows.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>

#include "bench/bench_session.h"
#include "measurement/measurement_analysis.h"
#include "measurement/movement_collector.h"
#include "sim/events/session_event.h"

namespace {

using namespace tollwick;
using bench::BenchSession;
constexpr std::uint64_t kMillis = 1'000'000;

// Also divides by the benchmark's thread count; with one thread the figure equals the
// per-iteration average.
void reportAllocations(benchmark::State& state, long before) {
  bench::reportAllocations(state, before, benchmark::Counter::kAvgThreads);
}

// One pointer event a millisecond: a window closes every 30 events.
void collector_pointer(benchmark::State& state) {
  BenchSession s;
  auto collector = std::make_shared<MovementCollector>(s.session->platform());
  sim::SessionEvent event(platform::event_type::mouseMoved, 0, {100, 100});
  event.setDeltaField(platform::field::mouseEventDeltaX, 1.5);
  event.setDeltaField(platform::field::mouseEventDeltaY, -0.5);
  std::uint64_t now = s.session->now();
  // Counted after setup, so only allocations made inside the loop reach allocs/op.
  const long before = testutil::allocationCount();
  for (auto _ : state) {
    // Each event is one virtual millisecond later, so 30 events span 30 ms.
    s.session->clock.setVirtualNow(now += kMillis);
    collector->handlePointer(event);
  }
  reportAllocations(state, before);
  // Reading the collector afterwards keeps its work from being optimized away.
  auto kept = collector->windowCount();
  benchmark::DoNotOptimize(kept);
}

// The same reads and sums on plain fields, the same lock every 30 events.
void collector_pointer_floor(benchmark::State& state) {
  BenchSession s;
  std::mutex lock;
  double points = 0, travelled = 0, counts = 0, x = 100, y = 100;
  std::uint64_t start = 0;
  sim::SessionEvent event(platform::event_type::mouseMoved, 0, {100, 100});
  event.setDeltaField(platform::field::mouseEventDeltaX, 1.5);
  std::uint64_t now = s.session->now();
  for (auto _ : state) {
    s.session->clock.setVirtualNow(now += kMillis);
    const std::uint64_t t = s.session->clock.uptimeNanos();
    const double dx = event.doubleField(4), dy = event.doubleField(5);
    points += std::sqrt(dx * dx + dy * dy);
    const platform::Point p = event.location();
    // The location never leaves (100, 100), so each hypot here is 0, yet it is still computed.
    travelled += std::hypot(p.x - x, p.y - y);
    x = p.x;
    y = p.y;
    // The first event opens a window; after that, the lock is taken once t is 30 ms past the
    // window's start, which at 1 ms per event is every 30th event.
    if (start == 0 || double(t - start) / 1e9 >= 0.03) {
      std::lock_guard guard(lock);
      counts = 0;
      start = t;
    }
    benchmark::DoNotOptimize(points);
  }
  benchmark::DoNotOptimize(counts);
}

// X and Y values of one report after another.
void collector_value(benchmark::State& state) {
  BenchSession s;
  auto collector = std::make_shared<MovementCollector>(s.session->platform());
  std::uint64_t n = 0;
  const long before = testutil::allocationCount();
  for (auto _ : state) {
    ++n;
    // Successive values alternate between usages 0x30 and 0x31, and the last field, n / 2, is
    // shared by consecutive pairs.
    MovementCollector::inputValueCallback(collector.get(), 0, nullptr,
                                          {0x01, n % 2 ? 0x30u : 0x31u, 3, n / 2});
  }
  reportAllocations(state, before);
  auto pending = collector->pendingMotion();
  benchmark::DoNotOptimize(pending);
}

void collector_value_floor(benchmark::State& state) {
  std::mutex lock;
  double counts = 0;
  std::int64_t reports = 0, x = 0, y = 0;
  std::uint64_t stamp = 0, n = 0;
  for (auto _ : state) {
    ++n;
    const platform::HidValue v{0x01, n % 2 ? 0x30u : 0x31u, 3, n / 2};
    benchmark::DoNotOptimize(&v);
    // Anything other than usages 0x30 and 0x31 on page 1 is dropped before the lock is taken.
    if (v.usagePage != 1 || (v.usage != 0x30 && v.usage != 0x31)) continue;
    std::lock_guard guard(lock);
    // A new timestamp closes the previous report; one with both sums zero adds nothing and is not
    // counted.
    if (v.timestamp != stamp) {
      if (x || y) {
        counts += std::sqrt(double(x * x + y * y));
        ++reports;
      }
      x = y = 0;
      stamp = v.timestamp;
    }
    (v.usage == 0x30 ? x : y) += v.integerValue;
  }
  benchmark::DoNotOptimize(counts);
  benchmark::DoNotOptimize(reports);
}

void analyze_10000_windows(benchmark::State& state) {
  std::vector<Sample> windows;
  // A fixed seed means every run analyzes the same 10,000 windows.
  std::uint64_t z = 12345;
  auto next = [&z] {
    z = z * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits, scaled by 2^-53, give a double in [0, 1).
    return double(z >> 11) * 0x1.0p-53;
  };
  for (int i = 0; i < 10000; ++i) {
    // Window lengths fall between 0.03 s and 0.08 s.
    const double seconds = 0.03 + 0.05 * next();
    // The rate is 200 × 800^u, ranging log-uniformly from 200 to 160,000 a second; for example, u
    // = 0.5 gives about 5,657.
    const double counts = 4 + seconds * std::exp(std::log(200.0) + next() * std::log(800.0));
    // One report per millisecond, but never fewer than 2; a 0.05 s window gets 50.
    const double reports = std::max(2.0, seconds * 1000);
    windows.push_back({seconds, counts, reports, counts * 0.5, counts * 0.49, 1 + i % 3});
  }
  MeasurementContext context{"2026-12-16T00:00:00Z", "Version 15.2", 0.6875,
                             platform::ScreenInfo{"Built-in", 1512, 982, 2}};
  // Each iteration analyzes the same windows again; only the analysis is timed.
  for (auto _ : state) benchmark::DoNotOptimize(analyzeWindows(windows, "Precision on", context));
}

}  // namespace

BENCHMARK(collector_pointer);
BENCHMARK(collector_pointer_floor);
BENCHMARK(collector_value);
BENCHMARK(collector_value_floor);
// The analysis is reported in milliseconds, since one pass over 10,000 windows takes that long.
BENCHMARK(analyze_10000_windows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
