// The applications whose zoom in and out are Command with "=" or "+" and
// Command with "-": the constant table, built once on first use
// (thread-safe), read by the tap thread.
#pragma once

#include <string_view>

namespace tollwick {

// Exact, case-sensitive bundle identifier.
bool zoomsWithCommandKeys(std::string_view bundleId);

}  // namespace tollwick
