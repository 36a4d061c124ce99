// The native preferences services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/defaults.h"

namespace tollwick::platform::macos {

std::unique_ptr<Preferences> makePreferences();

}  // namespace tollwick::platform::macos
