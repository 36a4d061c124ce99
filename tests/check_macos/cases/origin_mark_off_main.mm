// The origin mark's panel shown from the tap's thread instead of through the
// main queue: AppKit off the main thread. Only running it shows this (the
// main-thread check's fault, or a debug build's stop).
#include <AppKit/AppKit.h>

#include <dispatch/dispatch.h>

#include "platform/macos/main_thread.h"

void placeMark(NSPanel* panel, NSPoint at, bool onTapThread) {
#ifdef TOLLWICK_PLANTED
  (void)onTapThread;
  [panel setFrameOrigin:at];
  [panel orderFrontRegardless];
#else
  if (onTapThread) {
    dispatch_async(dispatch_get_main_queue(), ^{
      TOLLWICK_MAIN_THREAD_ONLY();
      [panel setFrameOrigin:at];
      [panel orderFrontRegardless];
    });
    return;
  }
  TOLLWICK_MAIN_THREAD_ONLY();
  [panel setFrameOrigin:at];
  [panel orderFrontRegardless];
#endif
}
