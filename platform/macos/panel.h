// The measurement panel: an NSPanel with label text fields. Main thread only.
#pragma once

#include <memory>

#include "platform/panel.h"

namespace tollwick::platform::macos {

std::unique_ptr<Panels> makePanels();

}  // namespace tollwick::platform::macos
