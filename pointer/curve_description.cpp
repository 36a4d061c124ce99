/*
 * Builds the log text for a value about to be installed on a HID service. A value shaped like a
 * curve set, meaning a list of dictionaries of integers, is parsed into curves. The curve whose
 * index is nearest the slider is picked, and its points per count at four report sizes are
 * printed. Any other value prints as its plain text. The preferences overload parses first, so it
 * reads the slider only when there is a curve to pick.
 */
#include "pointer/curve_description.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "pointer/accel_curve.h"
#include "support/tracking_speed.h"

namespace tollwick {

namespace {

// The curves of a list of string-to-integer dictionaries; none for anything else.
std::optional<std::vector<AccelCurve>> asCurveSet(const platform::Value& value) {
  const platform::Array* list = value.asArray();
  // An empty list still parses, as an empty curve set, which describeCurves reports as "(none)".
  if (!list) return std::nullopt;
  std::vector<AccelCurve> curves;
  for (const platform::Value& item : *list) {
    const platform::Dict* dict = item.asDict();
    // One element that is not a dictionary of integers turns the whole value into plain text,
    // never a partial curve set.
    if (!dict) return std::nullopt;
    AccelCurve curve;
    for (const auto& [key, entry] : *dict) {
      const std::int64_t* integer = entry.asInteger();
      if (!integer) return std::nullopt;
      curve[key] = *integer;
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// The caller keeps curves non-empty, since front() is the fallback. Each HIDAccelIndex is compared
// with the slider position in 16.16, and a missing index counts as 0.
const AccelCurve& nearestCurve(const std::vector<AccelCurve>& curves, double sliderPosition) {
  const std::int64_t target = toFixed(sliderPosition);
  const AccelCurve* best = &curves.front();
  // The -1 marks that no curve has been measured yet. On a tie the earlier curve stays, because
  // only a strictly smaller distance replaces it.
  double bestDistance = -1;
  for (const AccelCurve& curve : curves) {
    auto it = curve.find(kAccelIndex);
    const std::int64_t index = it == curve.end() ? 0 : it->second;
    // In doubles: an index read from a device may be any 64-bit integer.
    const double distance = std::abs(double(index) - double(target));
    if (bestDistance < 0 || distance < bestDistance) {
      best = &curve;
      bestDistance = distance;
    }
  }
  return *best;
}

std::string describeCurves(const std::vector<AccelCurve>& curves, double sliderPosition) {
  if (curves.empty()) return "(none)";
  const AccelCurve& curve = nearestCurve(curves, sliderPosition);
  std::string numbers;
  for (double counts : {1.0, 4.0, 16.0, 64.0}) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", pointsPerCount(curve, counts));
    numbers += (numbers.empty() ? "" : " ") + std::string(buf);
  }
  return "(points per count at 1/4/16/64 counts a report, at the slider's position: " + numbers +
         ")";
}

}  // namespace

std::string describeValue(const platform::Value& value, double sliderPosition) {
  if (auto curves = asCurveSet(value)) return describeCurves(*curves, sliderPosition);
  return "= " + value.describe();
}

std::string describeValue(const platform::Value& value, platform::Preferences& preferences) {
  auto curves = asCurveSet(value);
  if (!curves) return "= " + value.describe();
  if (curves->empty()) return "(none)";
  return describeCurves(*curves, trackingSpeed(preferences));
}

}  // namespace tollwick
