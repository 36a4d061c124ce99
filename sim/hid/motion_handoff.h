// One mouse report on its way to the HID managers whose matching fits its
// device: the report's X and Y values and the sender's release travel as one
// block on each manager's run loop, and the sender sleeps once, in the kernel,
// until every block has handed the values to its callback or dropped them (a
// manager closed or unscheduled meanwhile). A run loop that ends runs the
// blocks queued on it, or refuses new ones, so the sender is never left
// waiting. The slots are kept between reports: once it has seen as many
// managers, a report allocates nothing here.
// add: SessionHid's lock held. send: without it, one report at a time (the
// owner serialises), never from inside a tap or manager callback (it would
// wait for itself; MouseMotion::report aborts there).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hid.h"
#include "sim/hid/session_hid_manager.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

class MotionHandoff {
 public:
  MotionHandoff() = default;
  MotionHandoff(const MotionHandoff&) = delete;
  MotionHandoff& operator=(const MotionHandoff&) = delete;

  // Forgets the managers of the last report.
  void clear();
  // One manager of this report, scheduled on `loop`.
  void add(std::shared_ptr<HidManagerState> state, std::shared_ptr<ThreadRunLoop> loop);
  // Hands (x, y) to every manager added since clear; returns once each has
  // run or dropped its block. Lets go of the managers and loops.
  void send(const platform::HidValue& x, const platform::HidValue& y);
  // Managers added since clear.
  std::size_t size() const { return used_; }

 private:
  struct Slot {
    MotionHandoff* owner = nullptr;
    std::shared_ptr<HidManagerState> state;
    std::shared_ptr<ThreadRunLoop> loop;
  };
  // On the manager's thread.
  void handOver(const Slot& slot);
  // One block done; the last wakes the sender.
  void release();

  std::vector<Slot> slots_;  // the first used_ belong to this report
  std::size_t used_ = 0;
  platform::HidValue x_{}, y_{};  // written before the blocks are queued
  std::mutex mutex_;              // guards left_; the last release wakes under it
  std::size_t left_ = 0;
  FutexWord done_;  // moved on when left_ reaches 0
};

}  // namespace tollwick::sim
