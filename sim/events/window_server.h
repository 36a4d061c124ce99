// The simulated window server: event taps, delivery of input to the taps and
// then to the frontmost application (its record: ReceivedEventLog), keyboard
// events and posting. The session's input devices (InputDevices) deliver
// through it; their calls are kept here for the session and its clients.
// Any thread. Deliveries are serialised: one event at a time goes through the
// taps in order, each callback running on its tap's own thread (TapHandOff).
// A modifying tap works on the sender's event in place while the delivering
// thread waits for its answer. A listen-only tap is handed a copy and the
// delivering thread goes on at once; settleListeners() waits for what was
// handed so far. Events posted from inside a tap callback are delivered after
// the event being delivered; deliver(), settleListeners() and the device
// calls are never made from inside a tap callback (they would wait for the
// delivery that waits for that callback).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/events.h"
#include "sim/app/permissions.h"
#include "sim/events/input_devices.h"
#include "sim/events/received_event_log.h"
#include "sim/events/session_event.h"
#include "sim/runtime/session_clock.h"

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
  // Without Accessibility the event is discarded, as macOS does.
  void post(platform::TapLocation location, platform::Event& event) override;
  bool preflightPostEventAccess() override;
  bool requestPostEventAccess() override;

  // Delivers one event through the taps to the frontmost application; the
  // event ends as the application received it. False when a tap dropped it.
  // Waits for each modifying tap's answer, never for a listen-only tap's.
  bool deliver(SessionEvent& event);
  // Blocks (in the kernel) until every listen-only delivery handed out so far
  // has run its callback, or been let go with its tap. On the real clock at
  // most the tap time-out. Returns at once inside a tap callback.
  void settleListeners();

  // The session's frontmost application: its bundle identifier, "" for none.
  void setFrontmost(std::function<std::string()> frontmost);
  // Each application keeps its most recent kReceivedKept events, oldest
  // first, and the count of all it received.
  static constexpr std::size_t kReceivedKept = ReceivedEventLog::kKept;
  std::vector<ReceivedEvent> receivedEvents(const std::string& bundleId) const;
  std::uint64_t receivedCount(const std::string& bundleId) const;
  void clearReceived();

  // A callback slower than this, from hand-out to return, gets its tap
  // disabled and is told so (1 s); measured on the session clock. A
  // listen-only tap with TapHandOff::kListenerQueue events still waiting
  // loses the next one and is disabled and told the same way.
  void setTapTimeout(std::uint64_t nanos);
  // Disables the tap and tells its callback, as the system does. False for an
  // unknown tap.
  bool disableTap(int tapId, TapDisableReason reason);
  // Sleep disables every active tap without telling its callback; wake
  // changes nothing in the taps.
  void sleep();
  void wake();
  std::vector<TapInfo> taps() const;

  // Keyboard modifiers the user holds now.
  void setHeldModifiers(platform::EventFlags flags);
  // The physical keyboard: a modifier key (55 Command, 59 Control, 58 Option,
  // 56 Shift, their right-hand twins) goes down or up, and the frontmost
  // application gets a flags-changed event. False for a key that is not a
  // modifier, or one already in that state.
  bool holdModifierKey(std::uint16_t keyCode);
  bool releaseModifierKey(std::uint16_t keyCode);
  // A key typed on the physical keyboard, down then up, with the HID
  // modifier state and `extraFlags`.
  void typeKey(std::uint16_t keyCode, platform::EventFlags extraFlags);
  // The modifier bit of a modifier key; 0 for any other key.
  static platform::EventFlags modifierMask(std::uint16_t keyCode);

  // Input devices. Positive dy is a notch away from the user (line delta +1
  // with natural scrolling off); positive dx gives a positive axis-2 delta.
  // spin > 1 is a fast spin that the system accelerates to spin lines an event.
  // Without fixedPoint the events carry line deltas only, as some mice send.
  void scrollWheel(int dy, int dx, int spin = 1, bool fixedPoint = true);
  // A trackpad gesture of dy/dx points: scroll phases, then momentum.
  void scrollTrackpad(double dy, double dx);
  // Buttons 0 to 31: 0 left, 1 right, the others "other" buttons. A click is
  // a down and an up; a down of a held button, or an up of a free one, is
  // refused (false) and delivers nothing.
  void pressButton(int button);
  bool buttonDown(int button);
  bool buttonUp(int button);
  // Whether the mouse holds the button now (dragging sends dragged events).
  bool buttonHeld(int button) const;
  // One pointer motion of (dx, dy) points: the cursor moves by it, held on the
  // screen when one is set, and a mouse-moved event carries the delta
  // (fields 4 and 5: exact doubles, rounded integers).
  void moveMouse(double dx, double dy);
  platform::Point cursor() const;
  // The screen the cursor stays on, in points; 0 × 0 leaves it unbounded.
  void setScreenSize(double width, double height);
  // Puts the cursor somewhere without an event (CGWarpMouseCursorPosition).
  void warpCursor(platform::Point to);
  // The system's natural-scrolling setting, applied before the taps.
  void setNaturalScrolling(std::function<bool()> naturalScrolling);

 private:
  struct Tap;
  struct Registry;
  class Port;
  class Source;
  struct Pending;

  std::shared_ptr<Tap> tapOf(platform::MachPort& port) const;
  // deliverMutex_ held by the caller.
  bool deliverLocked(SessionEvent& event);
  bool passTap(Tap& tap, SessionEvent& event);
  // False when the tap was not enabled and valid.
  bool disableIfEnabled(Tap& tap);
  void notifyDisabled(Tap& tap, platform::EventType reason, bool wait);
  void drainPosted();
  std::uint64_t tapTimeout() const;

  Permissions& permissions_;
  SessionClock& clock_;
  std::shared_ptr<Registry> registry_;
  InputDevices devices_;
  ReceivedEventLog received_;

  std::mutex deliverMutex_;                     // one delivery at a time
  std::vector<std::shared_ptr<Tap>> matching_;  // deliverMutex_; kept for its capacity

  mutable std::mutex mutex_;  // guards everything below
  std::deque<SessionEvent> posted_;
};

}  // namespace tollwick::sim
