// How middle-button autoscroll feels, in one table: how far a press may move
// and still be a click, the dead zone around the origin, and the speed beyond
// it. Plain constants and a pure function, any thread.
#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace tollwick {

struct AutoscrollFeel {
  // A press that comes up within this many points of where it went down is
  // an ordinary middle click.
  double clickSlop = 4.0;
  // Around the origin nothing scrolls.
  double deadZone = 10.0;
  // Points a second for each point of distance beyond the dead zone...
  double pointsPerSecondPerPoint = 10.0;
  // ...growing by that much again for every this many points farther out.
  double farOut = 100.0;
  // No faster than this, whatever the distance.
  double maxPointsPerSecond = 20000.0;
  // One scroll event a frame of the display: its rate, kept within these
  // bounds, or this one where the display does not say.
  double framesPerSecond = 60.0;
  double minFramesPerSecond = 24.0;
  double maxFramesPerSecond = 240.0;
};

inline constexpr AutoscrollFeel kAutoscrollFeel{};

// Scroll speed, in points a second, toward the pointer; x to the right, y
// down (global coordinates). Zero inside the dead zone.
platform::Point autoscrollVelocity(platform::Point origin, platform::Point pointer);

// Nanoseconds between two scroll events for a display of that many frames a
// second (none, zero or not a number: the table's own rate).
std::uint64_t autoscrollFrameNanos(double displayFramesPerSecond);

}  // namespace tollwick
