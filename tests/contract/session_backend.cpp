// The contract suite on the simulated session: a fresh machine in a
// temporary folder (a trackpad, a keyboard and a mouse, Finder in front),
// with both privacy permissions granted, as a Mac that runs the suite would
// have them.
#include <optional>

#include "sim/session.h"
#include "tests/contract/contract_backend.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::contract {
namespace {

// Starts from the scripted options on the temporary home folder; real time switches to the real
// clock and live signal handling.
sim::SessionOptions optionsFor(const std::string& home, Time time) {
  auto options = sim::SessionOptions::scripted(home);
  if (time == Time::real) {
    options.clockMode = sim::SessionClock::Mode::real;
    options.live = true;  // real signal handlers, as a running agent has
  }
  return options;
}

class SessionBackend : public Backend {
 public:
  // home_ is declared before session_, so the temporary folder exists before the session is built
  // on its path.
  explicit SessionBackend(Time time) : session_(optionsFor(home_.path().string(), time)) {
    session_.setPermission(sim::Permission::accessibility, true);
    session_.setPermission(sim::Permission::inputMonitoring, true);
  }

  platform::Platform& platform() override { return session_.platform(); }

  // With a virtual clock the waiting is simulated. Otherwise a deadline timer and a check every 10
  // ms both stop the main loop. The loop is not entered when done already holds, and done is asked
  // once more after both timers are cancelled.
  bool runMainUntil(const std::function<bool()>& done, std::uint64_t nanos) override {
    if (session_.clock.isVirtual()) return runVirtual(done, nanos);
    auto& queue = session_.mainLoop;
    auto deadline = queue.after(nanos, [&queue] { queue.stop(); });
    auto check = queue.every(kCheckNanos, [&] {
      if (done()) queue.stop();
    });
    if (!done()) queue.run();
    deadline->cancel();
    check->cancel();
    return done();
  }

  Played writeDefaultFromOutside(const std::string& key, std::int64_t value) override {
    std::string why;
    // An empty Played means the step was carried out; otherwise the text says why it was not.
    return session_.writeDefaultFromOutside(key, platform::Value(value), &why) ? "" : why;
  }
  Played writeGlobalFromOutside(const std::string& key, std::int64_t value) override {
    std::string why;
    return session_.systemSettings.set(key, platform::Value(value), &why) ? "" : why;
  }
  Played bringToFront(const std::string& bundleId) override {
    session_.bringToFront(bundleId);
    return "";
  }
  Played sleepMachine(std::uint64_t nanos) override {
    // Wakes at once after the given sleep, so the clocks can be checked straight away.
    session_.sleep(nanos);
    session_.wake();
    return "";
  }
  Played plugInMouse() override {
    pluggedIn_ = session_.hid.connect(sim::HidDeviceStore::DeviceKind::mouse);
    return "";
  }
  Played unplugMouse() override {
    // pluggedIn_ of 0 means no mouse is plugged in; a failed disconnect also reports one.
    if (!pluggedIn_ || !session_.hid.disconnect(pluggedIn_)) return "no mouse was plugged in";
    pluggedIn_ = 0;
    return "";
  }
  Played scrollOneNotch() override {
    session_.windowServer.devices().scrollWheel(1, 0);
    return "";
  }
  Played withoutAccessibility() override {
    session_.setPermission(sim::Permission::accessibility, false);
    session_.setPermission(sim::Permission::inputMonitoring, false);
    return "";
  }
  Played menusCloseByThemselves() override { return ""; }
  Played readLog(const std::string& subsystem,
                 std::vector<std::pair<platform::LogLevel, std::string>>& messages) override {
    // Appends to messages without clearing it.
    for (const auto& line : session_.log.lines())
      if (line.subsystem == subsystem) messages.emplace_back(line.level, line.message);
    return "";
  }

 private:
  static constexpr std::uint64_t kCheckNanos = 10'000'000;

  // Runs ready work, then moves the clock to the main loop's next due time until done holds. With
  // nanos of 200 ms and a task due 50 ms from now, the clock advances 50 ms. When nothing is due,
  // or the next task falls after the end, it returns false without advancing. The 0 branch
  // prevents unsigned underflow when a task is already overdue.
  bool runVirtual(const std::function<bool()>& done, std::uint64_t nanos) {
    const std::uint64_t end = session_.clock.continuousNanos() + nanos;
    for (;;) {
      session_.drain();
      if (done()) return true;
      const auto next = session_.mainLoop.nextDue();
      const auto now = session_.clock.continuousNanos();
      if (!next || *next > end) return false;
      session_.advance(*next > now ? *next - now : 0);
    }
  }

  testutil::TempFolder home_;
  sim::Session session_;
  std::uint64_t pluggedIn_ = 0;  // the device plugInMouse connected
};

}  // namespace

std::unique_ptr<Backend> makeBackend(Time time) {
  return std::make_unique<SessionBackend>(time);
}

ThreadTraits currentThreadTraits() {
  auto info = sim::SessionThreads::current();
  // A thread the session did not start gets default traits.
  if (!info) return {};
  return {info->name, static_cast<int>(info->qos)};
}

}  // namespace tollwick::contract
