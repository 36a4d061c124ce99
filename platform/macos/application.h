// The application object on AppKit. Main thread only.
#pragma once

#include <memory>

#include "platform/application.h"

namespace tollwick::platform::macos {

// NSApplication.sharedApplication with an adapter as its delegate.
std::unique_ptr<Application> makeApplication();

}  // namespace tollwick::platform::macos
