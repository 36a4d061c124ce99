/*
 * Turns the stored double-click threshold into the click time to install. The threshold is read
 * and clamped, mapped through the three-point table while a curve mode is active, and converted to
 * nanoseconds.
 */
#include "pointer/click_time.h"

#include <algorithm>
#include <cmath>

namespace tollwick {

const std::array<CurvePoint, 3>& clickTimeMap() {
  static const std::array<CurvePoint, 3> map{{{0.15, 0.2}, {0.5, 0.5}, {5.0, 0.9}}};
  return map;
}

double doubleClickThreshold(const std::optional<platform::Value>& stored) {
  const std::optional<double> value = stored ? stored->number() : std::nullopt;
  if (!value || !std::isfinite(*value)) return 0.5;
  return std::min(std::max(*value, 0.05), 10.0);
}

double readDoubleClickThreshold(platform::Preferences& preferences) {
  return doubleClickThreshold(preferences.copyAppValue("com.apple.mouse.doubleClickThreshold"));
}

std::int64_t toNanos(double seconds) {
  // Adding the largest double below one half before truncating rounds halves away from zero, and a
  // value just under a half is not pushed up by the sum's own rounding.
  const double product = seconds * 1e9;
  return static_cast<std::int64_t>(
      std::trunc(product + std::copysign(0.49999999999999994, product)));
}

std::int64_t clickTimeTarget(double threshold, bool active) {
  // Example: a 2.75 s threshold lies halfway between 0.5 and 5.0, so it maps to 0.7 s and installs
  // 700000000.
  return toNanos(active ? interpolate(clickTimeMap(), threshold) : threshold);
}

}  // namespace tollwick
