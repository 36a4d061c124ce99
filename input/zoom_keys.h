// Which keys zoom in and out with Command held in a keyboard layout, read
// through the layout's own key translation as the bracket keys are. Main thread.
#pragma once

#include <optional>

#include "input/switches.h"
#include "platform/text_input.h"

namespace tollwick {

// Zoom in is the key that types "=", else the one that types "+"; zoom out
// the one that types "-". None when the source has no layout data or no
// key for either.
std::optional<ZoomKeys> zoomKeys(platform::TextInput& text, platform::InputSource& source);

}  // namespace tollwick
