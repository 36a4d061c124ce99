// The session's input devices as the window server sees them: the wheel, the
// trackpad, the mouse buttons and motion with the cursor on its screen, and
// the keyboard's modifier state (held, physical keys down, and modifier keys
// posted down). Each device call makes its events and hands them to the
// window server's delivery, one at a time, outside the lock.
// Any thread, but never from inside a tap callback (delivery waits for it).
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

  void setHeldModifiers(platform::EventFlags flags);
  bool holdModifierKey(std::uint16_t keyCode);
  bool releaseModifierKey(std::uint16_t keyCode);
  void typeKey(std::uint16_t keyCode, platform::EventFlags extraFlags);

  void scrollWheel(int dy, int dx, int spin, bool fixedPoint);
  void scrollTrackpad(double dy, double dx);
  void setNaturalScrolling(std::function<bool()> naturalScrolling);

  bool changeButton(int button, bool down);
  bool buttonHeld(int button) const;
  void moveMouse(double dx, double dy);
  platform::Point cursor() const;
  void setScreenSize(double width, double height);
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
