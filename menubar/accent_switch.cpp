/*
 * Draws a rounded track, accent-coloured when on and grey when off, with a white knob 2 points in
 * from its right end when on or left end when off, both dimmed when disabled.
 */
#include "menubar/accent_switch.h"

namespace tollwick {

using platform::Color;
using platform::ColorRole;
using platform::Path;

void AccentSwitch::drawRect(platform::GraphicsContext& g, const platform::Rect&) {
  const platform::Rect track = bounds().insetBy(0.5, 0.5);
  const double radius = track.height / 2;
  Color trackColor = Color::byRole(isOn ? ColorRole::controlAccent : ColorRole::quaternaryLabel);
  if (!isEnabled) trackColor = trackColor.withAlpha(0.35);
  g.fill(Path::roundedRect(track, radius, radius), trackColor);

  // For bounds 21 points high, the track is 20 and the knob is 16.
  const double diameter = track.height - 4;
  const double x = isOn ? track.maxX() - diameter - 2 : track.minX() + 2;
  const double y = track.minY() + 2;
  g.saveGState();
  g.setShadow(platform::Shadow{Color::black(0.25), {0, -0.5}, 1});
  g.fill(Path::oval({x, y, diameter, diameter}), Color::white(isEnabled ? 1.0 : 0.7));
  g.restoreGState();
  needsDisplay_ = false;
}

}  // namespace tollwick
