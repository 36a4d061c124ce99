// Tollwick's own bundle identifier: the domain of its settings and the
// subsystem of its log. Any thread.
#pragma once

namespace tollwick {

inline constexpr const char* kBundleIdentifier = "org.tollwick.Tollwick";

}  // namespace tollwick
