// One control request through the session controller: a request that changes
// nothing the machine file keeps (a wheel notch, the status menu) against
// the `taps` inspection, and a request that changes the machine (saved).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/session.h"
#include "tools/session_controller.h"

namespace {

using namespace tollwick;

std::string makeHome() {
  char name[] = "/tmp/tollwick-control-bench-XXXXXX";
  return ::mkdtemp(name) ? std::string(name) : std::string();
}

class Fixture {
 public:
  Fixture() = default;
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  void run(benchmark::State& state, const std::vector<std::vector<std::string>>& requests) {
    std::uint64_t saves = session_.machineSaves();
    std::size_t i = 0;
    for (auto _ : state) {
      auto result = controller_.run(requests[i++ % requests.size()]);
      if (result.status != 0) {
        state.SkipWithError(result.err.c_str());
        break;
      }
      session_.drain();
    }
    state.counters["saves"] = benchmark::Counter(double(session_.machineSaves() - saves),
                                                 benchmark::Counter::kAvgIterations);
  }

 private:
  std::string home_ = makeHome();
  sim::Session session_{sim::SessionOptions::scripted(home_)};
  tools::SessionController controller_{session_};
};

void control_request_taps(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"taps"}});
}
BENCHMARK(control_request_taps);

void control_request_scroll(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"scroll", "-1"}});
}
BENCHMARK(control_request_scroll);

void control_request_menu(benchmark::State& state) {
  Fixture f;
  f.run(state, {{"menu"}});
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
