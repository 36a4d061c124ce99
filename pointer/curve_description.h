// Log text for the values Tollwick installs, and the tracking-speed slider.
// Main thread (trackingSpeed synchronises the global preferences); the pure
// describeValue overload is any thread.
#pragma once

#include <string>

#include "platform/defaults.h"
#include "platform/value.h"

namespace tollwick {

// "com.apple.mouse.scaling" when it is a number, else 0.6875.
double trackingSpeed(platform::Preferences& preferences);

// A curve set: "(none)" when empty, else the points per count of the curve
// nearest the slider; any other value: "= " and its plain text.
std::string describeValue(const platform::Value& value, double sliderPosition);
// As above; reads the slider only for a non-empty curve set.
std::string describeValue(const platform::Value& value, platform::Preferences& preferences);

}  // namespace tollwick
