// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with a public copy of IOKitUser's
// hid.subproj/IOHIDValue.h text: signatures and widths (CFIndex, uint64_t),
// all arguments non-null, all 10.5.
#pragma once

#include <IOKit/hid/IOHIDBase.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

IOHIDElementRef IOHIDValueGetElement(IOHIDValueRef value);
CFIndex IOHIDValueGetIntegerValue(IOHIDValueRef value);
uint64_t IOHIDValueGetTimeStamp(IOHIDValueRef value);

CF_ASSUME_NONNULL_END
}  // extern "C"
