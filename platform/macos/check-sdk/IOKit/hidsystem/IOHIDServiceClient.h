// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the macOS 12.0 SDK's header text and
// IOKitUser's hidsystem/IOHIDServiceClient.h: SetProperty returns Boolean,
// ConformsTo boolean_t (4 bytes); all pointers non-null unless marked.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

typedef struct __IOHIDServiceClient* IOHIDServiceClientRef;

CFTypeRef _Nullable IOHIDServiceClientCopyProperty(IOHIDServiceClientRef service, CFStringRef key);
Boolean IOHIDServiceClientSetProperty(IOHIDServiceClientRef service, CFStringRef key,
                                      CFTypeRef property);
boolean_t IOHIDServiceClientConformsTo(IOHIDServiceClientRef service, uint32_t usagePage,
                                       uint32_t usage);

CF_ASSUME_NONNULL_END
}  // extern "C"
