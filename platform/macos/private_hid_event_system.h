// PRIVATE INTERFACE: not in Apple's public SDK, and may change or vanish with
// any macOS release.
//
// IOHIDEventSystemClientCreateWithType makes an event-system client of a
// chosen type; the agent asks for a monitor client, whose writes to a
// service's pointer properties the HID system honours. It is looked up at run
// time (dlsym), never linked: when it is missing, HidServices::createClient
// returns none, the agent logs "monitor HID client refused, using a simple
// one" and carries on with IOHIDEventSystemClientCreateSimpleClient (public,
// macOS 10.15 and later). Every other event-system and service-client call the
// backend makes is public (IOKit/hidsystem/).
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/hidsystem/IOHIDEventSystemClient.h>
#include <dlfcn.h>

#include <cstdint>

namespace tollwick::platform::macos::private_hid {

// IOHIDEventSystemClientType.
enum ClientType : std::int32_t {
  kClientTypeAdmin = 0,
  kClientTypeMonitor = 1,
  kClientTypePassive = 2,
  kClientTypeRateControlled = 3,
  kClientTypeSimple = 4,
};

}  // namespace tollwick::platform::macos::private_hid

// Looked up, never called by name: declared so that its type and its name
// come from one spelling, and a misspelt lookup does not compile. A call by
// name is a deprecation warning (an error under -Werror, as in
// scripts/check-macos): linked by name, a release without it would not start.
// +1, or NULL when the system refuses.
extern "C" IOHIDEventSystemClientRef IOHIDEventSystemClientCreateWithType(
    CFAllocatorRef allocator, tollwick::platform::macos::private_hid::ClientType type,
    CFDictionaryRef attributes) CF_RETURNS_RETAINED
    __attribute__((deprecated("private: look it up with TOLLWICK_PRIVATE_LOOKUP")));

// The address of a private function, or null when this macOS lacks it: the
// name looked up is the declared identifier's own.
#define TOLLWICK_PRIVATE_LOOKUP(function)                                                 \
  _Pragma("clang diagnostic push")                                                        \
      _Pragma("clang diagnostic ignored \"-Wdeprecated-declarations\"") reinterpret_cast< \
          decltype(&function)>(dlsym(RTLD_DEFAULT, #function)) _Pragma("clang diagnostic pop")
