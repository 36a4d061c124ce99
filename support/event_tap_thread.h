// One event tap on a thread of its own, with its own run loop, handing every
// event to a handler. A move-only handle: start, isRunning, stop and the
// destructor on the owner's thread (the main thread); threadMain, tapCallback
// and the handler on the tap's thread. The handle's state is shared by the
// handle and the tap's thread. Going, the handle stops the tap and waits for
// a callback in flight, so a handler may use its owner for as long as the
// owner holds the handle. The handler may start timers on the tap's own run
// loop (addTimerHere), whose blocks count as callbacks do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/events.h"
#include "platform/runtime.h"

namespace tollwick {

class EventTapThread {
 public:
  // True passes the event on (changed in place or not), false drops it.
  using Handler = std::function<bool(platform::EventType type, platform::Event& event)>;

  // A running tap, or an empty handle when the system refuses it (no thread
  // is started).
  static EventTapThread start(platform::EventServices& services, platform::Threads& threads,
                              std::string name, platform::EventMask mask, bool listenOnly,
                              Handler handler);

  EventTapThread() = default;
  EventTapThread(EventTapThread&& other) noexcept = default;
  // Lets go of the tap this handle held, as the destructor does.
  EventTapThread& operator=(EventTapThread&& other) noexcept;
  EventTapThread(const EventTapThread&) = delete;
  EventTapThread& operator=(const EventTapThread&) = delete;
  // Stops the tap unless stop ran, then waits until no callback is in flight
  // and the tap's thread has ended (on the tap's own thread, for neither).
  ~EventTapThread();

  // A tap is held.
  explicit operator bool() const { return state_ != nullptr; }
  // The port is valid and the tap enabled right now.
  bool isRunning() const;
  // How often the system has disabled the tap (and the callback re-enabled it).
  std::uint64_t disables() const;
  // Disables and invalidates the tap while its port is valid, and stops its
  // run loop.
  void stop();
  // The tap thread's run loop, for a source whose callbacks must run on the
  // tap's thread, in turn with its events (the measurement's HID manager).
  // Such callbacks are not counted as the tap's: what they use must outlive
  // the handle, whose end waits for the thread. Null when empty.
  std::shared_ptr<platform::RunLoop> runLoop() const;
  // Tap thread only, from this tap's handler or one of its timers' blocks: a
  // repeating timer on the tap's run loop (platform::RunLoop::addTimer). Its
  // block runs on the tap's thread, counted as a callback: never once the
  // handle has gone, and the handle's end waits for one in flight. Null
  // elsewhere.
  static std::shared_ptr<platform::Task> addTimerHere(std::uint64_t intervalNanos,
                                                      std::function<void()> block);
  // Tap thread only, where addTimerHere may be called: isRunning() and
  // disables() of that tap (false and 0 elsewhere). The handle itself is the
  // owner's to read.
  static bool isRunningHere();
  static std::uint64_t disablesHere();

  // The userInfo given to the system with tapCallback; none when empty.
  void* callbackContext() const { return state_.get(); }

  // The callback given to the system; userInfo is the handle's state. After
  // the handle has gone, an event still delivered passes untouched.
  static platform::Event* tapCallback(platform::TapProxy proxy, platform::EventType type,
                                      platform::Event* event, void* userInfo);

 private:
  struct State;
  explicit EventTapThread(std::shared_ptr<State> state) : state_(std::move(state)) {}
  static void threadMain(std::shared_ptr<State> state,
                         std::shared_ptr<platform::Semaphore> semaphore);
  static bool isRunning(const State& state);
  // The state whose handler or timer the calling thread is running, if any.
  static State* here();
  void release();

  std::shared_ptr<State> state_;
  bool stopped_ = false;
};

}  // namespace tollwick
