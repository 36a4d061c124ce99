// Event taps, event fields, keyboard events and posting on CoreGraphics.
// Thread rules are those of platform/events.h: taps are made, enabled and
// invalidated on the main thread; events are read, changed, made and posted on
// the tap thread that holds the port's run loop source.
#include "platform/macos/events.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include "platform/macos/cf_value.h"
#include "platform/macos/native_run_loop_source.h"

namespace tollwick::platform::macos {

// Every number platform/events.h mirrors is CoreGraphics' own.
static_assert(event_type::leftMouseDown == kCGEventLeftMouseDown);
static_assert(event_type::leftMouseUp == kCGEventLeftMouseUp);
static_assert(event_type::rightMouseDown == kCGEventRightMouseDown);
static_assert(event_type::rightMouseUp == kCGEventRightMouseUp);
static_assert(event_type::mouseMoved == kCGEventMouseMoved);
static_assert(event_type::leftMouseDragged == kCGEventLeftMouseDragged);
static_assert(event_type::rightMouseDragged == kCGEventRightMouseDragged);
static_assert(event_type::keyDown == kCGEventKeyDown);
static_assert(event_type::keyUp == kCGEventKeyUp);
static_assert(event_type::flagsChanged == kCGEventFlagsChanged);
static_assert(event_type::scrollWheel == kCGEventScrollWheel);
static_assert(event_type::otherMouseDown == kCGEventOtherMouseDown);
static_assert(event_type::otherMouseUp == kCGEventOtherMouseUp);
static_assert(event_type::otherMouseDragged == kCGEventOtherMouseDragged);
static_assert(event_type::tapDisabledByTimeout == kCGEventTapDisabledByTimeout);
static_assert(event_type::tapDisabledByUserInput == kCGEventTapDisabledByUserInput);

static_assert(field::mouseEventButtonNumber == kCGMouseEventButtonNumber);
static_assert(field::mouseEventDeltaX == kCGMouseEventDeltaX);
static_assert(field::mouseEventDeltaY == kCGMouseEventDeltaY);
static_assert(field::keyboardEventAutorepeat == kCGKeyboardEventAutorepeat);
static_assert(field::eventSourceUserData == kCGEventSourceUserData);
static_assert(field::keyboardEventKeycode == kCGKeyboardEventKeycode);
static_assert(field::scrollWheelEventDeltaAxis1 == kCGScrollWheelEventDeltaAxis1);
static_assert(field::scrollWheelEventDeltaAxis2 == kCGScrollWheelEventDeltaAxis2);
static_assert(field::scrollWheelEventIsContinuous == kCGScrollWheelEventIsContinuous);
static_assert(field::scrollWheelEventFixedPtDeltaAxis1 == kCGScrollWheelEventFixedPtDeltaAxis1);
static_assert(field::scrollWheelEventFixedPtDeltaAxis2 == kCGScrollWheelEventFixedPtDeltaAxis2);
static_assert(field::scrollWheelEventPointDeltaAxis1 == kCGScrollWheelEventPointDeltaAxis1);
static_assert(field::scrollWheelEventPointDeltaAxis2 == kCGScrollWheelEventPointDeltaAxis2);
static_assert(field::scrollWheelEventScrollPhase == kCGScrollWheelEventScrollPhase);
static_assert(field::scrollWheelEventMomentumPhase == kCGScrollWheelEventMomentumPhase);

static_assert(flag::shift == kCGEventFlagMaskShift);
static_assert(flag::control == kCGEventFlagMaskControl);
static_assert(flag::alternate == kCGEventFlagMaskAlternate);
static_assert(flag::command == kCGEventFlagMaskCommand);
static_assert(flag::numericPad == kCGEventFlagMaskNumericPad);
static_assert(flag::secondaryFn == kCGEventFlagMaskSecondaryFn);

static_assert(static_cast<std::uint32_t>(TapLocation::hid) == kCGHIDEventTap);
static_assert(static_cast<std::uint32_t>(TapLocation::session) == kCGSessionEventTap);
static_assert(static_cast<std::uint32_t>(TapLocation::annotatedSession) ==
              kCGAnnotatedSessionEventTap);
static_assert(static_cast<std::uint32_t>(TapPlacement::headInsert) == kCGHeadInsertEventTap);
static_assert(static_cast<std::uint32_t>(TapPlacement::tailAppend) == kCGTailAppendEventTap);
static_assert(static_cast<std::uint32_t>(TapOptions::defaultTap) == kCGEventTapOptionDefault);
static_assert(static_cast<std::uint32_t>(TapOptions::listenOnly) == kCGEventTapOptionListenOnly);
static_assert(static_cast<std::int32_t>(EventSourceState::combinedSession) ==
              kCGEventSourceStateCombinedSessionState);
static_assert(static_cast<std::int32_t>(EventSourceState::hidSystem) ==
              kCGEventSourceStateHIDSystemState);

namespace {

// A CGEventRef seen as a platform Event; does not own it.
class NativeEvent : public Event {
 public:
  explicit NativeEvent(CGEventRef event) : event_(event) {}
  EventType type() const override { return CGEventGetType(event_); }
  std::int64_t integerField(std::uint32_t f) const override {
    return CGEventGetIntegerValueField(event_, static_cast<CGEventField>(f));
  }
  double doubleField(std::uint32_t f) const override {
    return CGEventGetDoubleValueField(event_, static_cast<CGEventField>(f));
  }
  void setIntegerField(std::uint32_t f, std::int64_t value) override {
    CGEventSetIntegerValueField(event_, static_cast<CGEventField>(f), value);
  }
  void setDoubleField(std::uint32_t f, double value) override {
    CGEventSetDoubleValueField(event_, static_cast<CGEventField>(f), value);
  }
  std::uint64_t timestamp() const override { return CGEventGetTimestamp(event_); }
  Point location() const override {
    const CGPoint p = CGEventGetLocation(event_);
    return Point{p.x, p.y};
  }
  EventFlags flags() const override { return CGEventGetFlags(event_); }
  void setFlags(EventFlags value) override {
    CGEventSetFlags(event_, static_cast<CGEventFlags>(value));
  }
  CGEventRef ref() const { return event_; }

 private:
  CGEventRef event_;
};

// An event made by Tollwick: released with the handle.
class OwnedEvent : public NativeEvent {
 public:
  explicit OwnedEvent(CGEventRef event)
      : NativeEvent(event), owner_(CfHandle<CGEventRef>::adopt(event)) {}

 private:
  CfHandle<CGEventRef> owner_;
};

class NativeEventSource : public EventSource {
 public:
  explicit NativeEventSource(CGEventSourceRef source)
      : source_(CfHandle<CGEventSourceRef>::adopt(source)) {}
  CGEventSourceRef ref() const { return source_.get(); }

 private:
  CfHandle<CGEventSourceRef> source_;
};

struct TapRecord {
  TapCallback callback;
  void* userInfo;
};

// The tap's port and the record its trampoline reads; the record lives as
// long as the port can call back.
class NativeMachPort : public MachPort {
 public:
  NativeMachPort(std::unique_ptr<TapRecord> record, CFMachPortRef port)
      : record_(std::move(record)), port_(CfHandle<CFMachPortRef>::adopt(port)) {}
  // A port still valid here could call back into a freed record: invalidate it
  // first (this also removes its source from the run loop).
  ~NativeMachPort() override {
    if (port_ && CFMachPortIsValid(port_.get())) CFMachPortInvalidate(port_.get());
  }
  CFMachPortRef ref() const { return port_.get(); }

 private:
  std::unique_ptr<TapRecord> record_;
  CfHandle<CFMachPortRef> port_;
};

// Tap thread. Wraps the system's event in a stack adapter (no allocation) and
// gives it back unless Tollwick dropped it. A tap-disabled notice may come
// without an event: Tollwick then gets nullptr.
CGEventRef tapTrampoline(CGEventTapProxy proxy, CGEventType type, CGEventRef event,
                         void* userInfo) {
  auto* record = static_cast<TapRecord*>(userInfo);
  if (!event) {
    record->callback(TapProxy{proxy}, type, nullptr, record->userInfo);
    return nullptr;
  }
  NativeEvent adapter(event);
  Event* result = record->callback(TapProxy{proxy}, type, &adapter, record->userInfo);
  return result ? event : nullptr;
}

CFMachPortRef portOf(MachPort& port) {
  auto* native = dynamic_cast<NativeMachPort*>(&port);
  return native ? native->ref() : nullptr;
}

class NativeEventServices : public EventServices {
 public:
  std::shared_ptr<MachPort> tapCreate(TapLocation location, TapPlacement placement,
                                      TapOptions options, EventMask mask, TapCallback callback,
                                      void* userInfo) override {
    if (!callback) return nullptr;
    auto record = std::make_unique<TapRecord>(TapRecord{callback, userInfo});
    CFMachPortRef port = CGEventTapCreate(
        static_cast<CGEventTapLocation>(location), static_cast<CGEventTapPlacement>(placement),
        static_cast<CGEventTapOptions>(options), mask, tapTrampoline, record.get());
    // NULL when the permission the tap needs is missing, also while
    // CGPreflightPostEventAccess says yes (a grant the tap no longer gets):
    // the agent judges Accessibility by this result, not by the preflight.
    if (!port) return nullptr;
    return std::make_shared<NativeMachPort>(std::move(record), port);
  }
  void tapEnable(MachPort& port, bool enable) override {
    if (CFMachPortRef ref = portOf(port)) CGEventTapEnable(ref, enable);
  }
  bool tapIsEnabled(MachPort& port) override {
    CFMachPortRef ref = portOf(port);
    return ref && CGEventTapIsEnabled(ref);
  }
  bool portIsValid(MachPort& port) override {
    CFMachPortRef ref = portOf(port);
    return ref && CFMachPortIsValid(ref);
  }
  void portInvalidate(MachPort& port) override {
    if (CFMachPortRef ref = portOf(port)) CFMachPortInvalidate(ref);
  }
  std::shared_ptr<RunLoopSource> createRunLoopSource(std::shared_ptr<MachPort> port) override {
    CFMachPortRef ref = port ? portOf(*port) : nullptr;
    if (!ref) return nullptr;
    CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, ref, 0);
    if (!source) return nullptr;
    return std::make_shared<NativeRunLoopSource>(source);
  }

  std::unique_ptr<EventSource> createSource(EventSourceState state) override {
    CGEventSourceRef source = CGEventSourceCreate(static_cast<CGEventSourceStateID>(state));
    // NULL is allowed: keyboard events are then made without a source.
    if (!source) return nullptr;
    return std::make_unique<NativeEventSource>(source);
  }
  EventFlags flagsState(EventSourceState state) override {
    return CGEventSourceFlagsState(static_cast<CGEventSourceStateID>(state));
  }
  std::unique_ptr<Event> createKeyboardEvent(EventSource* source, std::uint16_t keyCode,
                                             bool keyDown) override {
    auto* native = dynamic_cast<NativeEventSource*>(source);
    CGEventRef event = CGEventCreateKeyboardEvent(native ? native->ref() : nullptr,
                                                  static_cast<CGKeyCode>(keyCode), keyDown);
    if (!event) return nullptr;
    return std::make_unique<OwnedEvent>(event);
  }
  std::unique_ptr<Event> createMouseEvent(EventSource* source, EventType type, Point location,
                                          std::int64_t button) override {
    auto* native = dynamic_cast<NativeEventSource*>(source);
    CGEventRef event = CGEventCreateMouseEvent(
        native ? native->ref() : nullptr, static_cast<CGEventType>(type),
        CGPoint{location.x, location.y}, static_cast<CGMouseButton>(button));
    if (!event) return nullptr;
    return std::make_unique<OwnedEvent>(event);
  }
  std::unique_ptr<Event> createPixelScrollEvent(EventSource* source, std::int32_t dy,
                                                std::int32_t dx) override {
    auto* native = dynamic_cast<NativeEventSource*>(source);
    CGEventRef event = CGEventCreateScrollWheelEvent2(native ? native->ref() : nullptr,
                                                      kCGScrollEventUnitPixel, 2, dy, dx, 0);
    if (!event) return nullptr;
    return std::make_unique<OwnedEvent>(event);
  }
  void post(TapLocation location, Event& event) override {
    // The caller keeps its reference; CGEventPost does not take it.
    if (auto* native = dynamic_cast<NativeEvent*>(&event))
      CGEventPost(static_cast<CGEventTapLocation>(location), native->ref());
  }

  bool preflightPostEventAccess() override { return CGPreflightPostEventAccess(); }
  bool requestPostEventAccess() override { return CGRequestPostEventAccess(); }
};

}  // namespace

std::unique_ptr<EventServices> makeEventServices() {
  return std::make_unique<NativeEventServices>();
}

}  // namespace tollwick::platform::macos
