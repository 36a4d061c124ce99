// A Create result released by hand after a handle adopted it: the handle
// releases it again when it goes, a double release.
#include "platform/macos/cf_value.h"

using tollwick::platform::macos::CfString;

CFIndex length(const UInt8* bytes, CFIndex size) {
  auto name = CfString::adopt(
      CFStringCreateWithBytes(kCFAllocatorDefault, bytes, size, kCFStringEncodingUTF8, false));
  const CFIndex count = name ? CFStringGetLength(name.get()) : 0;
#ifdef TOLLWICK_PLANTED
  if (name) CFRelease(name.get());
#endif
  return count;
}
