// Tollwick.app: the agent on a Mac, on the native backend. An accessory
// application: LSUIElement keeps it out of the Dock from the first instant,
// and runTollwick sets the accessory activation policy as the session's
// agent does. Main thread.
#include <Foundation/Foundation.h>

#include "app/tollwick_app.h"
#include "platform/macos/platform.h"
#include "platform/macos/runtime.h"

int main() {
  // First, as the session's agent does: a dispatch signal source only
  // watches, so a SIGTERM before the agent's sources exist would end the
  // process without giving macOS its pointer back. Blocked, it waits; the
  // native Signals service ignores it and unblocks it once its source is
  // registered, and runs the source's handler (terminate) for one that waited.
  tollwick::platform::macos::blockTerminationSignals();
  @autoreleasepool {
    tollwick::platform::macos::NativePlatform native;
    // The application never returns from run: terminate ends the process
    // after applicationWillTerminate.
    auto delegate = tollwick::runTollwick(native.platform());
  }
  return 0;
}
