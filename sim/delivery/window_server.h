// The simulated window server: event taps, delivery of input to the taps and
// then to the frontmost application (its record: received()), keyboard
// events and posting. The session's input devices (devices()) deliver
// through it.
// Any thread. Deliveries are serialised: one event at a time goes through the
// taps in order, each callback running on its tap's own thread. A modifying
// tap works on the sender's event in place (TapExchange) while the delivering
// thread waits for its answer. A listen-only tap is handed a copy in its
// TapQueue and the delivering thread goes on at once; awaitListeners() waits,
// tap by tap, for what each was handed so far. Events posted on a tap's or
// HID manager's thread, inside its callback or outside, are handed to the
// window server's delivery thread, in order, and the poster goes on (as
// CGEventPost does), since delivering them may need that very thread; one
// posted by a modifying tap's callback still follows the event in progress,
// whose delivery holds the others back until it is done. deliver(),
// disableTap() and the device calls abort when made from inside a tap or HID
// manager callback (they would wait for the delivery that waits for that
// callback). The rules in full: docs/delivery.md.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "sim/app/permissions.h"
#include "sim/delivery/sequence_numbers.h"
#include "sim/events/input_devices.h"
#include "sim/events/received_event_log.h"
#include "sim/events/session_event.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_clock.h"
#include "sim/runtime/thread_annotations.h"

namespace tollwick::sim {

struct TapInfo {
  int id = 0;
  platform::EventMask mask = 0;
  bool listenOnly = false;
  bool enabled = false;
  bool valid = false;
  std::string threadName;  // of the run loop holding the tap's source; "" when none
};

enum class TapDisableReason { timeout, userInput };

class WindowServer : public platform::EventServices {
 public:
  // Starts the delivery thread; the destructor stops and joins it, and what it
  // was still handed is not delivered.
  WindowServer(Permissions& permissions, SessionClock& clock);
  ~WindowServer() override;
  WindowServer(const WindowServer&) = delete;
  WindowServer& operator=(const WindowServer&) = delete;

  // platform::EventServices
  std::shared_ptr<platform::MachPort> tapCreate(platform::TapLocation location,
                                                platform::TapPlacement placement,
                                                platform::TapOptions options,
                                                platform::EventMask mask,
                                                platform::TapCallback callback,
                                                void* userInfo) override;
  void tapEnable(platform::MachPort& port, bool enable) override;
  bool tapIsEnabled(platform::MachPort& port) override;
  bool portIsValid(platform::MachPort& port) override;
  void portInvalidate(platform::MachPort& port) override;
  std::shared_ptr<platform::RunLoopSource> createRunLoopSource(
      std::shared_ptr<platform::MachPort> port) override;
  std::unique_ptr<platform::EventSource> createSource(platform::EventSourceState state) override;
  platform::EventFlags flagsState(platform::EventSourceState state) override;
  std::unique_ptr<platform::Event> createKeyboardEvent(platform::EventSource* source,
                                                       std::uint16_t keyCode,
                                                       bool keyDown) override;
  std::unique_ptr<platform::Event> createMouseEvent(platform::EventSource* source,
                                                    platform::EventType type,
                                                    platform::Point location,
                                                    std::int64_t button) override;
  std::unique_ptr<platform::Event> createPixelScrollEvent(platform::EventSource* source,
                                                          std::int32_t dy,
                                                          std::int32_t dx) override;
  // Without Accessibility the event is discarded, as macOS does. From a tap's
  // or HID manager's thread, inside its callback or outside, the event is
  // handed to the delivery thread and the caller goes on (after the event in
  // progress, when a modifying tap's callback posts); elsewhere it is
  // delivered before post returns.
  void post(platform::TapLocation location, platform::Event& event) override;
  // Posted events that may wait for delivery (a callback's posts wait for its
  // end, a receiver thread's for the delivery thread); one more is dropped,
  // as a flooded event system drops input, and counted.
  static constexpr std::size_t kMaxPosted = 4096;
  std::uint64_t droppedPosts() const;
  bool preflightPostEventAccess() override;
  bool requestPostEventAccess() override;

  // Delivers one event through the taps to the frontmost application; the
  // event ends as the application received it. False when a tap dropped it.
  // Waits for each modifying tap's answer, never for a listen-only tap's.
  bool deliver(SessionEvent& event);
  // Blocks (in the kernel) until the events handed to the delivery thread so
  // far are delivered, then until each tap's queue has run, or let go with its
  // tap, every entry it was handed so far (listen-only events, notices),
  // whatever later deliveries from other threads hand out meanwhile; again
  // while the listeners' callbacks posted more. On the real clock at most the
  // tap time-out for each wait. Returns at once inside a tap callback; on a
  // tap's or HID manager's thread it does not wait for the delivery thread
  // (whose deliveries may wait for that thread).
  void awaitListeners();

  // The session's input devices (each call delivers through the taps), and
  // what each application received (the frontmost at delivery gets it).
  InputDevices& devices() { return devices_; }
  const InputDevices& devices() const { return devices_; }
  ReceivedEventLog& received() { return received_; }
  const ReceivedEventLog& received() const { return received_; }

  // A callback slower than this, from hand-out to return, gets its tap
  // disabled and is told so (1 s); measured on the session clock. A
  // listen-only tap with TapQueue::kEvents events still waiting
  // loses the next one and is disabled and told the same way.
  void setTapTimeout(std::uint64_t nanos);
  // Disables the tap and tells its callback, as the system does. False for an
  // unknown tap.
  bool disableTap(int tapId, TapDisableReason reason);
  // Sleep disables the modifying taps, without telling their callbacks;
  // listen-only taps go on. Wake changes nothing in the taps.
  void sleep();
  void wake();
  std::vector<TapInfo> taps() const;

 private:
  struct Tap;
  struct Registry;
  class Port;
  class Source;

  std::shared_ptr<Tap> tapOf(platform::MachPort& port) const;
  bool deliverLocked(SessionEvent& event) REQUIRES(deliverMutex_);
  bool passTap(Tap& tap, SessionEvent& event) REQUIRES(deliverMutex_);
  // False when the tap was not enabled and valid.
  bool disableIfEnabled(Tap& tap);
  // Queues a tap-disabled notice after what the tap was handed; with `wait`,
  // until its callback has returned (on the real clock, at most the time-out).
  void tell(Tap& tap, platform::EventType reason, bool wait);
  void drainPosted() REQUIRES(deliverMutex_);
  // The delivery thread: delivers what posts from receivers' threads handed it.
  void deliverHandedPosts();
  // Until the posts handed to the delivery thread so far are delivered.
  bool awaitHandedPosts();
  // Until each tap has run what it was handed so far; false when a wait on
  // the real clock gave up.
  bool awaitTaps();
  std::uint64_t tapTimeout() const;
  // When a wait for a receiver gives up: never on a virtual clock.
  std::optional<std::chrono::steady_clock::time_point> waitLimit() const;

  Permissions& permissions_;
  SessionClock& clock_;
  std::shared_ptr<Registry> registry_;
  InputDevices devices_;
  ReceivedEventLog received_;

  // Lock order: deliverMutex_, then the registry's, then a tap's exchange
  // or queue; deliverMutex_, then postedMutex_.
  Mutex deliverMutex_;                                                    // one delivery at a time
  std::vector<std::shared_ptr<Tap>> matching_ GUARDED_BY(deliverMutex_);  // kept for its capacity

  mutable Mutex postedMutex_;
  std::deque<SessionEvent> posted_ GUARDED_BY(postedMutex_);
  // Posts are numbered as they are queued (under postedMutex_) and done as
  // they are delivered, in queue order (under deliverMutex_).
  SequenceNumbers postNumbers_;
  std::uint64_t lastHandedPost_ GUARDED_BY(postedMutex_) = 0;  // the delivery thread's latest
  std::uint64_t postsDropped_ GUARDED_BY(postedMutex_) = 0;
  FutexWord deliveryWake_;  // moved on by a post handed to the delivery thread, and by the end
  std::atomic<bool> ending_{false};
  std::thread deliveryThread_;  // last: started once everything it uses is made
};

}  // namespace tollwick::sim
