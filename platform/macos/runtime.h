// The native time, queue, thread and signal services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace tollwick::platform::macos {

std::unique_ptr<Clock> makeClock();
std::unique_ptr<MainQueue> makeMainQueue();
std::unique_ptr<Threads> makeThreads();
std::unique_ptr<Signals> makeSignals();

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and the threads it
// starts later. Call first
// in main: a dispatch signal source only watches, so until the agent has its
// sources the default action would end the process without
// applicationWillTerminate; blocked, a signal waits. Signals::ignore on a
// blocked signal then leaves it blocked, and its source, once registered,
// runs its handler for a signal that waited, ignores the signal and unblocks
// it. Main thread.
void blockTerminationSignals();

}  // namespace tollwick::platform::macos
