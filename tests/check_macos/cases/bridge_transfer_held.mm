// A +1 a handle still holds, handed to ARC with a bare __bridge_transfer: ARC
// releases it, and the handle releases it again.
#include <Foundation/Foundation.h>

#include "platform/macos/cf_bridge.h"
#include "platform/macos/cf_value.h"

using tollwick::platform::macos::CfString;

NSString* copyName(const UInt8* bytes, CFIndex size) {
  auto name = CfString::adopt(
      CFStringCreateWithBytes(kCFAllocatorDefault, bytes, size, kCFStringEncodingUTF8, false));
#ifdef TOLLWICK_PLANTED
  return (__bridge_transfer NSString*)name.get();
#else
  return tollwick::platform::macos::transferToObjC(name.release());
#endif
}
