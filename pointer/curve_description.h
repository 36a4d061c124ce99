// Log text for the values Tollwick installs. The overload that reads the
// slider: main thread (it synchronises the global preferences); the pure one:
// any thread.
#pragma once

#include <string>

#include "platform/defaults.h"
#include "platform/value.h"

namespace tollwick {

// A curve set: "(none)" when empty, else the points per count of the curve
// nearest the slider; any other value: "= " and its plain text.
std::string describeValue(const platform::Value& value, double sliderPosition);
// As above; reads the slider only for a non-empty curve set.
std::string describeValue(const platform::Value& value, platform::Preferences& preferences);

}  // namespace tollwick
