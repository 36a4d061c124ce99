// Window-server event services: event taps, event fields, keyboard events and
// posting, the HID-state modifier flags, and the Accessibility permission.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/geometry.h"
#include "platform/runtime.h"

namespace tollwick::platform {

using EventType = std::uint32_t;
using EventMask = std::uint64_t;
using EventFlags = std::uint64_t;

namespace event_type {
inline constexpr EventType leftMouseDown = 1;
inline constexpr EventType leftMouseUp = 2;
inline constexpr EventType rightMouseDown = 3;
inline constexpr EventType rightMouseUp = 4;
inline constexpr EventType mouseMoved = 5;
inline constexpr EventType leftMouseDragged = 6;
inline constexpr EventType rightMouseDragged = 7;
inline constexpr EventType keyDown = 10;
inline constexpr EventType keyUp = 11;
inline constexpr EventType flagsChanged = 12;
inline constexpr EventType scrollWheel = 22;
inline constexpr EventType otherMouseDown = 25;
inline constexpr EventType otherMouseUp = 26;
inline constexpr EventType otherMouseDragged = 27;
inline constexpr EventType tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr EventType tapDisabledByUserInput = 0xFFFFFFFF;
}  // namespace event_type

// Field numbers (CGEventField).
namespace field {
inline constexpr std::uint32_t mouseEventButtonNumber = 3;
inline constexpr std::uint32_t mouseEventDeltaX = 4;
inline constexpr std::uint32_t mouseEventDeltaY = 5;
inline constexpr std::uint32_t keyboardEventAutorepeat = 8;
// The posting event source's user data (kCGEventSourceUserData).
inline constexpr std::uint32_t eventSourceUserData = 42;
inline constexpr std::uint32_t keyboardEventKeycode = 9;
inline constexpr std::uint32_t scrollWheelEventDeltaAxis1 = 11;
inline constexpr std::uint32_t scrollWheelEventDeltaAxis2 = 12;
inline constexpr std::uint32_t scrollWheelEventIsContinuous = 88;
inline constexpr std::uint32_t scrollWheelEventFixedPtDeltaAxis1 = 93;
inline constexpr std::uint32_t scrollWheelEventFixedPtDeltaAxis2 = 94;
inline constexpr std::uint32_t scrollWheelEventPointDeltaAxis1 = 96;
inline constexpr std::uint32_t scrollWheelEventPointDeltaAxis2 = 97;
inline constexpr std::uint32_t scrollWheelEventScrollPhase = 99;
inline constexpr std::uint32_t scrollWheelEventMomentumPhase = 123;
// Field numbers are below this bound.
inline constexpr std::uint32_t count = 256;
}  // namespace field

// A continuous scroll's phases (CGScrollPhase), field 99.
namespace scroll_phase {
inline constexpr std::int64_t began = 1;
inline constexpr std::int64_t changed = 2;
inline constexpr std::int64_t ended = 4;
}  // namespace scroll_phase

namespace flag {
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags alternate = 0x80000;
inline constexpr EventFlags command = 0x100000;
inline constexpr EventFlags numericPad = 0x200000;
inline constexpr EventFlags secondaryFn = 0x800000;
}  // namespace flag

// Virtual key codes of the ANSI keyboard (kVK_ in Carbon's Events.h).
namespace key_code {
inline constexpr std::uint16_t ansiEqual = 0x18;
inline constexpr std::uint16_t ansiMinus = 0x1B;
inline constexpr std::uint16_t ansiRightBracket = 0x1E;
inline constexpr std::uint16_t ansiLeftBracket = 0x21;
inline constexpr std::uint16_t escape = 0x35;
inline constexpr std::uint16_t rightCommand = 0x36;
inline constexpr std::uint16_t command = 0x37;
inline constexpr std::uint16_t shift = 0x38;
inline constexpr std::uint16_t option = 0x3A;
inline constexpr std::uint16_t control = 0x3B;
inline constexpr std::uint16_t rightShift = 0x3C;
inline constexpr std::uint16_t rightOption = 0x3D;
inline constexpr std::uint16_t rightControl = 0x3E;
inline constexpr std::uint16_t leftArrow = 0x7B;
inline constexpr std::uint16_t rightArrow = 0x7C;
}  // namespace key_code

// One window-server event. Changed in place by taps; never copied on the tap path.
class Event {
 public:
  virtual ~Event() = default;
  virtual EventType type() const = 0;
  virtual std::int64_t integerField(std::uint32_t field) const = 0;
  virtual double doubleField(std::uint32_t field) const = 0;
  virtual void setIntegerField(std::uint32_t field, std::int64_t value) = 0;
  virtual void setDoubleField(std::uint32_t field, double value) = 0;
  // Nanoseconds of the uptime clock, or time-base ticks.
  virtual std::uint64_t timestamp() const = 0;
  // Cursor position in global points.
  virtual Point location() const = 0;
  virtual EventFlags flags() const = 0;
  virtual void setFlags(EventFlags flags) = 0;
};

// A tap's mach port. Opaque; its state is asked through EventServices.
class MachPort {
 public:
  virtual ~MachPort() = default;
};

enum class TapLocation { hid = 0, session = 1, annotatedSession = 2 };
enum class TapPlacement { headInsert = 0, tailAppend = 1 };
enum class TapOptions { defaultTap = 0, listenOnly = 1 };
enum class EventSourceState { combinedSession = 0, hidSystem = 1 };

struct TapProxy {
  void* opaque = nullptr;
};

// Runs on the thread whose run loop holds the port's source. Return the event
// (changed in place or not) to pass it on, nullptr to drop it.
using TapCallback = Event* (*)(TapProxy proxy, EventType type, Event* event, void* userInfo);

class EventSource {
 public:
  virtual ~EventSource() = default;
};

class EventServices {
 public:
  virtual ~EventServices() = default;

  // CGEventTapCreate: a port, or none when the permission the tap needs is
  // missing (Accessibility for an active tap; Input Monitoring or
  // Accessibility for a listen-only one). The preflight below can say yes
  // while this refuses: a refused tap is a missing grant all the same.
  virtual std::shared_ptr<MachPort> tapCreate(TapLocation location, TapPlacement placement,
                                              TapOptions options, EventMask mask,
                                              TapCallback callback, void* userInfo) = 0;
  virtual void tapEnable(MachPort& port, bool enable) = 0;
  virtual bool tapIsEnabled(MachPort& port) = 0;
  virtual bool portIsValid(MachPort& port) = 0;
  virtual void portInvalidate(MachPort& port) = 0;
  virtual std::shared_ptr<RunLoopSource> createRunLoopSource(std::shared_ptr<MachPort> port) = 0;

  virtual std::unique_ptr<EventSource> createSource(EventSourceState state) = 0;
  virtual EventFlags flagsState(EventSourceState state) = 0;
  // None when the event cannot be made.
  virtual std::unique_ptr<Event> createKeyboardEvent(EventSource* source, std::uint16_t keyCode,
                                                     bool keyDown) = 0;
  // A mouse event of `type` at `location` (global points) for `button`
  // (0 left, 1 right, 2 middle); none when it cannot be made.
  virtual std::unique_ptr<Event> createMouseEvent(EventSource* source, EventType type,
                                                  Point location, std::int64_t button) = 0;
  // A smooth scroll of dy (axis 1) and dx (axis 2) pixels, continuous, as a
  // trackpad's; none when it cannot be made.
  virtual std::unique_ptr<Event> createPixelScrollEvent(EventSource* source, std::int32_t dy,
                                                        std::int32_t dx) = 0;
  // Posted events reach the frontmost application as if typed, in order.
  virtual void post(TapLocation location, Event& event) = 0;

  virtual bool preflightPostEventAccess() = 0;
  virtual bool requestPostEventAccess() = 0;
};

// Bit per event type below 64.
constexpr EventMask maskOf(std::initializer_list<EventType> types) {
  EventMask mask = 0;
  for (EventType t : types)
    if (t < 64) mask |= EventMask{1} << t;
  return mask;
}

}  // namespace tollwick::platform
