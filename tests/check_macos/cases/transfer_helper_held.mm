// The same double release through the bridging helper: the +1 goes to ARC
// while the handle still holds it.
#include <Foundation/Foundation.h>

#include "platform/macos/cf_bridge.h"
#include "platform/macos/cf_value.h"

using tollwick::platform::macos::CfString;
using tollwick::platform::macos::transferToObjC;

NSString* copyName(const UInt8* bytes, CFIndex size) {
  auto name = CfString::adopt(
      CFStringCreateWithBytes(kCFAllocatorDefault, bytes, size, kCFStringEncodingUTF8, false));
#ifdef TOLLWICK_PLANTED
  return transferToObjC(name.get());
#else
  return transferToObjC(name.release());
#endif
}
