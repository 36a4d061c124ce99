/*
 * Holds a fixed set of browser bundle identifiers, built once on first call. std::less<> lets
 * callers look up a string_view without making a std::string.
 */
#include "input/browsers.h"

namespace tollwick {

const std::set<std::string, std::less<>>& otherBrowsers() {
  static const std::set<std::string, std::less<>> browsers = {
      "com.google.Chrome",       "com.google.Chrome.canary",
      "org.chromium.Chromium",   "com.microsoft.edgemac",
      "com.brave.Browser",       "com.vivaldi.Vivaldi",
      "com.operasoftware.Opera", "company.thebrowser.Browser",
      "org.mozilla.firefox",     "org.mozilla.firefoxdeveloperedition",
      "app.zen-browser.zen",
  };
  return browsers;
}

}  // namespace tollwick
