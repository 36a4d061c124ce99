// Tollwick.app: the agent on a Mac, on the native backend. An accessory
// application: LSUIElement keeps it out of the Dock from the first instant,
// and runTollwick sets the accessory activation policy as the session's
// agent does. Main thread.
#include <Foundation/Foundation.h>

#include "app/tollwick_app.h"
#include "platform/macos/platform.h"

int main() {
  @autoreleasepool {
    tollwick::platform::macos::NativePlatform native;
    // The application never returns from run: terminate ends the process
    // after applicationWillTerminate.
    auto delegate = tollwick::runTollwick(native.platform());
  }
  return 0;
}
