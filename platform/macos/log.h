// The native unified-logging service, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/log.h"

namespace tollwick::platform::macos {

std::unique_ptr<LogService> makeLogService();

}  // namespace tollwick::platform::macos
