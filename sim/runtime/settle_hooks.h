// The session's settle, hooked in once where the session is assembled: one
// function that waits until every receiver (each event tap, each HID manager)
// has run what it was handed, run by a virtual clock before it moves on and
// by the main loop before each task, so that what other threads were handed
// runs at the time it was handed and the order stays the same every run. On a
// real clock nothing is hooked. The destructor unhooks both (the main loop's,
// then the clock's): declare this after the receivers it settles, so it goes
// before them, and destroy it once no other thread moves the clock.
// Construct and destroy with no other thread using the clock or the loop.
#pragma once

#include <functional>

#include "sim/runtime/main_loop.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

class SettleHooks {
 public:
  // `mainLoop` may be null (a session without one).
  SettleHooks(SessionClock& clock, MainLoop* mainLoop, const std::function<void()>& settle);
  ~SettleHooks();
  SettleHooks(const SettleHooks&) = delete;
  SettleHooks& operator=(const SettleHooks&) = delete;

 private:
  SessionClock& clock_;
  MainLoop* const mainLoop_;
};

}  // namespace tollwick::sim
