// The user's settings and the system preferences, as another process (the
// `defaults` tool, System Settings) would change them.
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
  return ok ? done() : fail(1, why.empty() ? "the setting was not written" : why);
}

CommandResult defaults(Session& s, const Args& a) {
  std::string why;
  if (a.size() >= 2 && a[1] == "read") {
    Args rest = withoutFlag(a, "--json");
    s.defaults.synchronize();
    if (rest.size() == 2) {
      platform::Dict all = s.defaults.snapshot();
      if (hasFlag(a, "--json")) return done(dump(toJson(platform::Value(all))));
      std::ostringstream out;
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
  if (a.size() == 5 && a[1] == "write") {
    if (!sim::isValidText(a[2])) return malformed("the key is not valid text");
    auto value = parseTypedValue(a[3], a[4]);
    if (!value) return malformed("unknown type or value: " + a[3] + " " + a[4]);
    return written(s.writeDefaultFromOutside(a[2], value, &why), why);
  }
  if (a.size() == 3 && a[1] == "delete") {
    return written(s.writeDefaultFromOutside(a[2], std::nullopt, &why), why);
  }
  return malformed(
      "usage: defaults read [KEY]|write KEY -bool|-float|-int|-string VALUE|delete KEY");
}

bool defaultsRead(const Args& a) {
  return a.size() >= 2 && a[1] == "read";
}

CommandResult pref(Session& s, const Args& a) {
  std::string why;
  if (a.size() == 5 && a[1] == "write") {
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

CommandResult debugLog(Session& s, const Args& a) {
  if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return malformed("usage: debug-log on|off");
  s.log.setDebugEnabled(a[1] == "on");
  return done();
}

}  // namespace

void addSettingsCommands(CommandTable& table) {
  // Writing Tollwick's settings or System Settings' preference file from
  // outside changes the machine; reading does not.
  auto writes = [](const Args& a) { return a.size() >= 2 && a[1] != "read"; };
  table["defaults"] = {
      .run = defaults,
      .usage = "defaults read [KEY]|write KEY -bool|-float|-int|-string VALUE|delete KEY",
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
  table["debug-log"] = {
      .run = debugLog, .usage = "debug-log on|off", .summary = "the agent's debug log lines"};
}

}  // namespace tollwick::tools
