// What a contract test gets: the Platform of one backend (the simulated
// session here, the native services on a Mac), a way to let the main queue
// run, and the few acts of the user and the hardware that some promises
// need. An act the backend cannot play here returns why, and the test skips
// with that reason. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tollwick::contract {

// Empty when the act was played; otherwise why it cannot be played here.
using Played = std::string;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual platform::Platform& platform() = 0;

  // Lets main-queue work run until done() holds or `nanos` have passed (on a
  // virtual clock, time moves on as far as the next due task each turn).
  // Returns done().
  virtual bool runMainUntil(const std::function<bool()>& done, std::uint64_t nanos) = 0;

  // Another process sets one of the application's own defaults.
  virtual Played writeDefaultFromOutside(const std::string& key, std::int64_t value) = 0;
  // Another process (System Settings) sets a key of the any-application domain.
  virtual Played writeGlobalFromOutside(const std::string& key, std::int64_t value) = 0;
  // The user brings an application to the front.
  virtual Played bringToFront(const std::string& bundleId) = 0;
  // The machine sleeps for `nanos` and wakes.
  virtual Played sleepMachine(std::uint64_t nanos) = 0;
  // A mouse is plugged in.
  virtual Played plugInMouse() = 0;
  // The mouse last plugged in is unplugged.
  virtual Played unplugMouse() = 0;
  // One notch of a mouse wheel, away from the user, reaches the window server.
  virtual Played scrollOneNotch() = 0;
  // The machine without the Accessibility and Input Monitoring permissions.
  virtual Played withoutAccessibility() = 0;
  // A menu opened here closes again without a person (AppKit's menu
  // tracking waits for one).
  virtual Played menusCloseByThemselves() = 0;
  // The messages of one subsystem the system log holds, oldest first, with
  // their level.
  virtual Played readLog(const std::string& subsystem,
                         std::vector<std::pair<platform::LogLevel, std::string>>& messages) = 0;
};

enum class Time {
  // The backend's virtual clock where it has one: nothing runs until let.
  virtualWhereAllowed,
  // Real time: for promises about signals and other threads.
  real,
};

std::unique_ptr<Backend> makeBackend(Time time);

// The thread name and quality of service the calling thread runs with, as
// the system reports them (what `sample` or Instruments would show).
struct ThreadTraits {
  std::string name;
  int qos = -1;
};
ThreadTraits currentThreadTraits();

}  // namespace tollwick::contract
