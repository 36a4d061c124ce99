// A method name with a typo.
#include <AppKit/AppKit.h>

void becomeAccessory(NSApplication* app) {
#ifdef TOLLWICK_PLANTED
  [app setActivationPolcy:NSApplicationActivationPolicyAccessory];
#else
  [app setActivationPolicy:NSApplicationActivationPolicyAccessory];
#endif
}
