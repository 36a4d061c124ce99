// One pointer report through the session on its virtual clock: the HID event
// system (one hand-off to the managers of the mouse), the pointer model, a
// listen-only tap on a thread of its own (as the pointer probe's) and the
// window server; then the same with a guided measurement's MovementCollector
// running, which adds a HID manager on its own thread and a second
// listen-only tap. Aim: the measurement adds at most 2x. Time is wall time;
// CPU is the whole process's, every thread. At the end the program prints
// each pointer report's time against the floor (pointer_report_bare) and the
// measurement's own ratio, from this run's figures.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_session.h"
#include "measurement/movement_collector.h"
#include "pointer/pointer_acceleration.h"
#include "support/event_tap_thread.h"

namespace {

using namespace tollwick;
constexpr std::uint64_t kMillis = 1'000'000;
// What the measurement's pointer listener asks for: moves and drags.
constexpr platform::EventMask kPointerMask = 0x80000E0;

// A scripted session with the agent's curves in every mouse, as while it runs.
struct CurvedSession : bench::BenchSession {
  CurvedSession() {
    session->setPermission(sim::Permission::accessibility, true);
    session->setPermission(sim::Permission::inputMonitoring, true);
    auto& os = session->platform();
    PointerAcceleration pointer(os.hid, os.preferences, os.defaults,
                                os.log.makeLogger("org.tollwick.Tollwick", "Tollwick"));
    installed = pointer.apply(PointerMode::precision);
  }
  bool installed = false;
};

// One report a millisecond of virtual time, back and forth clear of the
// screen's edges, with the allocations they made. False when a report failed.
bool runReports(benchmark::State& state, sim::Session& session) {
  const std::uint64_t mouse = session.hid.firstMouse();
  std::uint64_t now = session.now();
  std::int64_t dx = 3;
  const long before = testutil::allocationCount();
  for (auto _ : state) {
    session.clock.setVirtualNow(now += kMillis);
    dx = -dx;
    if (!session.mouseMotion.report(mouse, dx, 2)) {
      state.SkipWithError("no report");
      return false;
    }
  }
  // The listeners are not waited for: the last report may still be on its way.
  session.windowServer.awaitListeners();
  bench::reportAllocations(state, before);
  return true;
}

// Argument: 0 without a measurement, 1 with one.
void pointer_report(benchmark::State& state) {
  CurvedSession s;
  if (!s.installed) return state.SkipWithError("the curves were refused");
  auto& os = s.session->platform();
  std::atomic<long> seen{0};
  EventTapThread probe =
      EventTapThread::start(os.events, os.threads, "bench pointer probe", kPointerMask, true,
                            [&seen](platform::EventType, platform::Event&) {
                              seen.fetch_add(1, std::memory_order_relaxed);
                              return true;
                            });
  if (!probe) return state.SkipWithError("the listen-only tap was refused");
  std::shared_ptr<MovementCollector> collector;
  if (state.range(0) != 0) {
    collector = std::make_shared<MovementCollector>(os);
    if (!collector->start()) return state.SkipWithError("the measurement was refused");
    collector->setPhase(1);
  }
  if (!runReports(state, *s.session)) return;
  if (collector) {
    collector->stop();
    state.counters["windows"] = double(collector->windows().size());
  }
  probe.stop();
  if (seen.load() == 0) state.SkipWithError("the listen-only tap saw no report");
}
BENCHMARK(pointer_report)->Arg(0)->Arg(1)->UseRealTime()->MeasureProcessCPUTime();

// The floor: the same report with nothing listening, all on this thread (the
// pointer model with the installed curves, the HID event system with no
// manager, the window server with no tap).
void pointer_report_bare(benchmark::State& state) {
  CurvedSession s;
  if (!s.installed) return state.SkipWithError("the curves were refused");
  runReports(state, *s.session);
}
BENCHMARK(pointer_report_bare);

// The console's report, and the real time per iteration of each run kept for
// the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the median (reported after them) stands for the benchmark.
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) continue;
      const std::string& args = run.run_name.args;
      nanos_[run.run_name.function_name + (args.empty() ? "" : "/" + args)] =
          run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double* floor = find("pointer_report_bare");
    const double* plain = find("pointer_report/0");
    const double* measured = find("pointer_report/1");
    if (floor && plain) std::printf("pointer_report/0 / floor: %.2fx\n", *plain / *floor);
    if (floor && measured) std::printf("pointer_report/1 / floor: %.2fx\n", *measured / *floor);
    if (plain && measured)
      std::printf("pointer_report/1 / pointer_report/0: %.2fx (aim: at most 2x)\n",
                  *measured / *plain);
  }

 private:
  const double* find(const std::string& name) const {
    auto it = nanos_.find(name);
    return it == nanos_.end() ? nullptr : &it->second;
  }
  std::map<std::string, double> nanos_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
