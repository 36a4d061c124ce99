// One control request through the session controller, with an agent running
// in the session on the virtual clock, answered as the control server answers
// it (input delivered, due work run): requests that change nothing the
// machine file keeps (a wheel notch, a button, a motion, the status menu)
// against their floor, the read-only `taps` inspection, measured in the same
// run; and a request that changes the machine every time (saved).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/tollwick_app.h"
#include "sim/session.h"
#include "tests/helpers/temp_folder.h"
#include "tools/session_controller.h"

namespace {

using namespace tollwick;

class Fixture {
 public:
  Fixture() {
    session_.setPermission(sim::Permission::accessibility, true);
    session_.setPermission(sim::Permission::inputMonitoring, true);
    agent_ = runTollwick(session_.platform());
    session_.drain();
  }
  ~Fixture() { agent_.reset(); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  sim::Session& session() { return session_; }

  void run(benchmark::State& state, const std::vector<std::vector<std::string>>& requests) {
    std::uint64_t saves = session_.machineSaves();
    std::size_t i = 0;
    for (auto _ : state) {
      auto result = controller_.run(requests[i++ % requests.size()]);
      if (result.status != 0) {
        state.SkipWithError(result.err.c_str());
        break;
      }
      if (result.delivered.valid()) result.delivered.wait();
      session_.drain();
    }
    state.counters["saves"] = benchmark::Counter(double(session_.machineSaves() - saves),
                                                 benchmark::Counter::kAvgIterations);
  }

 private:
  testutil::TempFolder home_;  // first: outlives the session
  sim::Session session_{sim::SessionOptions::scripted(home_.path().string())};
  tools::SessionController controller_{session_};
  std::unique_ptr<AppDelegate> agent_;
};

// The floor: a read-only inspection of the agent's taps.
void control_request_taps(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"taps"}});
}
BENCHMARK(control_request_taps);

// The floor of every input request: a hand-off to the session's hardware
// thread and back with nothing to deliver.
void control_hardware_round_trip(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.session().hardware.submit([] {}).wait();
}
BENCHMARK(control_hardware_round_trip);

// One wheel notch through the hardware thread, the agent's tap and the
// window server to the frontmost application.
void control_request_scroll(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"scroll", "-1"}});
}
BENCHMARK(control_request_scroll);

void control_request_button(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"button", "3"}});
}
BENCHMARK(control_request_button);

void control_request_move(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"move", "10", "0"}, {"move", "-10", "0"}});
}
BENCHMARK(control_request_move);

// The status menu opened (the agent rebuilds it) and closed.
void control_request_menu(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"menu"}, {"menu", "close"}});
}
BENCHMARK(control_request_menu);

// Changes the machine every time: the save it costs.
void control_request_layout(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"layout", "Dvorak"}, {"layout", "U.S."}});
}
BENCHMARK(control_request_layout);

}  // namespace

BENCHMARK_MAIN();
