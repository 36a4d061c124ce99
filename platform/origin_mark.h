// The mark left where autoscroll began: a small round mark with four arrows,
// in a window that never takes focus or clicks, drawn for the current light
// or dark appearance. Main thread only.
#pragma once

#include "platform/geometry.h"
#include "platform/ui.h"

namespace tollwick::platform {

class OriginMark {
 public:
  // The mark's side, in points.
  static constexpr double kSize = 28;

  virtual ~OriginMark() = default;
  // Shows the mark centred on `at`, or moves it there. `at` is in global
  // display points as events carry them: origin at the top left of the main
  // display, y down.
  virtual void show(Point at) = 0;
  virtual void hide() = 0;

  // The picture, in a square of kSize points at the context's origin: every
  // backend draws this one.
  static void draw(GraphicsContext& context);
};

}  // namespace tollwick::platform
