// -[NSApplication activate] is macOS 14; asking respondsToSelector: is no
// availability guard.
#include <AppKit/AppKit.h>

void bringForward(NSApplication* app) {
#ifdef TOLLWICK_PLANTED
  if ([app respondsToSelector:@selector(activate)])
#else
  if (@available(macOS 14, *))
#endif
    [app activate];
  else
    [app activateIgnoringOtherApps:YES];
}
