// The session's input devices as the window server sees them: the wheel, the
// trackpad, the mouse buttons and motion with the cursor on its screen, and
// the keyboard's modifier state (held, physical keys down, and modifier keys
// posted down). Each device call makes its events and hands them to the
// window server's delivery, one at a time, outside the lock.
// Any thread, but never from inside a tap or HID manager callback (delivery
// waits for it; the call aborts).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

#include "platform/events.h"
#include "sim/events/session_event.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

class InputDevices {
 public:
  // deliver: the window server's delivery through the taps.
  using Deliver = std::function<bool(SessionEvent&)>;
  InputDevices(SessionClock& clock, Deliver deliver);

  // An event from the devices now: at the cursor, with the HID modifiers.
  SessionEvent event(platform::EventType type) const;
  // The HID modifier state: held, physical keys and posted keys.
  platform::EventFlags flags() const;
  // A posted key event: a posted modifier down stays down until a posted up.
  void notePosted(const platform::Event& event);
  // The modifier bit of a modifier key; 0 for any other key.
  static platform::EventFlags modifierMask(std::uint16_t keyCode);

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

  // Positive dy is a notch away from the user (line delta +1 with natural
  // scrolling off); positive dx gives a positive axis-2 delta. spin > 1 is a
  // fast spin that the system accelerates to spin lines an event. Without
  // fixedPoint the events carry line deltas only, as some mice send.
  void scrollWheel(int dy, int dx, int spin = 1, bool fixedPoint = true);
  // A trackpad gesture of dy/dx points: scroll phases, then momentum.
  void scrollTrackpad(double dy, double dx);
  // The system's natural-scrolling setting, applied before the taps.
  void setNaturalScrolling(std::function<bool()> naturalScrolling);

  // Buttons 0 to 31: 0 left, 1 right, the others "other" buttons. A click is
  // a down and an up; a down of a held button, or an up of a free one, is
  // refused (false) and delivers nothing.
  void pressButton(int button);
  bool buttonDown(int button) { return changeButton(button, true); }
  bool buttonUp(int button) { return changeButton(button, false); }
  bool changeButton(int button, bool down);
  // Whether the mouse holds the button now (dragging sends dragged events).
  bool buttonHeld(int button) const;
  // One pointer motion of (dx, dy) points: the cursor moves by it, held on
  // the screen when one is set, and a mouse-moved event carries the delta
  // (fields 4 and 5: exact doubles, rounded integers).
  void moveMouse(double dx, double dy);
  platform::Point cursor() const;
  // The screen the cursor stays on, in points; 0 × 0 leaves it unbounded.
  void setScreenSize(double width, double height);
  // Puts the cursor somewhere without an event (CGWarpMouseCursorPosition).
  void warpCursor(platform::Point to);

 private:
  // mutex_ held.
  platform::EventFlags flagsLocked() const;
  void clampCursorLocked();
  void applyNaturalScrolling(SessionEvent& event) const;
  bool deliverKey(platform::EventType type, std::uint16_t keyCode);

  SessionClock& clock_;
  Deliver deliver_;

  mutable std::mutex mutex_;  // guards everything below
  platform::EventFlags heldModifiers_ = 0;
  // Modifier keys down by the physical keyboard, and by posted events.
  std::set<std::uint16_t> physicalKeys_;
  std::set<std::uint16_t> postedKeys_;
  std::uint32_t heldButtons_ = 0;
  platform::Point cursor_{};
  double screenWidth_ = 0, screenHeight_ = 0;
  std::function<bool()> naturalScrolling_;
};

}  // namespace tollwick::sim
