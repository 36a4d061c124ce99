// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with a public copy of Apple's
// CoreGraphics/CGEventTypes.h text (an SDK of macOS 10.15 or later: it carries the
// 10.15 access calls; the copy names no exact version): signatures, widths,
// values, nullability. Nothing here is newer than 10.15. CGEventFlags is, as
// in the macOS 14 SDK, a CF_OPTIONS typedef of uint64_t, not an enum.
// The flag masks are spelled there through IOLLEvent.h's NX_ masks. As
// there, CFMachPortRef comes through CGRemoteOperation.h, since CGBase.h
// brings CFBase.h only.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGRemoteOperation.h>
#include <stdint.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventSource* CGEventSourceRef;
typedef struct __CGEventTapProxy* CGEventTapProxy;

typedef uint16_t CGKeyCode;
typedef uint64_t CGEventMask;
typedef uint64_t CGEventTimestamp;

typedef enum : uint32_t {
  kCGEventNull = 0,
  kCGEventLeftMouseDown = 1,
  kCGEventLeftMouseUp = 2,
  kCGEventRightMouseDown = 3,
  kCGEventRightMouseUp = 4,
  kCGEventMouseMoved = 5,
  kCGEventLeftMouseDragged = 6,
  kCGEventRightMouseDragged = 7,
  kCGEventKeyDown = 10,
  kCGEventKeyUp = 11,
  kCGEventFlagsChanged = 12,
  kCGEventScrollWheel = 22,
  kCGEventTabletPointer = 23,
  kCGEventTabletProximity = 24,
  kCGEventOtherMouseDown = 25,
  kCGEventOtherMouseUp = 26,
  kCGEventOtherMouseDragged = 27,
  kCGEventTapDisabledByTimeout = 0xFFFFFFFE,
  kCGEventTapDisabledByUserInput = 0xFFFFFFFF,
} CGEventType;

typedef enum : uint32_t {
  kCGMouseEventButtonNumber = 3,
  kCGMouseEventDeltaX = 4,
  kCGMouseEventDeltaY = 5,
  kCGKeyboardEventAutorepeat = 8,
  kCGEventSourceUserData = 42,
  kCGKeyboardEventKeycode = 9,
  kCGScrollWheelEventDeltaAxis1 = 11,
  kCGScrollWheelEventDeltaAxis2 = 12,
  kCGScrollWheelEventIsContinuous = 88,
  kCGScrollWheelEventFixedPtDeltaAxis1 = 93,
  kCGScrollWheelEventFixedPtDeltaAxis2 = 94,
  kCGScrollWheelEventPointDeltaAxis1 = 96,
  kCGScrollWheelEventPointDeltaAxis2 = 97,
  kCGScrollWheelEventScrollPhase = 99,
  kCGScrollWheelEventMomentumPhase = 123,
} CGEventField;

typedef CF_OPTIONS(uint64_t, CGEventFlags) {
  kCGEventFlagMaskAlphaShift = 0x00010000,
  kCGEventFlagMaskShift = 0x00020000,
  kCGEventFlagMaskControl = 0x00040000,
  kCGEventFlagMaskAlternate = 0x00080000,
  kCGEventFlagMaskCommand = 0x00100000,
  kCGEventFlagMaskHelp = 0x00400000,
  kCGEventFlagMaskSecondaryFn = 0x00800000,
  kCGEventFlagMaskNumericPad = 0x00200000,
  kCGEventFlagMaskNonCoalesced = 0x00000100,
};

typedef enum : uint32_t {
  kCGMouseButtonLeft = 0,
  kCGMouseButtonRight = 1,
  kCGMouseButtonCenter = 2,
} CGMouseButton;

typedef enum : uint32_t {
  kCGScrollEventUnitPixel = 0,
  kCGScrollEventUnitLine = 1,
} CGScrollEventUnit;

typedef enum : uint32_t {
  kCGHIDEventTap = 0,
  kCGSessionEventTap = 1,
  kCGAnnotatedSessionEventTap = 2,
} CGEventTapLocation;

typedef enum : uint32_t {
  kCGHeadInsertEventTap = 0,
  kCGTailAppendEventTap = 1,
} CGEventTapPlacement;

typedef enum : uint32_t {
  kCGEventTapOptionDefault = 0x00000000,
  kCGEventTapOptionListenOnly = 0x00000001,
} CGEventTapOptions;

typedef enum : int32_t {
  kCGEventSourceStatePrivate = -1,
  kCGEventSourceStateCombinedSessionState = 0,
  kCGEventSourceStateHIDSystemState = 1,
} CGEventSourceStateID;

typedef CGEventRef _Nullable (*CGEventTapCallBack)(CGEventTapProxy proxy, CGEventType type,
                                                   CGEventRef event, void* _Nullable userInfo);

CF_ASSUME_NONNULL_END
}  // extern "C"
