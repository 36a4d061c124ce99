// A simulated session with what the input tests need: a virtual clock,
// permissions, the window server, keyboard layouts, threads and a log.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "input/time_base.h"
#include "sim/app/permissions.h"
#include "sim/app/session_log.h"
#include "sim/app/session_text_input.h"
#include "sim/delivery/window_server.h"
#include "sim/runtime/session_clock.h"
#include "sim/runtime/session_threads.h"
#include "sim/runtime/settle_hooks.h"

namespace tollwick::testing {

// One key event as an application received it.
struct Key {
  std::int64_t code;
  bool down;
  platform::EventFlags flags;
  bool operator==(const Key&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Key& k) {
  return out << "{" << k.code << (k.down ? " down" : " up") << " 0x" << std::hex << k.flags
             << std::dec << "}";
}

// The key events among what an application received, in order.
inline std::vector<Key> keysIn(const std::vector<sim::ReceivedEvent>& events) {
  std::vector<Key> out;
  for (const auto& e : events)
    if (e.type == platform::event_type::keyDown || e.type == platform::event_type::keyUp)
      out.push_back({e.keyCode, e.type == platform::event_type::keyDown, e.flags});
  return out;
}

struct TapSession {
  TapSession() {
    permissions.set(sim::Permission::accessibility, true);
    server.received().setFrontmost([] { return std::string("com.apple.Safari"); });
  }

  std::vector<sim::ReceivedEvent> received() const {
    return server.received().events("com.apple.Safari");
  }

  sim::SessionClock clock{sim::SessionClock::Mode::virtualTime};
  sim::SessionLog log{clock, "tollwick", "", false};
  std::shared_ptr<platform::Logger> logger = log.makeLogger("com.tollwick.Tollwick", "Tollwick");
  sim::Permissions permissions;
  sim::WindowServer server{permissions, clock};
  sim::SessionTextInput textInput;
  TimeBase timeBase{clock};
  // Listen-only callbacks run at the time they were handed their event.
  sim::SettleHooks settle{clock, nullptr, [this] { server.awaitListeners(); }};
  sim::SessionThreads threads{clock};  // declared last: joined first
};

// For what ends on another thread without a timer (a thread winding down).
inline bool eventually(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace tollwick::testing
