// The tracking-speed slider of System Settings, read by the pointer's log
// lines and by a measurement's report. Main thread (it synchronises the
// global preferences).
#pragma once

#include "platform/defaults.h"

namespace tollwick {

// "com.apple.mouse.scaling" when it is a number, else 0.6875.
double trackingSpeed(platform::Preferences& preferences);

}  // namespace tollwick
