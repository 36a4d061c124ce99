#include "platform/warning_mark.h"

namespace tollwick::platform {

void WarningMark::draw(GraphicsContext& context) {
  constexpr double s = kSize;
  Path triangle;
  triangle.moveTo({s / 2, s - 0.5}).lineTo({0.5, 0.5}).lineTo({s - 0.5, 0.5}).close();
  // A yellow warning triangle reads on light and dark menu bars alike.
  context.fill(triangle, Color::rgb(1.0, 0.78, 0.0));
  const Color ink = Color::rgb(0, 0, 0, 0.85);
  context.fill(Path::rect({s / 2 - 0.6, s * 0.38, 1.2, s * 0.34}), ink);
  context.fill(Path::rect({s / 2 - 0.6, s * 0.14, 1.2, 1.2}), ink);
}

}  // namespace tollwick::platform
