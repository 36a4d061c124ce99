/*
 * Draws the autoscroll origin mark that every backend shares: a nearly opaque disc in the window
 * background colour, a faint outline, a centre dot and four triangular arrows, all in the label
 * colour so that it follows the light or dark appearance.
 */
#include "platform/origin_mark.h"

namespace tollwick::platform {

void OriginMark::draw(GraphicsContext& context) {
  // With kSize 28 the centre is at 14, 14.
  constexpr double c = kSize / 2;
  const Color ink = Color::byRole(ColorRole::label);
  context.fill(Path::oval({1, 1, kSize - 2, kSize - 2}),
               Color::byRole(ColorRole::windowBackground).withAlpha(0.92));
  context.setLineWidth(1);
  // Inset half a point further than the disc, so the 1-point line covers 1 to 2 points in and
  // stays inside the disc's edge.
  context.stroke(Path::oval({1.5, 1.5, kSize - 3, kSize - 3}), ink.withAlpha(0.5));
  context.fill(Path::oval({c - 2, c - 2, 4, 4}), ink);
  // Four arrows, tip outward: up, down, left, right.
  constexpr double tip = 9, base = 4.5, half = 4;
  // All four triangles go into one path, so one fill draws them: each tip is 9 points from the
  // centre and each base is 4.5 points out and 8 points wide.
  Path arrows;
  arrows.moveTo({c, c + tip}).lineTo({c - half, c + base}).lineTo({c + half, c + base}).close();
  arrows.moveTo({c, c - tip}).lineTo({c - half, c - base}).lineTo({c + half, c - base}).close();
  arrows.moveTo({c - tip, c}).lineTo({c - base, c - half}).lineTo({c - base, c + half}).close();
  arrows.moveTo({c + tip, c}).lineTo({c + base, c - half}).lineTo({c + base, c + half}).close();
  context.fill(arrows, ink);
}

}  // namespace tollwick::platform
