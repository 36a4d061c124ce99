// The wheel path against its floor, the side-button pass-through path, the
// wheel path with latency recording, and events through the window server
// and a real tap thread at 8,000 events a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "input/mouse_tap.h"
#include "sim/permissions.h"
#include "sim/session_clock.h"
#include "sim/session_event.h"
#include "sim/session_log.h"
#include "sim/session_text_input.h"
#include "sim/session_threads.h"
#include "sim/window_server.h"

namespace {

using namespace tollwick;
namespace fld = platform::field;
constexpr platform::EventType kWheel = platform::event_type::scrollWheel;

struct Session {
  Session() { permissions.set(sim::Permission::accessibility, true); }
  sim::SessionClock clock{sim::SessionClock::Mode::real};
  sim::SessionLog log{clock, "input_bench", "", false};
  sim::Permissions permissions;
  sim::WindowServer server{permissions, clock};
  sim::SessionTextInput textInput;
  TimeBase timeBase{clock};
  sim::SessionThreads threads;
};

sim::SessionEvent notch() {
  sim::SessionEvent e(kWheel, 0);
  e.setIntegerField(fld::scrollWheelEventDeltaAxis1, 1);
  e.setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis1, 1.0);
  e.setIntegerField(fld::scrollWheelEventPointDeltaAxis1, 10);
  return e;
}

void wheel_handle_event(benchmark::State& state) {
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  mouseTap.setNaturalScrolling(false);
  mouseTap.setFrontmostApp("com.apple.SafariTechnologyPreview");
  sim::SessionEvent e = notch();
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mouseTap.handleEvent(kWheel, *event));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(wheel_handle_event);

// A side button in an application outside the table: what every click of
// buttons 3 and 4 costs there.
void button_handle_event(benchmark::State& state) {
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  mouseTap.setFrontmostApp("com.apple.TextEdit.outside-the-table");
  sim::SessionEvent e(platform::event_type::otherMouseDown, 0);
  e.setIntegerField(fld::mouseEventButtonNumber, 3);
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mouseTap.handleEvent(platform::event_type::otherMouseDown, *event));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(button_handle_event);

// The wheel path with latency recording on, a batch logged every 100 events.
void wheel_handle_event_measured(benchmark::State& state) {
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  mouseTap.measuresLatency = true;
  mouseTap.setNaturalScrolling(false);
  mouseTap.setFrontmostApp("com.apple.SafariTechnologyPreview");
  sim::SessionEvent e = notch();
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  std::uint32_t n = 0;
  for (auto _ : state) {
    // A fresh timestamp now and then keeps the event within the 2 s window;
    // the session log keeps every line, so it is emptied as often.
    if ((n++ & 4095) == 0) {
      e.setTimestamp(s.clock.uptimeNanos());
      s.log.clear();
    }
    benchmark::DoNotOptimize(mouseTap.handleEvent(kWheel, *event));
    benchmark::ClobberMemory();
  }
  state.counters["counted"] = double(mouseTap.stats.count);
}
BENCHMARK(wheel_handle_event_measured);

// One read of the uptime clock: the measured wheel path adds two.
void uptime_clock_read(benchmark::State& state) {
  sim::SessionClock clock{sim::SessionClock::Mode::real};
  for (auto _ : state) benchmark::DoNotOptimize(clock.uptimeNanos());
}
BENCHMARK(uptime_clock_read);

// The same lock, record copy and field traffic, written out inline.
void wheel_floor(benchmark::State& state) {
  std::mutex lock;
  Switches switches;
  switches.naturalScrolling = false;
  switches.frontmostApp = std::make_shared<const std::string>("com.apple.SafariTechnologyPreview");
  sim::SessionEvent e = notch();
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    Switches copy;
    {
      std::lock_guard hold(lock);
      copy = switches;
    }
    std::int64_t gate = event->integerField(fld::scrollWheelEventIsContinuous) |
                        event->integerField(fld::scrollWheelEventScrollPhase) |
                        event->integerField(fld::scrollWheelEventMomentumPhase);
    if (gate == 0 && copy.scroll) {
      int n = copy.naturalScrolling ? -1 : 1;
      double fixed1 = event->doubleField(fld::scrollWheelEventFixedPtDeltaAxis1);
      std::int64_t lines1 = event->integerField(fld::scrollWheelEventDeltaAxis1);
      int d1 = fixed1 != 0 ? (fixed1 > 0 ? 1 : -1) : (lines1 > 0) - (lines1 < 0);
      event->setIntegerField(fld::scrollWheelEventDeltaAxis1, 3 * n * d1);
      event->setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis1, 3.0 * n * d1);
      event->setIntegerField(fld::scrollWheelEventPointDeltaAxis1, 30 * n * d1);
      double fixed2 = event->doubleField(fld::scrollWheelEventFixedPtDeltaAxis2);
      std::int64_t lines2 = event->integerField(fld::scrollWheelEventDeltaAxis2);
      benchmark::DoNotOptimize(fixed2);
      benchmark::DoNotOptimize(lines2);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(wheel_floor);

// Added latency of the tap path: the time deliver() takes for one notch
// through the wheel-and-buttons tap, paced at 8,000 events a second.
void tap_delivery(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kEvents = 16'000;
  constexpr auto kInterval = std::chrono::nanoseconds(1'000'000'000 / 8'000);
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  mouseTap.setNaturalScrolling(false);
  mouseTap.update();
  if (!mouseTap.tapRunning()) {
    state.SkipWithError("no tap");
    return;
  }
  s.server.setFrontmost([] { return std::string("com.apple.Safari"); });
  std::vector<double> micros;
  micros.reserve(kEvents);
  double seconds = 0;
  for (auto _ : state) {
    micros.clear();
    auto start = Clock::now();
    for (int i = 0; i < kEvents; ++i) {
      auto due = start + kInterval * i;
      while (Clock::now() < due) {
      }
      sim::SessionEvent e = notch();
      auto before = Clock::now();
      s.server.deliver(e);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    s.server.clearReceived();
  }
  mouseTap.stop();
  std::sort(micros.begin(), micros.end());
  state.counters["events_per_s"] = kEvents / seconds;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(tap_delivery)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
