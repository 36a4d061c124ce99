// A selector with a typo: no method answers it, found only at run time.
#include <AppKit/AppKit.h>

@interface Target : NSObject
- (void)toggle:(id)sender;
@end

SEL toggleAction() {
#ifdef TOLLWICK_PLANTED
  return @selector(toggel:);
#else
  return @selector(toggle:);
#endif
}
