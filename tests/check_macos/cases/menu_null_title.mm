// A menu made with no title: Apple's NSMenu.h takes a non-null one (an empty
// string for none) and raises on nil.
#include <AppKit/AppKit.h>

NSMenu* makeStatusMenu() {
#ifdef TOLLWICK_PLANTED
  return [[NSMenu alloc] initWithTitle:nil];
#else
  return [[NSMenu alloc] initWithTitle:@""];
#endif
}
