// The native time, queue, thread and signal services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace tollwick::platform::macos {

std::unique_ptr<Clock> makeClock();
std::unique_ptr<MainQueue> makeMainQueue();
std::unique_ptr<Threads> makeThreads();
std::unique_ptr<Signals> makeSignals();

}  // namespace tollwick::platform::macos
