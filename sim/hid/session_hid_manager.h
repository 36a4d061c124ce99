// One HID manager handed to the agent (IOHIDManager): its matching, its value
// callback, open or closed, and the run loop it is scheduled on. Its calls
// come from any thread; its state is shared with the deliveries queued on its
// run loop, so that a manager closed or gone meanwhile drops them.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/hid.h"
#include "sim/app/permissions.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

// Guarded by its mutex; the session's lock may be held when it is taken.
struct HidManagerState {
  std::mutex mutex;
  std::optional<platform::Dict> matching;
  platform::HidValueCallback callback = nullptr;
  void* context = nullptr;
  void* sender = nullptr;
  bool open = false;
  std::shared_ptr<ThreadRunLoop> runLoop;
};

class SessionHidManager : public platform::HidManager {
 public:
  SessionHidManager(Permissions& permissions, std::shared_ptr<HidManagerState> state);
  ~SessionHidManager() override;
  SessionHidManager(const SessionHidManager&) = delete;
  SessionHidManager& operator=(const SessionHidManager&) = delete;

  void setDeviceMatching(const platform::Dict& matching) override;
  void registerInputValueCallback(platform::HidValueCallback callback, void* context) override;
  // Refused without Input Monitoring.
  int open(std::uint32_t options) override;
  void scheduleWithRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                           platform::RunLoopMode mode) override;
  void unscheduleFromRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                             platform::RunLoopMode mode) override;
  int close(std::uint32_t options) override;

 private:
  Permissions& permissions_;
  std::shared_ptr<HidManagerState> state_;
};

}  // namespace tollwick::sim
