// The small mark the status item's button carries while a permission that a
// switch needs is missing: a filled triangle with an exclamation mark.
// Main thread only.
#pragma once

#include "platform/ui.h"

namespace tollwick::platform {

class WarningMark {
 public:
  // The mark's side, in points.
  static constexpr double kSize = 10;

  // The picture, in a square of kSize points at the context's origin (y up):
  // every backend draws this one.
  static void draw(GraphicsContext& context);
};

}  // namespace tollwick::platform
