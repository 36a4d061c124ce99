/*
 * Holds two constant lookup tables keyed by bundle identifier: each application's back/forward
 * shortcut, and the applications that handle side buttons themselves. Each table is built in a
 * function-local static, so it is initialized once, on first use, by whichever thread asks first.
 * Both use std::less<>, so a string_view key is looked up without building a std::string.
 */
#include "input/shortcut.h"

#include <functional>
#include <map>
#include <set>

#include "input/browsers.h"

namespace tollwick {

namespace {

using Table = std::map<std::string, Shortcut, std::less<>>;

const Table& shortcutsByApp() {
  static const Table table = [] {
    // Shared by the eight applications below; typesBrackets means the key codes here are replaced
    // by the layout's bracket keys at use.
    constexpr Shortcut kBrackets{platform::key_code::ansiLeftBracket,
                                 platform::key_code::ansiRightBracket, platform::flag::command,
                                 true};
    Table t;
    for (const char* id : {"com.apple.Safari", "com.apple.SafariTechnologyPreview",
                           "com.apple.finder", "com.apple.AppStore", "com.apple.systempreferences",
                           "com.apple.helpviewer", "com.apple.Music", "com.apple.TV"})
      t.emplace(id, kBrackets);
    // Control-Command-Left/Right, with the numeric-pad and function bits.
    namespace flag = platform::flag;
    // The flags follow the arrow keys' own numeric-pad and function bits, besides Control and
    // Command.
    t.emplace(
        "com.apple.dt.Xcode",
        Shortcut{platform::key_code::leftArrow, platform::key_code::rightArrow,
                 flag::control | flag::command | flag::numericPad | flag::secondaryFn, false});
    return t;
  }();
  return table;
}

const std::set<std::string, std::less<>>& appsWithOwnButtons() {
  static const std::set<std::string, std::less<>> apps = [] {
    auto all = otherBrowsers();
    // Two identifiers added to every browser otherBrowsers() returns.
    all.insert({"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92"});
    return all;
  }();
  return apps;
}

}  // namespace

const Shortcut* shortcutFor(std::string_view bundleId) {
  const auto& table = shortcutsByApp();
  auto it = table.find(bundleId);
  // The pointer refers into the static table and so stays valid for the rest of the program.
  return it == table.end() ? nullptr : &it->second;
}

bool handlesOwnButtons(std::string_view bundleId) {
  // The exact set is checked first; any identifier with the JetBrains prefix matches without being
  // listed.
  return appsWithOwnButtons().contains(bundleId) || bundleId.starts_with("com.jetbrains.");
}

}  // namespace tollwick
