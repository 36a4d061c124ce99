// A private function looked up under a misspelt name: dlsym finds nothing
// and the agent falls back without a word.
#include "platform/macos/private_hid_event_system.h"

bool typedClientsExist() {
#ifdef TOLLWICK_PLANTED
  return TOLLWICK_PRIVATE_LOOKUP(IOHIDEventSystemClientCreateWithTyp) != nullptr;
#else
  return TOLLWICK_PRIVATE_LOOKUP(IOHIDEventSystemClientCreateWithType) != nullptr;
#endif
}
