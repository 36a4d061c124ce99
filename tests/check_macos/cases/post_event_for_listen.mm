// Input Monitoring is the listen-event access; post-event is another one.
#include <IOKit/hidsystem/IOHIDLib.h>

bool inputMonitoringGranted() {
#ifdef TOLLWICK_PLANTED
  return IOHIDCheckAccess(kIOHIDRequestTypePostEvent) == kIOHIDAccessTypeGranted;
#else
  return IOHIDCheckAccess(kIOHIDRequestTypeListenEvent) == kIOHIDAccessTypeGranted;
#endif
}
