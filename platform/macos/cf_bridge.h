// Ownership crossing between CoreFoundation and ARC, in the only two places
// it is written. Each carries the annotation the clang static analyzer
// (scripts/check-macos) follows, so a +1 handed over twice (say, what a
// CfHandle still holds, lent by get()) is reported; a bare __bridge_transfer
// is not (the analyzer drops what it finds at a bridged cast), so
// scripts/check-macos refuses one anywhere else. Any thread.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

namespace tollwick::platform::macos {

// Hands a +1 reference to ARC, which releases it: transferToObjC(handle.release()).
inline id transferToObjC(CFTypeRef CF_CONSUMED ref) {
  return (__bridge_transfer id)ref;
}

// A +1 reference to an object ARC holds, for a CfHandle to adopt.
inline CFTypeRef retainFromObjC(id object) CF_RETURNS_RETAINED {
  return (__bridge_retained CFTypeRef)object;
}

}  // namespace tollwick::platform::macos
