/*
 * Turns one mouse report's counts into pointer points. readAcceleration picks the acceleration
 * from a service's property dictionary: installed curves, linear scaling or the system's own curve
 * set. reportDelta takes the report's Euclidean length, and reportGain turns that length into one
 * gain per count. The gain comes from the chosen curves, blended at the slider, and both axes are
 * scaled by it. All state is in the arguments and one constant table.
 */
#include "sim/hid/pointer_model.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tollwick::sim {

namespace {

// Curve fields are integers divided by this value, so 65536 reads as 1.0 and 32768 as 0.5.
constexpr double kFixedOne = 65536.0;
// Linear scaling: points per count = kLinearBase + kLinearPerSlider · slider.
constexpr double kLinearBase = 0.25;
constexpr double kLinearPerSlider = 0.5;
constexpr double kMaxSlider = 3.0;

// A missing optional key reads as 0, so an absent higher term drops out. A missing required key
// fails the curve, and so does a present key that is not an integer.
std::optional<double> fixedAt(const platform::Dict& curve, std::string_view key, bool required) {
  const platform::Value* v = platform::find(curve, key);
  if (!v) return required ? std::nullopt : std::optional<double>(0.0);
  if (!v->asInteger()) return std::nullopt;
  return double(*v->asInteger()) / kFixedOne;
}

// Anything but a dictionary fails. Index, tangent speed and linear gain are required; the
// parabolic, cubic and quartic gains default to 0.
std::optional<ParametricCurve> readCurve(const platform::Value& entry) {
  const platform::Dict* d = entry.asDict();
  if (!d) return std::nullopt;
  auto index = fixedAt(*d, "HIDAccelIndex", true);
  auto tangent = fixedAt(*d, "HIDAccelTangentSpeedLinear", true);
  auto c1 = fixedAt(*d, "HIDAccelGainLinear", true);
  auto c2 = fixedAt(*d, "HIDAccelGainParabolic", false);
  auto c3 = fixedAt(*d, "HIDAccelGainCubic", false);
  auto c4 = fixedAt(*d, "HIDAccelGainQuartic", false);
  if (!index || !tangent || !c1 || !c2 || !c3 || !c4) return std::nullopt;
  return ParametricCurve{*index, *tangent, *c1, *c2, *c3, *c4};
}

// The slope of P at u, term by term from (cN·u)^N; evaluateCurve uses it to continue the curve in
// a straight line past its tangent speed.
double derivative(const ParametricCurve& k, double u) {
  return k.c1 + 2 * k.c2 * k.c2 * u + 3 * k.c3 * k.c3 * k.c3 * u * u +
         4 * k.c4 * k.c4 * k.c4 * k.c4 * u * u * u;
}

// P(u) of the curve set at the slider: the two curves whose index brackets
// the slider, weighted by where it lies between them.
template <typename Curves>
double evaluateSet(const Curves& curves, std::size_t count, double slider, double u) {
  // An empty set gives 0, which reportGain turns into a gain of 0. A slider at or below the first
  // index uses the first curve, and one above the last index uses the last curve.
  if (count == 0) return 0;
  if (!(slider > curves[0].index)) return evaluateCurve(curves[0], u);
  for (std::size_t i = 1; i < count; ++i) {
    const auto& hi = curves[i];
    if (slider > hi.index) continue;
    const auto& lo = curves[i - 1];
    const double span = hi.index - lo.index;
    // Example with the system set and slider 0.6875: indexes 0.125 and 0.5 are passed, then lo is
    // 0.5 and hi 0.6875, span 0.1875, w = 1, so only the 0.6875 curve counts. A zero span takes
    // the upper curve whole.
    const double w = span > 0 ? (slider - lo.index) / span : 1.0;
    return evaluateCurve(lo, u) * (1 - w) + evaluateCurve(hi, u) * w;
  }
  return evaluateCurve(curves[count - 1], u);
}

}  // namespace

const std::array<ParametricCurve, 10>& systemCurves() {
  // The session's own gentle curves: index, tangent speed, c1, c2.
  static const std::array<ParametricCurve, 10> curves{{
      {0.0, 6.0, 0.3, 0.35, 0, 0},
      {0.125, 6.0, 0.45, 0.45, 0, 0},
      {0.5, 6.0, 0.9, 0.7, 0, 0},
      {0.6875, 6.0, 1.2, 0.9, 0, 0},
      {0.875, 6.0, 1.5, 1.05, 0, 0},
      {1.0, 6.0, 1.8, 1.15, 0, 0},
      {1.5, 6.0, 2.4, 1.35, 0, 0},
      {2.0, 6.0, 3.0, 1.55, 0, 0},
      {2.5, 6.0, 3.6, 1.75, 0, 0},
      {3.0, 6.0, 4.2, 1.95, 0, 0},
  }};
  return curves;
}

Acceleration readAcceleration(const platform::Dict& properties) {
  Acceleration a;
  if (const platform::Value* v = platform::find(properties, "UserPointerAccelCurvesKey");
      v && v->asArray() && !v->asArray()->empty()) {
    for (const platform::Value& entry : *v->asArray()) {
      // Only the first kMaxCurves entries are read; later entries, well-formed or not, are
      // ignored.
      if (a.count == Acceleration::kMaxCurves) break;
      auto curve = readCurve(entry);
      if (!curve) {  // a set the system cannot read is not used at all
        a.count = 0;
        break;
      }
      a.curves[a.count++] = *curve;
    }
    // evaluateSet needs ascending indexes, so the set is sorted here; curves with equal indexes
    // keep their order from the property.
    if (a.count > 0) {
      std::stable_sort(a.curves.begin(), a.curves.begin() + a.count,
                       [](const auto& x, const auto& y) { return x.index < y.index; });
      a.kind = Acceleration::Kind::installedCurves;
      return a;
    }
  }
  // Reached when the curve list is absent, empty or unreadable. Only the integer 1 selects linear
  // scaling; anything else leaves systemCurves.
  if (const platform::Value* v = platform::find(properties, "HIDUseLinearScalingMouseAcceleration");
      v && v->asInteger() && *v->asInteger() == 1)
    a.kind = Acceleration::Kind::linear;
  return a;
}

double evaluateCurve(const ParametricCurve& k, double u) {
  auto p = [&](double x) {
    const double a = k.c2 * x, b = k.c3 * x, c = k.c4 * x;
    return k.c1 * x + a * a + b * b * b + c * c * c * c;
  };
  // Up to and including the tangent speed the polynomial is used. Beyond it P grows with the slope
  // it has at the tangent speed, so the two pieces meet.
  if (k.tangent >= u) return p(u);
  return p(k.tangent) + (u - k.tangent) * derivative(k, k.tangent);
}

double reportGain(const Acceleration& a, double slider, double counts) {
  // A zero, negative, NaN or infinite length gives no motion, and this also keeps u from being 0
  // in the divisions below.
  if (!(counts > 0) || !std::isfinite(counts)) return 0;
  if (!std::isfinite(slider)) slider = kDefaultSlider;
  double gain = 0;
  const double u = counts * kSpeedPerCount;
  switch (a.kind) {
    case Acceleration::Kind::linear:
      // Example: slider 0.6875 gives 0.25 + 0.5 × 0.6875 = 0.59375 points per count at any speed.
      // A slider of 5 is clamped to 3, which gives 1.75.
      gain = kLinearBase + kLinearPerSlider * std::clamp(slider, 0.0, kMaxSlider);
      break;
    case Acceleration::Kind::installedCurves:
      gain = evaluateSet(a.curves, a.count, slider, u) / u * kPointsPerOutput;
      break;
    case Acceleration::Kind::systemCurves:
      gain = evaluateSet(systemCurves(), systemCurves().size(), slider, u) / u * kPointsPerOutput;
      break;
  }
  // A negative or non-finite gain becomes 0.
  return std::isfinite(gain) ? std::max(gain, 0.0) : 0.0;
}

PointerDelta reportDelta(const Acceleration& a, double slider, std::int64_t dx, std::int64_t dy) {
  const double x = double(dx), y = double(dy);
  // Example: (3, 4) counts has length 5, so u = 0.8375. Both axes take the same gain, which keeps
  // the direction.
  const double counts = std::sqrt(x * x + y * y);
  const double gain = reportGain(a, slider, counts);
  return {x * gain, y * gain};
}

}  // namespace tollwick::sim
