// What the constant tables say about the frontmost application, looked up
// once on the main thread when the switches are replaced, so that the tap
// thread reads it with the switches and looks nothing up per event.
#pragma once

#include <string_view>

#include "input/shortcut.h"

namespace tollwick {

struct FrontmostEntry {
  // The application handles buttons 3 and 4 itself.
  bool ownButtons = false;
  // Its back and forward shortcut; null outside the table or for ownButtons.
  const Shortcut* shortcut = nullptr;
  // It zooms with Command and "=" or "-".
  bool zooms = false;
  // Holding the middle button and moving scrolls in it.
  bool autoscrolls = false;

  static FrontmostEntry of(std::string_view bundleId);
};

}  // namespace tollwick
