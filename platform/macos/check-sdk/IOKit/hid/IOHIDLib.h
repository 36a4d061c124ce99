// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
#pragma once

#include <IOKit/hid/IOHIDBase.h>

extern "C" {

typedef enum : uint32_t {
  kIOHIDRequestTypePostEvent = 0,
  kIOHIDRequestTypeListenEvent = 1,
} IOHIDRequestType;

typedef enum : uint32_t {
  kIOHIDAccessTypeGranted = 0,
  kIOHIDAccessTypeDenied = 1,
  kIOHIDAccessTypeUnknown = 2,
} IOHIDAccessType;

// macOS 10.15 and later.
IOHIDAccessType IOHIDCheckAccess(IOHIDRequestType requestType);
bool IOHIDRequestAccess(IOHIDRequestType requestType);

}  // extern "C"
