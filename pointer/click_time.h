// The double-click time Tollwick installs: the system's double-click
// threshold, mapped while Tollwick's curves are active. Pure functions; any
// thread, except readDoubleClickThreshold (main thread).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/defaults.h"
#include "platform/value.h"
#include "pointer/accel_curve.h"

namespace tollwick {

// Double-click threshold (s) -> click time (s), through interpolate.
const std::array<CurvePoint, 3>& clickTimeMap();

// "com.apple.mouse.doubleClickThreshold": a number, finite values clamped to
// 0.05 ... 10; missing, of another type or not finite: 0.5.
double doubleClickThreshold(const std::optional<platform::Value>& stored);
double readDoubleClickThreshold(platform::Preferences& preferences);

// Seconds to nanoseconds, halves away from zero.
std::int64_t toNanos(double seconds);

// The "HIDClickTime" to install: mapped when active, the threshold itself when not.
std::int64_t clickTimeTarget(double threshold, bool active);

}  // namespace tollwick
