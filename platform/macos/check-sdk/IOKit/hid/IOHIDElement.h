// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// IOKitUser hid.subproj/IOHIDElement.h: usage page and usage are uint32_t,
// the element non-null, all 10.5.
#pragma once

#include <IOKit/hid/IOHIDBase.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

uint32_t IOHIDElementGetUsagePage(IOHIDElementRef element);
uint32_t IOHIDElementGetUsage(IOHIDElementRef element);

CF_ASSUME_NONNULL_END
}  // extern "C"
