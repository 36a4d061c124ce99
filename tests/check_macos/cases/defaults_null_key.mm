// A user-defaults read with no key: Foundation's header says the key is non-null.
#include <Foundation/Foundation.h>

BOOL switchOn(NSString* key) {
#ifdef TOLLWICK_PLANTED
  return [NSUserDefaults.standardUserDefaults boolForKey:nil];
#else
  return [NSUserDefaults.standardUserDefaults boolForKey:key];
#endif
}
