// The HID managers handed out, and which of them take a device's motion
// (handed over by MotionHandoff, each through its own queue). SessionHid's lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid.h"
#include "sim/hid/hid_device_store.h"
#include "sim/hid/motion_handoff.h"
#include "sim/hid/session_hid_manager.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

class HidManagers {
 public:
  void track(std::shared_ptr<HidManagerState> state);
  // Adds to the hand-off every open, scheduled manager with a callback whose
  // matching fits the device.
  void collect(MotionHandoff& handoff, const std::vector<HidDeviceStore::Usage>& usages,
               const std::string& product) const;
  // A manager and the last number handed to its queue.
  using Waiting = std::pair<std::shared_ptr<HidManagerState>, std::uint64_t>;
  // Appends each manager whose queue has not yet run all it was handed.
  void unsettled(std::vector<Waiting>& waiting) const;

 private:
  std::vector<std::weak_ptr<HidManagerState>> managers_;
};

}  // namespace tollwick::sim
