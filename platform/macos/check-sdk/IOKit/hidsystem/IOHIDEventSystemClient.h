// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with IOKitUser's
// hidsystem/IOHIDEventSystemClient.h: all pointers non-null unless marked.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

extern "C" {
CF_ASSUME_NONNULL_BEGIN

typedef struct __IOHIDEventSystemClient* IOHIDEventSystemClientRef;

IOHIDEventSystemClientRef IOHIDEventSystemClientCreateSimpleClient(
    CFAllocatorRef _Nullable allocator);
CFArrayRef _Nullable IOHIDEventSystemClientCopyServices(IOHIDEventSystemClientRef client);
CFTypeRef _Nullable IOHIDEventSystemClientCopyProperty(IOHIDEventSystemClientRef client,
                                                       CFStringRef key);
Boolean IOHIDEventSystemClientSetProperty(IOHIDEventSystemClientRef client, CFStringRef key,
                                          CFTypeRef property);

CF_ASSUME_NONNULL_END
}  // extern "C"
