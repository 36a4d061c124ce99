// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 12.0 SDK's header text:
// IOHIDServiceClientSetProperty returns Boolean there, as here.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

extern "C" {

typedef struct __IOHIDServiceClient* IOHIDServiceClientRef;

CFTypeRef IOHIDServiceClientCopyProperty(IOHIDServiceClientRef service, CFStringRef key);
Boolean IOHIDServiceClientSetProperty(IOHIDServiceClientRef service, CFStringRef key,
                                      CFTypeRef property);
Boolean IOHIDServiceClientConformsTo(IOHIDServiceClientRef service, uint32_t usagePage,
                                     uint32_t usage);

}  // extern "C"
