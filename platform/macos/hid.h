// The native IOKit HID services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/hid.h"

namespace tollwick::platform::macos {

std::unique_ptr<HidServices> makeHidServices();

}  // namespace tollwick::platform::macos
