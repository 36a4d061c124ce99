// A global preference read with a null application instead of the any-application constant.
#include <CoreFoundation/CoreFoundation.h>

CFPropertyListRef copyGlobal(CFStringRef key) {
#ifdef TOLLWICK_PLANTED
  return CFPreferencesCopyAppValue(key, nullptr);
#else
  return CFPreferencesCopyAppValue(key, kCFPreferencesAnyApplication);
#endif
}
