// A private function declared by hand, misspelt, and called by name: it
// compiles, and fails only when a Mac loads it.
#include "platform/macos/private_hid_event_system.h"

using tollwick::platform::macos::private_hid::ClientType;
using tollwick::platform::macos::private_hid::kClientTypeMonitor;

#ifdef TOLLWICK_PLANTED
extern "C" IOHIDEventSystemClientRef IOHIDEventSystemClientCreateWithTyp(
    CFAllocatorRef allocator, ClientType type, CFDictionaryRef attributes) CF_RETURNS_RETAINED;
#endif

IOHIDEventSystemClientRef makeMonitor() {
#ifdef TOLLWICK_PLANTED
  return IOHIDEventSystemClientCreateWithTyp(kCFAllocatorDefault, kClientTypeMonitor, nullptr);
#else
  static const auto create = TOLLWICK_PRIVATE_LOOKUP(IOHIDEventSystemClientCreateWithType);
  return create ? create(kCFAllocatorDefault, kClientTypeMonitor, nullptr) : nullptr;
#endif
}
