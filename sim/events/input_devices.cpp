/*
 * Simulates the session's keyboard, wheel, trackpad and mouse. Each action builds a SessionEvent
 * stamped with the clock's timestamp, the cursor and the current modifier flags, then hands it to
 * the deliver_ callback given at construction. mutex_ guards the device state: held keys and
 * buttons, posted modifier keys, cursor, screen size and the natural-scrolling query. The lock is
 * released before deliver_ runs, and state changes are made before the event is built, so each
 * event already reflects them.
 */
#include "sim/events/input_devices.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace tollwick::sim {

namespace et = platform::event_type;
namespace fld = platform::field;

InputDevices::InputDevices(SessionClock& clock, Deliver deliver)
    : clock_(clock), deliver_(std::move(deliver)) {}

// ---- the keyboard's modifiers ----

platform::EventFlags InputDevices::modifierMask(std::uint16_t keyCode) {
  // Two key codes map to each of the four modifier flags; any other code gives 0, which callers
  // treat as not a modifier.
  switch (keyCode) {
    case 55:
    case 54:
      return platform::flag::command;
    case 56:
    case 60:
      return platform::flag::shift;
    case 58:
    case 61:
      return platform::flag::alternate;
    case 59:
    case 62:
      return platform::flag::control;
    default:
      return 0;
  }
}

// The flags are the union of the modifiers set by setHeldModifiers, the modifier keys held through
// holdModifierKey, and modifier keys seen going down in posted events. For example, shift held
// with key code 55 pressed gives shift|command.
platform::EventFlags InputDevices::flagsLocked() const {
  platform::EventFlags flags = heldModifiers_;
  for (auto key : physicalKeys_) flags |= modifierMask(key);
  for (auto key : postedKeys_) flags |= modifierMask(key);
  return flags;
}

platform::EventFlags InputDevices::flags() const {
  std::lock_guard lock(mutex_);
  return flagsLocked();
}

SessionEvent InputDevices::event(platform::EventType type) const {
  std::lock_guard lock(mutex_);
  return SessionEvent(type, clock_.eventTimestamp(), cursor_, flagsLocked());
}

// Records posted modifier key presses so later simulated events carry their flags. Codes outside
// 0..0xFFFF, and codes that are not modifiers, are ignored. A keyUp for a code never seen going
// down erases nothing.
void InputDevices::notePosted(const platform::Event& event) {
  auto type = event.type();
  if (type != et::keyDown && type != et::keyUp) return;
  auto code = event.integerField(fld::keyboardEventKeycode);
  if (code < 0 || code > 0xFFFF || !modifierMask(std::uint16_t(code))) return;
  std::lock_guard lock(mutex_);
  if (type == et::keyDown)
    postedKeys_.insert(std::uint16_t(code));
  else
    postedKeys_.erase(std::uint16_t(code));
}

void InputDevices::setHeldModifiers(platform::EventFlags flags) {
  std::lock_guard lock(mutex_);
  heldModifiers_ = flags;
}

bool InputDevices::deliverKey(platform::EventType type, std::uint16_t keyCode) {
  SessionEvent e = event(type);
  e.setIntegerField(fld::keyboardEventKeycode, keyCode);
  return deliver_(e);
}

// Holding a key that is already held returns false and delivers nothing. The key is inserted
// before the flagsChanged event is built, so that event already carries its flag.
bool InputDevices::holdModifierKey(std::uint16_t keyCode) {
  if (!modifierMask(keyCode)) return false;
  {
    std::lock_guard lock(mutex_);
    if (!physicalKeys_.insert(keyCode).second) return false;
  }
  deliverKey(et::flagsChanged, keyCode);
  return true;
}

// The key is removed first, so the flagsChanged event no longer carries its flag.
bool InputDevices::releaseModifierKey(std::uint16_t keyCode) {
  {
    std::lock_guard lock(mutex_);
    if (physicalKeys_.erase(keyCode) == 0) return false;
  }
  deliverKey(et::flagsChanged, keyCode);
  return true;
}

// extraFlags go on both the down and the up event only; they are not recorded as held.
void InputDevices::typeKey(std::uint16_t keyCode, platform::EventFlags extraFlags) {
  for (auto type : {et::keyDown, et::keyUp}) {
    SessionEvent e = event(type);
    e.setIntegerField(fld::keyboardEventKeycode, keyCode);
    e.setFlags(e.flags() | extraFlags);
    deliver_(e);
  }
}

// ---- the wheel and the trackpad ----

void InputDevices::setNaturalScrolling(std::function<bool()> naturalScrolling) {
  std::lock_guard lock(mutex_);
  naturalScrolling_ = std::move(naturalScrolling);
}

// The query is copied under the lock and called outside it, so mutex_ is not held while it runs.
// When it answers true, every delta axis is negated.
void InputDevices::applyNaturalScrolling(SessionEvent& event) const {
  std::function<bool()> natural;
  {
    std::lock_guard lock(mutex_);
    natural = naturalScrolling_;
  }
  if (!natural || !natural()) return;
  for (auto f : {fld::scrollWheelEventDeltaAxis1, fld::scrollWheelEventDeltaAxis2,
                 fld::scrollWheelEventPointDeltaAxis1, fld::scrollWheelEventPointDeltaAxis2})
    event.setIntegerField(f, -event.integerField(f));
  for (auto f : {fld::scrollWheelEventFixedPtDeltaAxis1, fld::scrollWheelEventFixedPtDeltaAxis2})
    event.setDoubleField(f, -event.doubleField(f));
}

namespace {
int signOf(double v) {
  return (v > 0) - (v < 0);
}

void setAxis(SessionEvent& e, bool vertical, std::int64_t lines, double fixed,
             std::int64_t points) {
  e.setIntegerField(vertical ? fld::scrollWheelEventDeltaAxis1 : fld::scrollWheelEventDeltaAxis2,
                    lines);
  e.setDoubleField(
      vertical ? fld::scrollWheelEventFixedPtDeltaAxis1 : fld::scrollWheelEventFixedPtDeltaAxis2,
      fixed);
  e.setIntegerField(
      vertical ? fld::scrollWheelEventPointDeltaAxis1 : fld::scrollWheelEventPointDeltaAxis2,
      points);
}
}  // namespace

void InputDevices::scrollWheel(int dy, int dx, int spin, bool fixedPoint) {
  // One event a notch; a fast spin is accelerated to `spin` lines, and its
  // points grow faster than its lines.
  std::int64_t lines = spin > 1 ? spin : 1;
  // For example, spin 3 gives 3 lines and 90 points per notch, while spin 0 or 1 gives 1 line and
  // 10 points.
  std::int64_t points = 10 * lines * lines;
  // The shorter axis stops once its notches run out. With dy=3 and dx=-1 there are three events:
  // the first has vx=-1 and the other two have vx=0.
  int steps = std::max(std::abs(dy), std::abs(dx));
  for (int i = 0; i < steps; ++i) {
    SessionEvent e = event(et::scrollWheel);
    int vy = i < std::abs(dy) ? signOf(dy) : 0;
    int vx = i < std::abs(dx) ? signOf(dx) : 0;
    double fixed = fixedPoint ? 1.0 : 0.0;
    setAxis(e, true, vy * lines, fixed * double(vy * lines), vy * points);
    setAxis(e, false, vx * lines, fixed * double(vx * lines), vx * points);
    e.setIntegerField(fld::scrollWheelEventIsContinuous, 0);
    applyNaturalScrolling(e);
    deliver_(e);
  }
}

// The shares add up to 1.0, so each axis's point deltas total about dy or dx, rounded per event.
// Line deltas are the points share over 10, truncated toward zero. For example, dy=50 gives 5, 10,
// 10, 10 points and 0, 1, 1, 1 lines over the first four steps.
void InputDevices::scrollTrackpad(double dy, double dx) {
  struct Step {
    double share;
    std::int64_t phase;
    std::int64_t momentum;
  };
  // Fingers on the pad (began, changed, ended), then the glide (momentum).
  static constexpr Step kSteps[] = {{0.1, 1, 0}, {0.2, 2, 0},  {0.2, 2, 0},
                                    {0.2, 2, 0}, {0.0, 4, 0},  {0.15, 0, 1},
                                    {0.1, 0, 2}, {0.05, 0, 2}, {0.0, 0, 3}};
  // Steps with a zero share carry no motion and only send their phase values.
  for (const auto& step : kSteps) {
    SessionEvent e = event(et::scrollWheel);
    double py = dy * step.share;
    double px = dx * step.share;
    setAxis(e, true, std::int64_t(py / 10), py / 10, std::llround(py));
    setAxis(e, false, std::int64_t(px / 10), px / 10, std::llround(px));
    e.setIntegerField(fld::scrollWheelEventIsContinuous, 1);
    e.setIntegerField(fld::scrollWheelEventScrollPhase, step.phase);
    e.setIntegerField(fld::scrollWheelEventMomentumPhase, step.momentum);
    applyNaturalScrolling(e);
    deliver_(e);
  }
}

// ---- the mouse ----

bool InputDevices::buttonHeld(int button) const {
  // The held mask has 32 bits, so buttons outside 0..31 are never held.
  if (button < 0 || button > 31) return false;
  std::lock_guard lock(mutex_);
  return heldButtons_ & (1u << button);
}

void InputDevices::pressButton(int button) {
  // The release follows only a press that changed state, so pressing a button that is already held
  // delivers nothing.
  if (buttonDown(button)) buttonUp(button);
}

bool InputDevices::changeButton(int button, bool down) {
  if (button < 0 || button > 31) return false;
  {
    std::lock_guard lock(mutex_);
    std::uint32_t bit = 1u << button;
    // A change to the state the button is already in is refused without an event, which keeps
    // downs and ups paired.
    if (bool(heldButtons_ & bit) == down) return false;
    heldButtons_ ^= bit;
  }
  platform::EventType type = button == 0   ? (down ? et::leftMouseDown : et::leftMouseUp)
                             : button == 1 ? (down ? et::rightMouseDown : et::rightMouseUp)
                                           : (down ? et::otherMouseDown : et::otherMouseUp);
  SessionEvent e = event(type);
  e.setIntegerField(fld::mouseEventButtonNumber, button);
  deliver_(e);
  return true;
}

void InputDevices::moveMouse(double dx, double dy) {
  // Non-finite deltas are ignored, so the cursor never becomes NaN or infinite.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  std::uint32_t held = 0;
  {
    std::lock_guard lock(mutex_);
    held = heldButtons_;
    cursor_.x += dx;
    cursor_.y += dy;
    clampCursorLocked();
  }
  // With a button held the motion is a drag of the lowest held button.
  int button = held ? std::countr_zero(held) : -1;
  SessionEvent e = event(button < 0    ? et::mouseMoved
                         : button == 0 ? et::leftMouseDragged
                         : button == 1 ? et::rightMouseDragged
                                       : et::otherMouseDragged);
  if (button >= 0) e.setIntegerField(fld::mouseEventButtonNumber, button);
  // The deltas are the requested ones, even when clamping moved the cursor by less.
  e.setDeltaField(fld::mouseEventDeltaX, dx);
  e.setDeltaField(fld::mouseEventDeltaY, dy);
  deliver_(e);
}

platform::Point InputDevices::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void InputDevices::clampCursorLocked() {
  // A zero size leaves the cursor unclamped; otherwise it stays within 0..size-1 on each axis.
  if (screenWidth_ > 0 && screenHeight_ > 0) {
    cursor_.x = std::clamp(cursor_.x, 0.0, screenWidth_ - 1);
    cursor_.y = std::clamp(cursor_.y, 0.0, screenHeight_ - 1);
  }
}

void InputDevices::warpCursor(platform::Point to) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  std::lock_guard lock(mutex_);
  cursor_ = to;
  clampCursorLocked();
}

void InputDevices::setScreenSize(double width, double height) {
  std::lock_guard lock(mutex_);
  // Sizes below 1, and NaN, become 0, which turns clamping off.
  screenWidth_ = width >= 1 ? width : 0;
  screenHeight_ = height >= 1 ? height : 0;
  clampCursorLocked();
}

}  // namespace tollwick::sim
