/*
 * Bridges the pointer curve code to the session's tools: the curve set built from the user's
 * stored tuning, as a value, and a value described as the agent's log writes it.
 */
#include "app/pointer_curves.h"

#include "pointer/accel_curve.h"
#include "pointer/curve_description.h"
#include "pointer/tuning.h"

namespace tollwick {

platform::Value installedCurves(bool precision, platform::UserDefaults& defaults) {
  return curvesValue(makeCurves(precision, readTuning(defaults)));
}

std::string describeCurves(const platform::Value& value, platform::Preferences& preferences) {
  return describeValue(value, preferences);
}

}  // namespace tollwick
