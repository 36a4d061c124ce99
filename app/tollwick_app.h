// The entry point: makes the application delegate, sets the accessory
// activation policy and runs the application. Main thread.
#pragma once

#include <memory>

#include "app/app_delegate.h"
#include "platform/platform.h"

namespace tollwick {

// The application does not own its delegate: the caller keeps the returned one
// for the life of the process. With a blocking application run() only returns
// once the application has ended.
std::unique_ptr<AppDelegate> runTollwick(platform::Platform& os);

}  // namespace tollwick
