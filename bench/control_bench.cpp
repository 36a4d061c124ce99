// One control request through the session controller, with an agent running
// in the session on the virtual clock, answered as the control server answers
// it (input delivered, due work run): requests that change nothing the
// machine file keeps (a wheel notch, a button, a motion, the status menu)
// against their floor, the read-only `taps` inspection, measured in the same
// run; and a request that changes the machine every time (saved).
//
// Then one request the whole way, as `tollwick-session` sends it, through the
// control server's socket, on an idle server and with 1,000 connections held
// open beside it that never send a request: the second is to stay within 2x
// the first.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tollwick_app.h"
#include "sim/session.h"
#include "tests/helpers/temp_folder.h"
#include "tools/control_client.h"
#include "tools/control_server.h"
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

// A control server on a session on the real clock, its main loop on a thread
// of its own, with `idle` connections open that send nothing.
class SocketFixture {
 public:
  explicit SocketFixture(int idle) {
    // Both ends of every idle connection live in this process.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    sim::SessionOptions options = sim::SessionOptions::scripted(home_.path().string());
    options.clockMode = sim::SessionClock::Mode::real;
    session_.emplace(options);
    mainThread_ = std::thread([this] { session_->mainLoop.run(); });
    // Idle connections stay open for the whole run, instead of being closed
    // after their 2 s: the server reads beside all of them every time.
    tools::ControlServer::Limits limits;
    limits.requestDeadline = std::chrono::minutes(10);
    server_.emplace(*session_, limits);
    if (!server_->start()) return;
    const std::string socket = session_->folder().socket;
    for (int i = 0; i < idle; ++i) {
      sim::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      socket.copy(addr.sun_path, sizeof addr.sun_path - 1);
      if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
      idle_.push_back(std::move(fd));
    }
    ready_ = true;
  }
  ~SocketFixture() {
    idle_.clear();
    server_.reset();
    session_->mainLoop.stop();
    mainThread_.join();
  }
  SocketFixture(const SocketFixture&) = delete;
  SocketFixture& operator=(const SocketFixture&) = delete;

  bool ready() const { return ready_; }
  std::string socket() const { return session_->folder().socket; }

 private:
  testutil::TempFolder home_;  // first: outlives the session
  std::optional<sim::Session> session_;
  std::thread mainThread_;
  std::optional<tools::ControlServer> server_;
  std::vector<sim::UniqueFd> idle_;
  bool ready_ = false;
};

// Arg: the idle connections held open meanwhile.
void control_socket_request(benchmark::State& state) {
  SocketFixture f(int(state.range(0)));
  if (!f.ready()) {
    state.SkipWithError("no server, or too few descriptors for the idle connections");
    return;
  }
  for (auto _ : state) {
    auto reply = tools::sendCommand(f.socket(), {"taps"});
    if (!reply || reply->status != 0) {
      state.SkipWithError(reply ? reply->err.c_str() : "no answer");
      break;
    }
  }
}
BENCHMARK(control_socket_request)->Arg(0)->Arg(1000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
