// The wheel path against its floor, the side-button pass-through path, the
// wheel path with latency recording, and events through the window server and
// a real tap thread at 100, 1,000 and 8,000 events a second, against the floor
// of two threads waking each other.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "input/mouse_tap.h"
#include "sim/app/permissions.h"
#include "sim/app/session_log.h"
#include "sim/app/session_text_input.h"
#include "sim/delivery/window_server.h"
#include "sim/events/session_event.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_clock.h"
#include "sim/runtime/session_threads.h"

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

// The switches in force with the frontmost application and the wheel's direction.
void setSwitches(MouseTap& mouseTap, const char* app, bool naturalScrolling = true) {
  Switches switches = mouseTap.copySwitches();
  switches.frontmostApp = std::make_shared<const std::string>(app);
  switches.naturalScrolling = naturalScrolling;
  mouseTap.update(std::move(switches));
}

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
  setSwitches(mouseTap, "com.apple.SafariTechnologyPreview", false);
  sim::SessionEvent e = notch();
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mouseTap.handleEvent(kWheel, *event));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(wheel_handle_event);

// One button event handled again and again in the frontmost application.
void handleButtonAgain(benchmark::State& state, const char* app, std::int64_t button) {
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  setSwitches(mouseTap, app);
  sim::SessionEvent e(platform::event_type::otherMouseDown, 0);
  e.setIntegerField(fld::mouseEventButtonNumber, button);
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mouseTap.handleEvent(platform::event_type::otherMouseDown, *event));
    benchmark::ClobberMemory();
  }
}

// A side button in an application outside the table: what every click of
// buttons 3 and 4 costs there.
void button_handle_event(benchmark::State& state) {
  handleButtonAgain(state, "com.apple.TextEdit.outside-the-table", 3);
}
BENCHMARK(button_handle_event);

// A middle-button press held back for autoscroll in Safari, pressed again and
// again (each a press whose release was lost): what each press costs.
void middle_press_handle_event(benchmark::State& state) {
  handleButtonAgain(state, "com.apple.SafariTechnologyPreview", 2);
}
BENCHMARK(middle_press_handle_event);

// Its floor: one load of the switches in force, and the fields a press is read for.
void middle_press_floor(benchmark::State& state) {
  SwitchesInForce switches;
  switches.switches.frontmostApp =
      std::make_shared<const std::string>("com.apple.SafariTechnologyPreview");
  std::atomic<const SwitchesInForce*> inForce{&switches};
  sim::SessionEvent e(platform::event_type::otherMouseDown, 0);
  e.setIntegerField(fld::mouseEventButtonNumber, 2);
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    const SwitchesInForce* in = inForce.load(std::memory_order_acquire);
    benchmark::DoNotOptimize(event->integerField(fld::eventSourceUserData));
    benchmark::DoNotOptimize(event->integerField(fld::mouseEventButtonNumber));
    benchmark::DoNotOptimize(event->location());
    benchmark::DoNotOptimize(in->switches.autoscroll);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(middle_press_floor);

// The wheel path with latency recording on, a batch logged every 100 events.
void wheel_handle_event_measured(benchmark::State& state) {
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  mouseTap.setMeasuresLatency(true);
  setSwitches(mouseTap, "com.apple.SafariTechnologyPreview", false);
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
  state.counters["counted"] = double(mouseTap.latencyStats().count);
}
BENCHMARK(wheel_handle_event_measured);

// One read of the uptime clock: the measured wheel path adds two.
void uptime_clock_read(benchmark::State& state) {
  sim::SessionClock clock{sim::SessionClock::Mode::real};
  for (auto _ : state) benchmark::DoNotOptimize(clock.uptimeNanos());
}
BENCHMARK(uptime_clock_read);

// The same load of the switches in force and field traffic, written out inline.
void wheel_floor(benchmark::State& state) {
  SwitchesInForce switches;
  switches.switches.naturalScrolling = false;
  switches.switches.frontmostApp =
      std::make_shared<const std::string>("com.apple.SafariTechnologyPreview");
  std::atomic<const SwitchesInForce*> inForce{&switches};
  sim::SessionEvent e = notch();
  platform::Event* event = &e;
  benchmark::DoNotOptimize(event);
  for (auto _ : state) {
    const Switches& copy = inForce.load(std::memory_order_acquire)->switches;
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

// CPU time a thread of this process has used, by its thread id.
double threadCpuMicros(pid_t tid) {
  // The kernel's per-thread CPU clock, as pthread_getcpuclockid makes it.
  clockid_t clock = static_cast<clockid_t>((~static_cast<clockid_t>(tid) << 3) | 6);
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return 0;
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double ownCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// The thread of this process whose name starts with `prefix`; 0 when none.
pid_t threadNamed(const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind(prefix, 0) == 0) return static_cast<pid_t>(std::stol(entry.path().filename()));
  }
  return 0;
}

// Keeps the calling thread (and the threads it starts) on the CPU it runs on.
class PinToOneCpu {
 public:
  explicit PinToOneCpu(bool pin) : pinned_(pin) {
    if (!pinned_) return;
    sched_getaffinity(0, sizeof old_, &old_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~PinToOneCpu() {
    if (pinned_) sched_setaffinity(0, sizeof old_, &old_);
  }

 private:
  bool pinned_;
  cpu_set_t old_{};
};

// Sends `events` at `rate` a second, sleeping until each is due, through
// `send` (run on the calling thread); the other side runs on `otherThread`.
// Reports the send latency and the CPU time of both threads per event.
template <typename Send>
void pacedRun(benchmark::State& state, int rate, pid_t otherThread, Send send) {
  using Clock = std::chrono::steady_clock;
  const int events = std::max(500, rate * 2);
  const auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
  std::vector<double> micros;
  micros.reserve(events);
  double seconds = 0, senderCpu = 0, otherCpu = 0;
  for (auto _ : state) {
    micros.clear();
    senderCpu = 0;
    double otherBefore = threadCpuMicros(otherThread);
    auto start = Clock::now();
    for (int i = 0; i < events; ++i) {
      auto due = std::chrono::time_point_cast<std::chrono::nanoseconds>(start + interval * i)
                     .time_since_epoch()
                     .count();
      timespec at{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
      }
      double cpuBefore = ownCpuMicros();
      auto before = Clock::now();
      send();
      auto after = Clock::now();
      senderCpu += ownCpuMicros() - cpuBefore;
      micros.push_back(std::chrono::duration<double, std::micro>(after - before).count());
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    otherCpu = threadCpuMicros(otherThread) - otherBefore;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["events_per_s"] = events / seconds;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["cpu_per_event_us"] = (senderCpu + otherCpu) / events;
  state.counters["sender_cpu_us"] = senderCpu / events;
  state.counters["tap_cpu_us"] = otherCpu / events;
}

// One notch at a time through the window server and the wheel-and-buttons
// tap on its own thread. The CPU time counted is the tap thread's and the
// delivering thread's inside deliver(). Arguments: events a second, and 1 to
// run both threads on one CPU.
void tap_delivery(benchmark::State& state) {
  PinToOneCpu pin(state.range(1) != 0);
  Session s;
  MouseTap mouseTap(s.server, s.threads, s.textInput, s.timeBase,
                    s.log.makeLogger("bench", "Tollwick"));
  Switches switches = mouseTap.copySwitches();
  switches.naturalScrolling = false;
  mouseTap.update(std::move(switches));
  mouseTap.update();
  pid_t tapThread = threadNamed("Tollwick wheel");
  if (!mouseTap.tapRunning() || tapThread == 0) {
    state.SkipWithError("no tap");
    return;
  }
  s.server.received().setFrontmost([] { return std::string("com.apple.Safari"); });
  // One event, made once: the rewrite keeps its direction, so each delivery
  // sees the same notch, and the time counted is the hand-over's, not the
  // making of a 4 KB event. The application's record is grown to its bound
  // first, as in a session that has run a while.
  sim::SessionEvent e = notch();
  for (std::size_t i = 0; i < sim::ReceivedEventLog::kKept; ++i) s.server.deliver(e);
  pacedRun(state, static_cast<int>(state.range(0)), tapThread, [&] { s.server.deliver(e); });
  mouseTap.stop();
}
BENCHMARK(tap_delivery)
    ->ArgNames({"rate", "pinned"})
    ->ArgsProduct({{100, 1000, 8000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor under tap_delivery on this machine: two threads that hand each
// event over and back by sleeping on a futex word each, with no window server,
// run loop or tap in between.
void wake_floor(benchmark::State& state) {
  PinToOneCpu pin(state.range(1) != 0);
  sim::FutexWord request, answer, started;
  std::atomic<bool> done{false};
  std::atomic<pid_t> tid{0};
  std::thread other([&] {
    tid = static_cast<pid_t>(::gettid());
    started.bump();
    std::uint32_t seen = 0;
    for (;;) {
      while (request.load() == seen) request.waitWhile(seen);
      seen = request.load();
      if (done) return;
      answer.bump();
    }
  });
  while (started.load() == 0) started.waitWhile(0);
  pacedRun(state, static_cast<int>(state.range(0)), tid, [&] {
    std::uint32_t seen = answer.load();
    request.bump();
    while (answer.load() == seen) answer.waitWhile(seen);
  });
  done = true;
  request.bump();
  other.join();
}
BENCHMARK(wake_floor)
    ->ArgNames({"rate", "pinned"})
    ->ArgsProduct({{100, 1000, 8000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
