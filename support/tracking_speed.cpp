/*
 * Synchronises the global preferences, then returns the stored scaling when it reads as a number,
 * else a fixed fallback.
 */
#include "support/tracking_speed.h"

namespace tollwick {

double trackingSpeed(platform::Preferences& preferences) {
  preferences.synchronize();
  auto value = preferences.copyAppValue("com.apple.mouse.scaling");
  if (value)
    if (auto number = value->number()) return *number;
  return 0.6875;
}

}  // namespace tollwick
