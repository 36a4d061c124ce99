// A CFNumber made with a bare type number instead of CoreFoundation's named type.
#include <CoreFoundation/CoreFoundation.h>

CFNumberRef createInteger(const long long* value) {
#ifdef TOLLWICK_PLANTED
  return CFNumberCreate(kCFAllocatorDefault, 4, value);
#else
  return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, value);
#endif
}
