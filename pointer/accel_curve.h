// Tollwick's acceleration curves: the Windows-like accelerated set and the
// constant-speed set, ten curves each, one per slider stop. Pure functions;
// any thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/value.h"
#include "pointer/tuning.h"

namespace tollwick {

// HID curve key -> 16.16 fixed-point value.
using AccelCurve = std::map<std::string, std::int64_t>;

inline constexpr const char* kAccelIndex = "HIDAccelIndex";
inline constexpr const char* kTangentSpeedLinear = "HIDAccelTangentSpeedLinear";
inline constexpr const char* kTangentSpeedParabolicRoot = "HIDAccelTangentSpeedParabolicRoot";
inline constexpr const char* kGainLinear = "HIDAccelGainLinear";
inline constexpr const char* kGainParabolic = "HIDAccelGainParabolic";
inline constexpr const char* kGainCubic = "HIDAccelGainCubic";
inline constexpr const char* kGainQuartic = "HIDAccelGainQuartic";

// (x, y) points sorted by x.
using CurvePoint = std::pair<double, double>;

struct SliderStop {
  double position;  // the system's tracking-speed slider
  int notch;        // Windows pointer-speed notch, 1 ... 20
};

// Real to 16.16 fixed point, halves away from zero; 0 when not finite;
// clamped to the signed 32-bit range.
std::int64_t toFixed(double v);

// Piecewise-linear lookup, clamped to the first and last y; no points: x.
double interpolate(std::span<const CurvePoint> points, double x);

const std::array<SliderStop, 10>& sliderStops();
// Multipliers of notches 1 ... 20.
const std::array<double, 20>& speedMultipliers();

// The ten curves in slider-stop order.
std::vector<AccelCurve> makeCurves(bool accelerated, const Tuning& tuning);

// A curve set as the HID property value: a list of dictionaries of integers.
platform::Value curvesValue(const std::vector<AccelCurve>& curves);

// Screen points per device count at the given counts per report.
double pointsPerCount(const AccelCurve& curve, double countsPerReport);

}  // namespace tollwick
