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

// IOHIDEventSystemClientRef IOHIDEventSystemClientCreateWithType(
//     CFAllocatorRef allocator, IOHIDEventSystemClientType type,
//     CFDictionaryRef attributes): +1, or NULL when the system refuses.
using CreateWithType = IOHIDEventSystemClientRef (*)(CFAllocatorRef allocator, ClientType type,
                                                     CFDictionaryRef attributes);

inline constexpr const char kCreateWithTypeSymbol[] = "IOHIDEventSystemClientCreateWithType";

}  // namespace tollwick::platform::macos::private_hid
