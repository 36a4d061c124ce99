// One apply that changes every curve, on a simulated machine with 1, 10 and
// 100 mice whose HID state persists in its session folder: the cost should
// grow with the mice, not with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "pointer/pointer_acceleration.h"
#include "sim/session.h"
#include "tests/helpers/temp_folder.h"

namespace {

using namespace tollwick;

void apply_mice(benchmark::State& state) {
  testutil::TempFolder home;
  sim::Session session(sim::SessionOptions::scripted(home.path().string()));
  for (int i = 1; i < state.range(0); ++i)
    session.hid.connect(sim::HidDeviceStore::DeviceKind::mouse);
  auto& p = session.platform();
  PointerAcceleration pointer(p.hid, p.preferences, p.defaults,
                              p.log.makeLogger("org.tollwick.Tollwick", "Tollwick"));
  bool precision = true;
  for (auto _ : state) {
    precision = !precision;
    if (!pointer.apply(precision ? PointerMode::precision : PointerMode::constant))
      state.SkipWithError("apply refused");
  }
  state.counters["mice"] = double(state.range(0));
}
// The fresh machine has one mouse and a trackpad; the argument counts mice.
BENCHMARK(apply_mice)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
