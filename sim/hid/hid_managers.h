// The HID managers handed out, and the delivery of raw motion to each open,
// scheduled one on its run loop's thread. track, live, openLoops and collect:
// SessionHid's lock held. deliver and flush: without it, from any thread
// but a manager's own (flush waits for the managers' threads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "sim/hid/hid_device_store.h"
#include "sim/hid/motion_handoff.h"
#include "sim/hid/session_hid_manager.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

class HidManagers {
 public:
  using States = std::vector<std::shared_ptr<HidManagerState>>;

  void track(std::shared_ptr<HidManagerState> state);
  States live() const;
  std::vector<std::shared_ptr<ThreadRunLoop>> openLoops() const;
  // Adds to the hand-off every open, scheduled manager with a callback whose
  // matching fits the device.
  void collect(MotionHandoff& handoff, const std::vector<HidDeviceStore::Usage>& usages,
               const std::string& product) const;

  // Queues the X then Y value of one report on every manager whose matching
  // fits the device.
  static void deliver(const States& managers, const std::vector<HidDeviceStore::Usage>& usages,
                      const std::string& product, const platform::HidValue& x,
                      const platform::HidValue& y);
  // Returns once every loop has run what was queued on it before.
  static void flush(const std::vector<std::shared_ptr<ThreadRunLoop>>& loops);

 private:
  std::vector<std::weak_ptr<HidManagerState>> managers_;
};

}  // namespace tollwick::sim
