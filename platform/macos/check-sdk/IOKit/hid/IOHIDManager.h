// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// IOKitUser hid.subproj/IOHIDManager.h, then with the macOS 14 SDK's:
// signatures, nullability (allocator, matching, the input value callback and
// its context nullable), all 10.5. Create is +1 by the Create rule
// (no explicit annotation there either).
#pragma once

#include <IOKit/hid/IOHIDBase.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

typedef struct __IOHIDManager* IOHIDManagerRef;

IOHIDManagerRef IOHIDManagerCreate(CFAllocatorRef _Nullable allocator, IOOptionBits options);
IOReturn IOHIDManagerOpen(IOHIDManagerRef manager, IOOptionBits options);
IOReturn IOHIDManagerClose(IOHIDManagerRef manager, IOOptionBits options);
void IOHIDManagerScheduleWithRunLoop(IOHIDManagerRef manager, CFRunLoopRef runLoop,
                                     CFStringRef runLoopMode);
void IOHIDManagerUnscheduleFromRunLoop(IOHIDManagerRef manager, CFRunLoopRef runLoop,
                                       CFStringRef runLoopMode);
void IOHIDManagerSetDeviceMatching(IOHIDManagerRef manager, CFDictionaryRef _Nullable matching);
void IOHIDManagerRegisterInputValueCallback(IOHIDManagerRef manager,
                                            IOHIDValueCallback _Nullable callback,
                                            void* _Nullable context);

CF_ASSUME_NONNULL_END
}  // extern "C"
