/*
 * Reads the two tuning settings from the user defaults, bounding each and falling back to 1.
 */
#include "pointer/tuning.h"

#include <algorithm>
#include <cmath>

#include "support/setting_keys.h"

namespace tollwick {

double tuningValue(double stored) {
  // Written as !(stored > 0) so that NaN falls back to 1 as well.
  if (!(stored > 0) || !std::isfinite(stored)) return 1.0;
  return std::min(std::max(stored, 0.1), 10.0);
}

Tuning readTuning(platform::UserDefaults& defaults) {
  return Tuning{tuningValue(defaults.doubleForKey(setting_key::speedScale)),
                tuningValue(defaults.doubleForKey(setting_key::pointerSpeed))};
}

}  // namespace tollwick
