// Moves a mouse along a hand's path in time. On the virtual clock the whole
// path runs at once on the calling (main) thread, the clock advanced report by
// report so that the main queue's timers fire in between. On the real clock it
// runs on a thread of its own, each report at its time; a new path replaces
// one still running. move, stop and isMoving: main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/mouse/mouse_motion.h"
#include "sim/mouse/simulated_hand.h"
#include "sim/runtime/main_loop.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

class HandDriver {
 public:
  HandDriver(MouseMotion& motion, MainLoop& mainLoop, SessionClock& clock);
  ~HandDriver();
  HandDriver(const HandDriver&) = delete;
  HandDriver& operator=(const HandDriver&) = delete;

  // Reports sent on the virtual clock; on the real clock 0 (it goes on).
  // reports are timed from now and in order; the hand rests until `length`.
  std::uint64_t move(std::uint64_t deviceId, std::vector<HandReport> reports, std::uint64_t length);
  // Ends a path running on the real clock and waits for its thread.
  void stop();
  bool isMoving() const;
  // Ready once the path the last real-clock move started has ended, run to
  // its end or stopped; not valid before one. Any thread may wait on it.
  std::shared_future<void> finished() const { return finished_; }

 private:
  void runReal(std::uint64_t deviceId, std::vector<HandReport> reports, std::promise<void> ended);

  MouseMotion& motion_;
  MainLoop& mainLoop_;
  SessionClock& clock_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool moving_ = false;
  std::shared_future<void> finished_;
};

}  // namespace tollwick::sim
