/*
 * Turns the autoscroll feel table into two values: a scroll velocity from the pointer's offset to
 * the origin, and the interval between scroll events for a display's frame rate.
 */
#include "input/autoscroll_feel.h"

#include <algorithm>
#include <cmath>

namespace tollwick {

platform::Point autoscrollVelocity(platform::Point origin, platform::Point pointer) {
  const double dx = pointer.x - origin.x;
  const double dy = pointer.y - origin.y;
  const double distance = std::hypot(dx, dy);
  const auto& feel = kAutoscrollFeel;
  // A NaN distance fails this test too.
  if (!(distance > feel.deadZone)) return {};
  const double beyond = distance - feel.deadZone;
  // Example: at 60 points out, 50 lie beyond the dead zone, so the speed is 10 × 50 × (1 + 0.5) =
  // 750 points a second.
  const double speed = std::min(feel.pointsPerSecondPerPoint * beyond * (1 + beyond / feel.farOut),
                                feel.maxPointsPerSecond);
  // The speed is split along the unit vector from the origin to the pointer.
  return {speed * dx / distance, speed * dy / distance};
}

std::uint64_t autoscrollFrameNanos(double displayFramesPerSecond) {
  const auto& feel = kAutoscrollFeel;
  // Zero, negative and NaN rates all fail this test and fall back to 60.
  const double rate = displayFramesPerSecond > 0 ? displayFramesPerSecond : feel.framesPerSecond;
  const double bounded = std::clamp(rate, feel.minFramesPerSecond, feel.maxFramesPerSecond);
  // At 60 frames a second this is 16666667 ns.
  return std::uint64_t(std::llround(1e9 / bounded));
}

}  // namespace tollwick
