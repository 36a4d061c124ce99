// Tollwick.app: the agent on a Mac, on the native backend. An accessory
// application: LSUIElement keeps it out of the Dock from the first instant,
// and runTollwick sets the accessory activation policy as the session's
// agent does. Main thread.
#include <Foundation/Foundation.h>

#include <cstdio>
#include <cstring>

#include "app/self_check.h"
#include "app/tollwick_app.h"
#include "platform/macos/platform.h"
#include "platform/macos/runtime.h"

int main(int argc, char** argv) {
  // Tollwick --self-check: the questions the agent depends on, answered on
  // this Mac, one line each; exits 1 when something it needs fails.
  if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0) {
    @autoreleasepool {
      tollwick::platform::macos::NativePlatform native;
      const auto report = tollwick::SelfCheck(native.platform()).run();
      for (const auto& line : report.lines) std::printf("%s\n", line.c_str());
      return report.passed ? 0 : 1;
    }
  }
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
