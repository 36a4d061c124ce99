// The browsers other than Safari, by bundle identifier: they handle the side
// buttons themselves and zoom with Command keys. A constant set, built once on
// first use (thread-safe).
#pragma once

#include <functional>
#include <set>
#include <string>

namespace tollwick {

const std::set<std::string, std::less<>>& otherBrowsers();

}  // namespace tollwick
