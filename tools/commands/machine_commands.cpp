// The machine and the user around the agent: permissions, sleep and wake,
// the user session, opening the application again, quitting it.
#include "sim/session.h"
#include "tools/command.h"

namespace tollwick::tools {

using namespace tollwick::sim;

namespace {

CommandResult permission(Session& s, const Args& a) {
  if (a.size() != 2) return malformed("usage: grant|revoke accessibility|input-monitoring");
  Permission p;
  if (a[1] == "accessibility")
    p = Permission::accessibility;
  else if (a[1] == "input-monitoring")
    p = Permission::inputMonitoring;
  else
    return malformed("unknown permission '" + a[1] + "'");
  s.setPermission(p, a[0] == "grant");
  return done();
}

CommandResult simple(Session& s, const Args& a) {
  if (a.size() != 1) return malformed("usage: " + a[0]);
  const auto& c = a[0];
  if (c == "wake") s.wake();
  if (c == "switch-out") s.switchOut();
  if (c == "switch-in") s.switchIn();
  if (c == "reopen") s.reopen();
  return done();
}

CommandResult sleep(Session& s, const Args& a) {
  auto seconds = a.size() == 2 ? parseReal(a[1]) : std::optional<double>(0);
  if (a.size() > 2 || !seconds || *seconds < 0 || *seconds > 86400 * 365)
    return malformed("usage: sleep [SECONDS]");
  s.sleep(std::uint64_t(*seconds * 1e9));
  return done();
}

CommandResult quit(Session& s, const Args& a) {
  if (a.size() != 1) return malformed("usage: quit");
  CommandResult r = done();
  r.afterReply = [&s] { s.mainLoop.async([&s] { s.application.terminate(); }); };
  return r;
}

}  // namespace

void addMachineCommands(CommandTable& table) {
  table["grant"] = {permission, "grant|revoke accessibility|input-monitoring", {}};
  table["revoke"] = {permission, "", {}};
  for (const char* name : {"wake", "switch-out", "switch-in", "reopen"})
    table[name] = {simple, name, {}};
  table["sleep"] = {sleep, "sleep [SECONDS]", {}};
  table["quit"] = {quit, "quit", {}};
}

}  // namespace tollwick::tools
