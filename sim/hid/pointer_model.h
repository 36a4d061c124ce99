// How the system turns one mouse report into pointer motion: the acceleration
// a device's service holds (installed parametric curves, linear scaling, or
// the system's own curves), chosen by the tracking-speed slider. This is the
// system's behaviour, written apart from the agent's curve code.
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/value.h"

namespace tollwick::sim {

// One parametric curve, in real numbers: P(u) = c1·u + (c2·u)² + (c3·u)³ +
// (c4·u)⁴ up to the tangent speed, continued along its tangent beyond.
struct ParametricCurve {
  double index = 0;  // the slider position it belongs to
  double tangent = 0;
  double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
};

// What a service's properties say about acceleration, read without touching
// the heap (at most kMaxCurves curves are used).
struct Acceleration {
  static constexpr std::size_t kMaxCurves = 32;
  enum class Kind { systemCurves, installedCurves, linear };
  Kind kind = Kind::systemCurves;
  std::array<ParametricCurve, kMaxCurves> curves{};  // sorted by index
  std::size_t count = 0;
};

struct PointerDelta {
  double dx = 0;
  double dy = 0;
};

// The tracking-speed slider when "com.apple.mouse.scaling" is not a number.
inline constexpr double kDefaultSlider = 0.6875;
// A report of c counts has input speed u = kSpeedPerCount·c and moves the
// pointer P(u)·kPointsPerOutput / kSpeedPerCount points.
inline constexpr double kSpeedPerCount = 0.1675;
inline constexpr double kPointsPerOutput = 0.24;

// Installed curves (a non-empty, well-formed "UserPointerAccelCurvesKey")
// come first, then "HIDUseLinearScalingMouseAcceleration" 1, else the
// system's own curves.
Acceleration readAcceleration(const platform::Dict& serviceProperties);

// P(u) of one curve.
double evaluateCurve(const ParametricCurve& curve, double u);
// Points per count for a report of `counts` counts (its Euclidean length).
double reportGain(const Acceleration& acceleration, double slider, double counts);
// The pointer motion of one report of (dx, dy) counts.
PointerDelta reportDelta(const Acceleration& acceleration, double slider, std::int64_t dx,
                         std::int64_t dy);

// The system's own curve set, used when no curves are installed.
const std::array<ParametricCurve, 10>& systemCurves();

}  // namespace tollwick::sim
