// The guided tour's wall time against its floor, in one run: the built
// `tollwick-session play` on tour/tour.play and on bench/floor.play (a fresh
// session, the agent launched and quit), each on a fresh session folder,
// taken in turns so that both see the same machine. Reports the median wall
// time of each and their ratio, tour/floor, and the CPU time each child
// used (all its threads), which a loaded machine disturbs less. Aim: the tour
// under 1.5 s on an idle machine.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/process.h"
#include "tests/helpers/temp_folder.h"

namespace {

using namespace tollwick;
using Clock = std::chrono::steady_clock;

struct Play {
  double seconds = 0;
  double cpuSeconds = 0;
  std::string failure;  // empty when the play ran to its end with every expectation met
};

// The line a play ends its output with: how many expectations were met.
std::string lastLine(const std::string& text) {
  const auto end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const auto start = text.rfind('\n', end);
  const auto from = start == std::string::npos ? 0 : start + 1;
  return text.substr(from, end + 1 - from);
}

// User and system time of the children reaped so far.
double childrenCpuSeconds() {
  rusage used{};
  ::getrusage(RUSAGE_CHILDREN, &used);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Play play(const std::string& file) {
  testutil::TempFolder home;
  const std::string scratch = home.file("play");
  const double cpuBefore = childrenCpuSeconds();
  const auto start = Clock::now();
  e2e::Process process(TOLLWICK_SESSION_BIN, {"play", file}, {{"TOLLWICK_HOME", home.file("home")}},
                       scratch + ".out", scratch + ".err");
  const e2e::Process::Status status = process.finish();
  Play result{std::chrono::duration<double>(Clock::now() - start).count(),
              childrenCpuSeconds() - cpuBefore,
              {}};
  if (!process.started())
    result.failure = "tollwick-session did not start";
  else if (status != 0)
    result.failure = file + " ended with status " + std::to_string(status.value_or(-1)) + ": " +
                     process.err() + lastLine(process.out());
  return result;
}

void tour_against_floor(benchmark::State& state) {
  const std::string source = TOLLWICK_SOURCE_DIR;
  std::vector<double> tour, floor, tourCpu, floorCpu;
  for (auto _ : state) {
    Play f = play(source + "/bench/floor.play");
    Play t = play(source + "/tour/tour.play");
    for (const Play* p : {&f, &t})
      if (!p->failure.empty()) return state.SkipWithError(p->failure.c_str());
    floor.push_back(f.seconds);
    tour.push_back(t.seconds);
    floorCpu.push_back(f.cpuSeconds);
    tourCpu.push_back(t.cpuSeconds);
    state.SetIterationTime(t.seconds);
  }
  state.counters["floor_s"] = median(floor);
  state.counters["tour_s"] = median(tour);
  state.counters["tour/floor"] = median(tour) / median(floor);
  state.counters["floor_cpu_s"] = median(floorCpu);
  state.counters["tour_cpu_s"] = median(tourCpu);
}
BENCHMARK(tour_against_floor)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
