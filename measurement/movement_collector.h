// Gathers raw device motion (HID values, in counts) against cursor motion
// (pointer events, in points) into windows of 30 to 90 ms while a measurement
// runs. Owned through a shared pointer by the measurement; a pointer callback
// in flight holds it too. start, stop and setPhase: main thread. handleValue,
// inputValueCallback and handlePointer: the tap thread "Tollwick measurement:
// pointer", where the HID manager is scheduled too. The copying accessors:
// any thread. The destructor stops the thread and waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/event_tap_thread.h"

namespace tollwick {

class MovementCollector : public std::enable_shared_from_this<MovementCollector> {
 public:
  // One accepted window.
  struct Sample {
    double seconds = 0;
    double counts = 0;
    double reports = 0;
    double points = 0;
    double travelled = 0;
    std::int64_t phase = 0;
  };

  // Accepted windows kept at most; one measurement keeps about 1,300.
  static constexpr std::size_t kMaxWindows = 100000;
  static constexpr platform::EventMask kPointerMask = platform::maskOf(
      {platform::event_type::mouseMoved, platform::event_type::leftMouseDragged,
       platform::event_type::rightMouseDragged, platform::event_type::otherMouseDragged});

  explicit MovementCollector(platform::Platform& os);
  ~MovementCollector();
  MovementCollector(const MovementCollector&) = delete;
  MovementCollector& operator=(const MovementCollector&) = delete;

  // True when both the HID manager and the pointer listener run; on false
  // nothing of the collector keeps running.
  bool start();
  // Stops the listener and its thread and closes the manager. A second stop
  // calls nothing.
  void stop();
  // Whether the manager is open or the listener runs.
  bool isCollecting() const;
  // The userInfo the listener gives the system with its callback.
  void* tapContext() const { return tap_.callbackContext(); }

  // The measurement's phase that the windows closed from now on carry.
  void setPhase(std::int64_t phase);
  // Copies, each under the collector's lock.
  std::vector<Sample> windows() const;
  std::size_t windowCount() const;
  // The counts and the reports of the window open now.
  std::pair<double, std::int64_t> pendingMotion() const;

  // Whether a window closing with these values is kept: open, in a phase,
  // shorter than 90 ms, with 4 counts or more from 2 reports or more.
  static bool keepsWindow(bool open, std::int64_t phase, double seconds, double counts,
                          std::int64_t reports);

  void handleValue(const platform::HidValue& value);
  void handlePointer(platform::Event& event);
  // Registered with the manager; context is a non-owning MovementCollector*.
  static void inputValueCallback(void* context, int result, void* sender,
                                 const platform::HidValue& value);

 private:
  void closeWindow(double seconds);  // with lock_ held

  platform::Platform& os_;
  // Fields, in order.
  mutable std::mutex lock_;
  double counts_ = 0;                              // lock_
  std::int64_t reports_ = 0;                       // lock_
  std::int64_t reportX_ = 0;                       // lock_
  std::int64_t reportY_ = 0;                       // lock_
  std::uint64_t reportStamp_ = 0;                  // lock_
  std::int64_t phase_ = 0;                         // lock_
  std::vector<Sample> collected_;                  // lock_
  double points_ = 0;                              // tap thread
  double travelled_ = 0;                           // tap thread
  std::optional<platform::Point> lastLocation_;    // tap thread
  std::uint64_t windowStart_ = 0;                  // tap thread
  std::unique_ptr<platform::HidManager> manager_;  // main thread
  std::shared_ptr<platform::RunLoop> tapRunLoop_;  // main thread: the manager's
  bool tapStopped_ = false;                        // main thread
  // Main thread. Declared last: it goes first, before what its handler reads.
  EventTapThread tap_;
};

}  // namespace tollwick
