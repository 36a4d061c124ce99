// An Objective-C object handed to CoreFoundation without saying who owns it.
#include <Foundation/Foundation.h>

CFIndex length(NSString* text) {
#ifdef TOLLWICK_PLANTED
  return CFStringGetLength((CFStringRef)text);
#else
  return CFStringGetLength((__bridge CFStringRef)text);
#endif
}
