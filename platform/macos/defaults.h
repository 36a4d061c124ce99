// The native user defaults and preferences services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/defaults.h"

namespace tollwick::platform::macos {

// NSUserDefaults.standardUserDefaults (the bundle identifier's domain).
std::unique_ptr<UserDefaults> makeUserDefaults();
std::unique_ptr<Preferences> makePreferences();

}  // namespace tollwick::platform::macos
