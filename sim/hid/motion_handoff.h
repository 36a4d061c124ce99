// One mouse report on its way to the HID managers whose matching fits its
// device: send queues the report's X and Y values on each manager's own
// queue (HidReportQueue) and wakes its run loop. The sender does not wait for
// the managers (the settle does); tests that hand reports themselves wait
// with awaitDone, per manager, until that manager's done reaches the number
// its report took, so what other managers or other senders' reports do
// meanwhile cannot end the wait early. A manager closed, unscheduled or
// gone, or a run loop that ends, lets its reports go, so the sender is never
// left waiting for it. The slots are kept between reports: once it has seen
// as many managers, a report allocates nothing here.
// add: SessionHid's lock held. send and awaitDone: without it, one report at
// a time through one hand-off (its owner serialises), never from inside a tap
// or manager callback (MouseMotion::report aborts there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hid.h"
#include "platform/runtime.h"
#include "sim/hid/session_hid_manager.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

class MotionHandoff {
 public:
  MotionHandoff() = default;
  MotionHandoff(const MotionHandoff&) = delete;
  MotionHandoff& operator=(const MotionHandoff&) = delete;

  // Forgets the managers of the last report.
  void clear();
  // One manager of this report, with the run loop and source it is scheduled with.
  void add(std::shared_ptr<HidManagerState> state, std::shared_ptr<ThreadRunLoop> loop,
           std::shared_ptr<platform::RunLoopSource> source);
  // Queues (x, y) on every manager added since clear, in order; waits only
  // for room in a full queue.
  void send(const platform::HidValue& x, const platform::HidValue& y);
  // Tests: returns once each manager has run or let go of what send handed
  // it. Lets go of the managers. MouseMotion::report does not call it.
  void awaitDone();
  // Managers added since clear.
  std::size_t size() const { return used_; }

 private:
  struct Slot {
    std::shared_ptr<HidManagerState> state;
    std::shared_ptr<ThreadRunLoop> loop;
    std::shared_ptr<platform::RunLoopSource> source;
    std::uint64_t sequence = 0;  // the report's number in the manager's queue; 0: none
  };

  std::vector<Slot> slots_;  // the first used_ belong to this report
  std::size_t used_ = 0;
};

}  // namespace tollwick::sim
