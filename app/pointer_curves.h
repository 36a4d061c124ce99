// The agent's curves as the session's tools show them without running the
// agent: what it would install, and how its log describes a curve set.
// Main thread (both read settings).
#pragma once

#include <string>

#include "platform/defaults.h"
#include "platform/value.h"

namespace tollwick {

// The curve set Tollwick installs on a mouse with Precision on or off, with
// the user's tuning settings now.
platform::Value installedCurves(bool precision, platform::UserDefaults& defaults);

// A curve set as the agent's log writes it, at the slider now; any other
// value: "= " and its plain text.
std::string describeCurves(const platform::Value& value, platform::Preferences& preferences);

}  // namespace tollwick
