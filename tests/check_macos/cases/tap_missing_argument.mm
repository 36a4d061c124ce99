// An event tap whose user-info argument was dropped.
#include <CoreGraphics/CoreGraphics.h>

CFMachPortRef makeTap(CGEventTapCallBack callback, void* record) {
  const CGEventMask mask = CGEventMask{1} << kCGEventScrollWheel;
#ifdef TOLLWICK_PLANTED
  return CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault, mask,
                          callback);
#else
  return CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault, mask,
                          callback, record);
#endif
}
