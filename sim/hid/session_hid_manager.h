// One HID manager handed to the agent (IOHIDManager): its matching, its value
// callback, open or closed, the run loop it is scheduled on and its queue of
// reports. Its calls come from any thread; its state is shared with the
// reports on their way to it, so that a manager closed, unscheduled or gone
// meanwhile lets them go.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/hid.h"
#include "sim/app/permissions.h"
#include "sim/delivery/hid_report_queue.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

// Guarded by its mutex; the session's lock may be held when it is taken. The
// queue locks itself, never while the mutex is held.
struct HidManagerState {
  std::mutex mutex;
  std::optional<platform::Dict> matching;
  platform::HidValueCallback callback = nullptr;
  void* context = nullptr;
  void* sender = nullptr;
  bool open = false;
  std::shared_ptr<ThreadRunLoop> runLoop;
  // In runLoop: runs the queue on its thread when signalled.
  std::shared_ptr<platform::RunLoopSource> source;
  HidReportQueue queue;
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
  class Source;
  // Takes the manager off its run loop; its waiting reports are let go.
  void unschedule(const std::shared_ptr<platform::RunLoop>* only);

  Permissions& permissions_;
  std::shared_ptr<HidManagerState> state_;
};

}  // namespace tollwick::sim
