// Gathers raw device motion (HID values, in counts) against cursor motion
// (pointer events, in points) into windows of 30 to 90 ms while a measurement
// runs. Shared by the measurement, the HID thread and each callback in flight.
// start and stop: main thread. handleValue and inputValueCallback: the HID
// thread "Tollwick measurement: mouse". handlePointer and closeWindow: the tap
// thread "Tollwick measurement: pointer". `lock` guards the fields so marked.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "input/event_tap_thread.h"
#include "platform/platform.h"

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
  // kCGEventMouseMoved, left, right and other mouse dragged.
  static constexpr platform::EventMask kPointerMask = 0x80000E0;

  explicit MovementCollector(platform::Platform& os);

  // True when both the HID manager and the pointer listener run; on false
  // nothing of the collector keeps running.
  bool start();
  // Stops the listener and the HID thread and closes the manager. A second
  // stop calls nothing.
  void stop();

  void handleValue(const platform::HidValue& value);
  void handlePointer(platform::Event& event);
  void closeWindow(double seconds);  // with lock held
  void deviceThreadMain(std::shared_ptr<platform::Semaphore> semaphore);
  // Registered with the manager; context is a non-owning MovementCollector*.
  static void inputValueCallback(void* context, int result, void* sender,
                                 const platform::HidValue& value);

 private:
  platform::Platform& os_;

 public:
  // Fields, in order.
  std::mutex lock;
  double counts = 0;                              // lock
  std::int64_t reports = 0;                       // lock
  std::int64_t reportX = 0;                       // lock
  std::int64_t reportY = 0;                       // lock
  std::uint64_t reportStamp = 0;                  // lock
  std::int64_t phase = 0;                         // lock
  std::vector<Sample> collected;                  // lock
  double points = 0;                              // tap thread
  double travelled = 0;                           // tap thread
  std::optional<platform::Point> lastLocation;    // tap thread
  std::uint64_t windowStart = 0;                  // tap thread
  std::shared_ptr<EventTapThread> tap;            // main thread
  std::unique_ptr<platform::HidManager> manager;  // main thread
  // Written by the HID thread before it signals start; then the main thread's.
  std::shared_ptr<platform::RunLoop> deviceRunLoop;
};

}  // namespace tollwick
