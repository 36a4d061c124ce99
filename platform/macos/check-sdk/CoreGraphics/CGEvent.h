// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with a public copy of Apple's
// CoreGraphics/CGEvent.h text (an SDK of macOS 10.15 or later: it carries the
// 10.15 access calls; the copy names no exact version): signatures, widths,
// nullability (event and source arguments nullable, non-null assumed
// otherwise). Create results are +1 by the Create rule Apple's header relies
// on (implicit bridging, no explicit annotation).
#pragma once

#include <CoreGraphics/CGEventTypes.h>
#include <CoreGraphics/CGGeometry.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

CFMachPortRef _Nullable CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place,
                                         CGEventTapOptions options, CGEventMask eventsOfInterest,
                                         CGEventTapCallBack callback, void* _Nullable userInfo);
void CGEventTapEnable(CFMachPortRef tap, bool enable);
bool CGEventTapIsEnabled(CFMachPortRef tap);

CGEventType CGEventGetType(CGEventRef _Nullable event);
int64_t CGEventGetIntegerValueField(CGEventRef _Nullable event, CGEventField field);
double CGEventGetDoubleValueField(CGEventRef _Nullable event, CGEventField field);
void CGEventSetIntegerValueField(CGEventRef _Nullable event, CGEventField field, int64_t value);
void CGEventSetDoubleValueField(CGEventRef _Nullable event, CGEventField field, double value);
CGEventTimestamp CGEventGetTimestamp(CGEventRef _Nullable event);
CGPoint CGEventGetLocation(CGEventRef _Nullable event);
CGEventFlags CGEventGetFlags(CGEventRef _Nullable event);
void CGEventSetFlags(CGEventRef _Nullable event, CGEventFlags flags);

CGEventRef _Nullable CGEventCreateKeyboardEvent(CGEventSourceRef _Nullable source,
                                                CGKeyCode virtualKey, bool keyDown);
CGEventRef _Nullable CGEventCreateScrollWheelEvent(CGEventSourceRef _Nullable source,
                                                   CGScrollEventUnit units, uint32_t wheelCount,
                                                   int32_t wheel1, ...);
CGEventRef _Nullable CGEventCreateMouseEvent(CGEventSourceRef _Nullable source,
                                             CGEventType mouseType, CGPoint mouseCursorPosition,
                                             CGMouseButton mouseButton);
// macOS 10.13 and later.
CGEventRef _Nullable CGEventCreateScrollWheelEvent2(CGEventSourceRef _Nullable source,
                                                    CGScrollEventUnit units, uint32_t wheelCount,
                                                    int32_t wheel1, int32_t wheel2, int32_t wheel3);
void CGEventPost(CGEventTapLocation tap, CGEventRef _Nullable event);

// macOS 10.15 and later.
bool CGPreflightPostEventAccess(void);
bool CGRequestPostEventAccess(void);

CF_ASSUME_NONNULL_END
}  // extern "C"
