// A CoreFoundation dictionary bridged to an Objective-C string: CFDictionaryRef
// bridges to NSDictionary only.
#include <Foundation/Foundation.h>

NSUInteger entries(CFDictionaryRef dictionary) {
#ifdef TOLLWICK_PLANTED
  NSString* wrong = (__bridge NSString*)dictionary;
  return wrong ? 1 : 0;
#else
  NSDictionary* right = (__bridge NSDictionary*)dictionary;
  return right ? 1 : 0;
#endif
}
