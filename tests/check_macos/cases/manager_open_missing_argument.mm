// Opening the HID manager without its options.
#include <IOKit/hid/IOHIDManager.h>

bool open(IOHIDManagerRef manager) {
#ifdef TOLLWICK_PLANTED
  return IOHIDManagerOpen(manager) == kIOReturnSuccess;
#else
  return IOHIDManagerOpen(manager, kIOHIDOptionsTypeNone) == kIOReturnSuccess;
#endif
}
