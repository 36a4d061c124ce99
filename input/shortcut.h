// What a side button sends in each application: the constant tables, built
// once on first use (thread-safe), read by the tap thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/events.h"

namespace tollwick {

// The back and forward keys of one application, with the shortcut's flags;
// typesBrackets takes the keys from the layout's bracket keys instead.
struct Shortcut {
  std::uint16_t back = 0;
  std::uint16_t forward = 0;
  platform::EventFlags flags = 0;
  bool typesBrackets = false;
};

// Exact, case-sensitive bundle identifier; null outside the table.
const Shortcut* shortcutFor(std::string_view bundleId);
// Browsers and editors that handle the raw buttons themselves, including
// every "com.jetbrains." identifier.
bool handlesOwnButtons(std::string_view bundleId);

}  // namespace tollwick
