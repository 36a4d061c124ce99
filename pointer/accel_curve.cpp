/*
 * Builds pointer acceleration curves as maps of 16.16 fixed-point values, one per slider stop, and
 * estimates how far a curve moves the pointer. makeCurves turns each of the ten stops into a gain
 * (the stop's notch looked up in the twenty speed multipliers, times the tuning's pointer speed)
 * and stores either one linear gain or four polynomial gains. curvesValue wraps the curves as an
 * array of dictionaries, and pointsPerCount reads the gains back and evaluates the polynomial.
 */
#include "pointer/accel_curve.h"

#include <cmath>

namespace tollwick {

namespace {

constexpr double kTangentFactor = 2.9;
constexpr double kBaseGain = 0.78125;
constexpr double kLinear = 2.5735;
constexpr double kParabolic = 2.8505;
constexpr double kCubic = -0.9208;
constexpr double kQuartic = 0.1898;
constexpr double kConstantDivisor = 0.24;
constexpr std::int64_t kParabolicRootSpeed = 655360000;
constexpr double kReportToSpeed = 0.1675;
constexpr double kOutputFactor = 0.24;

double notchMultiplier(int notch) {
  std::array<CurvePoint, 20> points;
  // Notch n sits at x = n, so integer notches hit a table entry exactly: notch 8 gives 0.75.
  for (int n = 1; n <= 20; ++n) points[n - 1] = {double(n), speedMultipliers()[n - 1]};
  return interpolate(points, notch);
}

void addAcceleratedGains(AccelCurve& curve, double g, double s) {
  const double k = g * kBaseGain;
  curve[kGainLinear] = toFixed(k * kLinear);
  // Each stored gain is a root, so (gain·x)^n in pointsPerCount equals s·k·coefficient·(x/s)^n;
  // cbrt keeps the sign of the negative cubic coefficient.
  curve[kGainParabolic] = toFixed(std::sqrt((k * kParabolic) / s));
  curve[kGainCubic] = toFixed(std::cbrt((k * kCubic) / (s * s)));
  curve[kGainQuartic] = toFixed(std::pow((k * kQuartic) / std::pow(s, 3), 0.25));
}

double gain(const AccelCurve& curve, const char* key) {
  auto it = curve.find(key);
  return it == curve.end() ? 0.0 : double(it->second) / 65536;
}

}  // namespace

// Scales by 65536, rounds to the nearest integer and clamps to the signed 32-bit range; a NaN or
// infinite product gives 0. For example, 0.6875 gives 45056.
std::int64_t toFixed(double v) {
  const double product = v * 65536;
  const double rounded = std::trunc(product + std::copysign(0.49999999999999994, product));
  if (!std::isfinite(rounded)) return 0;
  if (rounded <= -2147483648.0) return -2147483648LL;
  if (rounded >= 2147483647.0) return 2147483647LL;
  return static_cast<std::int64_t>(rounded);
}

// Expects points sorted by x. Outside the first and last x, the end y is held; otherwise the first
// segment reaching x is interpolated. An empty span returns x. For example, 2.5 between (2,
// 0.0625) and (3, 0.125) gives 0.09375.
double interpolate(std::span<const CurvePoint> points, double x) {
  if (points.empty()) return x;
  if (x <= points.front().first) return points.front().second;
  if (points.size() == 1 || x >= points.back().first) return points.back().second;
  for (size_t i = 1; i < points.size(); ++i) {
    const auto& [x1, y1] = points[i];
    if (x1 >= x) {
      const auto& [x0, y0] = points[i - 1];
      return ((x - x0) * (y1 - y0)) / (x1 - x0) + y0;
    }
  }
  return points.back().second;
}

const std::array<SliderStop, 10>& sliderStops() {
  static const std::array<SliderStop, 10> stops{{{0, 1},
                                                 {0.125, 2},
                                                 {0.5, 4},
                                                 {0.6875, 6},
                                                 {0.875, 8},
                                                 {1.0, 10},
                                                 {1.5, 12},
                                                 {2.0, 14},
                                                 {2.5, 17},
                                                 {3.0, 20}}};
  return stops;
}

const std::array<double, 20>& speedMultipliers() {
  static const std::array<double, 20> multipliers{0.03125, 0.0625, 0.125, 0.25, 0.375, 0.5,  0.625,
                                                  0.75,    0.875,  1.0,   1.25, 1.5,   1.75, 2.0,
                                                  2.25,    2.5,    2.75,  3.0,  3.25,  3.5};
  return multipliers;
}

std::vector<AccelCurve> makeCurves(bool accelerated, const Tuning& tuning) {
  const double s = tuning.speedScale;
  const std::int64_t tangent = toFixed(kTangentFactor * s);
  std::vector<AccelCurve> curves;
  for (const SliderStop& stop : sliderStops()) {
    const double g = notchMultiplier(stop.notch) * tuning.pointerSpeed;
    AccelCurve curve{{kAccelIndex, toFixed(stop.position)},
                     {kTangentSpeedLinear, tangent},
                     {kTangentSpeedParabolicRoot, kParabolicRootSpeed}};
    if (accelerated)
      addAcceleratedGains(curve, g, s);
    else
      curve[kGainLinear] = toFixed(g / kConstantDivisor);
    curves.push_back(std::move(curve));
  }
  return curves;
}

platform::Value curvesValue(const std::vector<AccelCurve>& curves) {
  platform::Array list;
  for (const AccelCurve& curve : curves) {
    platform::Dict dict;
    for (const auto& [key, value] : curve) dict.emplace(key, platform::Value(value));
    list.emplace_back(std::move(dict));
  }
  return platform::Value(std::move(list));
}

double pointsPerCount(const AccelCurve& curve, double countsPerReport) {
  const double t = gain(curve, kTangentSpeedLinear);
  const double c1 = gain(curve, kGainLinear), c2 = gain(curve, kGainParabolic);
  const double c3 = gain(curve, kGainCubic), c4 = gain(curve, kGainQuartic);
  const auto p = [&](double x) {
    return c1 * x + std::pow(c2 * x, 2) + std::pow(c3 * x, 3) + std::pow(c4 * x, 4);
  };
  const auto slope = [&](double x) {
    return c1 + 2 * c2 * c2 * x + 3 * std::pow(c3, 3) * x * x + 4 * std::pow(c4, 4) * x * x * x;
  };
  const double u = countsPerReport * kReportToSpeed;
  // Up to the tangent speed the polynomial applies; beyond it, the curve continues along its
  // tangent at t, whose slope is the polynomial's derivative there.
  const double y = t >= u ? p(u) : p(t) + (u - t) * slope(t);
  return y / u * kOutputFactor;
}

}  // namespace tollwick
