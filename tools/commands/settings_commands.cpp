// The user's settings and the system preferences, as another process (the
// `defaults` tool, System Settings) would change them.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/session.h"
#include "sim/store/plist_guard.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;

namespace {

// A write that did not happen is an error: one line, status 1.
CommandResult written(bool ok, const std::string& why) {
  // An empty reason gets a generic message so the failure line is never blank.
  return ok ? done() : fail(1, why.empty() ? "the setting was not written" : why);
}

// --json may stand anywhere after read; it is stripped from rest, but its presence is read from a.
CommandResult defaults(Session& s, const Args& a) {
  std::string why;
  if (a.size() >= 2 && a[1] == "read") {
    Args rest = withoutFlag(a, "--json");
    // synchronize runs before both the full snapshot and the single-key read.
    s.defaults.synchronize();
    if (rest.size() == 2) {
      platform::Dict all = s.defaults.snapshot();
      if (hasFlag(a, "--json")) return done(dump(toJson(platform::Value(all))));
      std::ostringstream out;
      // One line per key, e.g. "speed = 1.5 (float)" as describe and typeName render it.
      for (auto& [key, value] : all)
        out << key << " = " << value.describe() << " (" << typeName(value) << ")\n";
      return done(out.str());
    }
    if (rest.size() != 3) return malformed("usage: defaults read [KEY] [--json]");
    auto value = s.defaults.objectForKey(rest[2]);
    if (!value) return fail(1, "the key '" + rest[2] + "' does not exist");
    if (hasFlag(a, "--json")) return done(dump(toJson(*value)));
    return done(value->describe() + "\n");
  }
  // Tested before the five-argument write, so "write KEY -array X" takes the array path; with no
  // values after -array the setting becomes an empty array.
  if (a.size() >= 4 && a[1] == "write" && a[3] == "-array") {
    // As the defaults tool: the values that follow, each a string.
    if (!sim::isValidText(a[2])) return malformed("the key is not valid text");
    platform::Array list;
    for (auto it = a.begin() + 4; it != a.end(); ++it) {
      if (!sim::isValidText(*it)) return malformed("an array value is not valid text");
      list.emplace_back(*it);
    }
    return written(s.writeDefaultFromOutside(a[2], platform::Value(std::move(list)), &why), why);
  }
  if (a.size() == 5 && a[1] == "write") {
    if (!sim::isValidText(a[2])) return malformed("the key is not valid text");
    auto value = parseTypedValue(a[3], a[4]);
    if (!value) return malformed("unknown type or value: " + a[3] + " " + a[4]);
    return written(s.writeDefaultFromOutside(a[2], value, &why), why);
  }
  if (a.size() == 3 && a[1] == "delete") {
    // Deleting passes no value; the key is not checked as valid text here.
    return written(s.writeDefaultFromOutside(a[2], std::nullopt, &why), why);
  }
  return malformed(
      "usage: defaults read [KEY]|write KEY -bool|-float|-int|-string VALUE|write KEY -array "
      "[VALUE...]|delete KEY");
}

// Used as the entry's inspects test: any defaults read, with or without a key.
bool defaultsRead(const Args& a) {
  return a.size() >= 2 && a[1] == "read";
}

CommandResult pref(Session& s, const Args& a) {
  std::string why;
  if (a.size() == 5 && a[1] == "write") {
    // Errors are reported in this order: the type, then the key's text, then the value.
    if (a[3] != "-bool" && a[3] != "-float") return malformed("unknown type '" + a[3] + "'");
    auto value = parseTypedValue(a[3], a[4]);
    if (!sim::isValidText(a[2])) return malformed("the key is not valid text");
    if (!value) return malformed("not a value: " + a[4]);
    return written(s.systemSettings.set(a[2], *value, &why), why);
  }
  if (a.size() == 3 && a[1] == "delete") {
    return written(s.systemSettings.remove(a[2], &why), why);
  }
  return malformed("usage: pref write KEY -bool|-float VALUE | pref delete KEY");
}

CommandResult naturalScrolling(Session& s, const Args& a) {
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off"))
    return malformed("usage: natural-scrolling on|off");
  s.setNaturalScrolling(a[1] == "on");
  return done();
}

// System Settings > Accessibility > Zoom: "Use scroll gesture with modifier
// keys to zoom" and its modifiers, in the system's own domain.
CommandResult systemZoom(Session& s, const Args& a) {
  // Named modifiers ORed into one mask; "control shift" gives 0x40000 | 0x20000 = 0x60000.
  static const std::pair<const char*, std::int64_t> kNames[] = {
      {"control", 0x40000}, {"option", 0x80000}, {"command", 0x100000}, {"shift", 0x20000}};
  // off takes no modifiers; on takes any number, none included, and repeats leave the mask
  // unchanged.
  if (a.size() < 2 || (a[1] != "on" && a[1] != "off") || (a[1] == "off" && a.size() > 2))
    return malformed("usage: system-zoom on [MODIFIER...]|off");
  std::int64_t modifiers = 0;
  for (auto it = a.begin() + 2; it != a.end(); ++it) {
    auto known = std::find_if(std::begin(kNames), std::end(kNames),
                              [&](const auto& n) { return *it == n.first; });
    if (known == std::end(kNames))
      return malformed("modifiers are control, option, command and shift");
    modifiers |= known->second;
  }
  constexpr const char* kDomain = "com.apple.universalaccess";
  std::string why;
  // The toggle is written first; if that fails, the modifier mask is not written.
  if (!s.systemSettings.setDomainValue(kDomain, "closeViewScrollWheelToggle",
                                       platform::Value(a[1] == "on"), &why))
    return written(false, why);
  std::optional<platform::Value> mask;
  // With no modifiers the mask is passed as no value.
  if (modifiers != 0) mask = platform::Value(modifiers);
  // Turning zoom off writes only the toggle and leaves the stored modifier mask as it was.
  if (a[1] == "off") return done();
  return written(
      s.systemSettings.setDomainValue(kDomain, "closeViewScrollWheelModifiersInt", mask, &why),
      why);
}

CommandResult debugLog(Session& s, const Args& a) {
  // Sets the session log's debug switch and replies with no text.
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return malformed("usage: debug-log on|off");
  s.log.setDebugEnabled(a[1] == "on");
  return done();
}

}  // namespace

// Registers the five settings commands; debug-log marks neither inspecting nor changing the
// machine.
void addSettingsCommands(CommandTable& table) {
  // Writing Tollwick's settings or System Settings' preference file from
  // outside changes the machine; reading does not.
  auto writes = [](const Args& a) { return a.size() >= 2 && a[1] != "read"; };
  table["defaults"] = {
      .run = defaults,
      .usage =
          "defaults read [KEY]|write KEY -bool|-float|-int|-string VALUE|write KEY -array "
          "[VALUE...]|delete KEY",
      .summary = "Tollwick's settings, as the defaults tool",
      .inspects = defaultsRead,
      .changesMachine = writes,
  };
  table["pref"] = {.run = pref,
                   .usage = "pref write KEY -bool|-float VALUE|delete KEY",
                   .summary = "System Settings' mouse preferences",
                   .changesMachine = writes};
  table["natural-scrolling"] = {.run = naturalScrolling,
                                .usage = "natural-scrolling on|off",
                                .summary = "the system's natural scrolling switch",
                                .changesMachine = always};
  table["system-zoom"] = {.run = systemZoom,
                          .usage = "system-zoom on [MODIFIER...]|off",
                          .summary = "the system's zoom with the wheel and modifier keys",
                          .changesMachine = always};
  table["debug-log"] = {
      .run = debugLog, .usage = "debug-log on|off", .summary = "the agent's debug log lines"};
}

}  // namespace tollwick::tools
