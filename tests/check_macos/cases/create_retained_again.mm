// A Create result retained once more before the handle adopts it: a leak.
#include "platform/macos/cf_value.h"

using tollwick::platform::macos::CfString;

bool named(const UInt8* bytes, CFIndex size) {
  CFStringRef made =
      CFStringCreateWithBytes(kCFAllocatorDefault, bytes, size, kCFStringEncodingUTF8, false);
#ifdef TOLLWICK_PLANTED
  auto name = CfString::adopt(static_cast<CFStringRef>(CFRetain(made)));
#else
  auto name = CfString::adopt(made);
#endif
  return static_cast<bool>(name);
}
