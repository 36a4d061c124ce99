// A private function called by name: linked against a symbol a macOS release
// may not have, so that release would not start Tollwick at all.
#include "platform/macos/private_hid_event_system.h"

using tollwick::platform::macos::private_hid::kClientTypeMonitor;

IOHIDEventSystemClientRef makeMonitor() {
#ifdef TOLLWICK_PLANTED
  return IOHIDEventSystemClientCreateWithType(kCFAllocatorDefault, kClientTypeMonitor, nullptr);
#else
  static const auto create = TOLLWICK_PRIVATE_LOOKUP(IOHIDEventSystemClientCreateWithType);
  return create ? create(kCFAllocatorDefault, kClientTypeMonitor, nullptr) : nullptr;
#endif
}
