// The applications where holding the middle button and moving scrolls:
// browsers, Office, iWork, Mail, Notes, Preview and TextEdit. Applications
// that drag with the middle button (3D, CAD, games, remote desktops) are not
// in it. A constant set, built once on first use (thread-safe), read by the
// tap thread.
#pragma once

#include <string_view>

namespace tollwick {

// Exact, case-sensitive bundle identifier.
bool autoscrollsIn(std::string_view bundleId);

}  // namespace tollwick
