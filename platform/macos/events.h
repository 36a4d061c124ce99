// The native window-server event services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/events.h"

namespace tollwick::platform::macos {

std::unique_ptr<EventServices> makeEventServices();

}  // namespace tollwick::platform::macos
