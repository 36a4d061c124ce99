// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source IOKitUser
// hidsystem/IOHIDLib.h, the public header's source: the access
// calls live here only, not in IOKit/hid/IOHIDLib.h, and their two types are
// plain enums (int-sized, no fixed underlying type).
#pragma once

#include <IOKit/hid/IOHIDBase.h>
#include <os/availability.h>

extern "C" {

typedef enum {
  kIOHIDRequestTypePostEvent,
  kIOHIDRequestTypeListenEvent,
} IOHIDRequestType;

typedef enum {
  kIOHIDAccessTypeGranted,
  kIOHIDAccessTypeDenied,
  kIOHIDAccessTypeUnknown,
} IOHIDAccessType;

IOHIDAccessType IOHIDCheckAccess(IOHIDRequestType requestType) API_AVAILABLE(macos(10.15));
bool IOHIDRequestAccess(IOHIDRequestType requestType) API_AVAILABLE(macos(10.15));

}  // extern "C"
