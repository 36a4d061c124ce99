// The machine and the user around the agent: permissions, sleep and wake,
// the user session, opening the application again, quitting it.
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
  if (c == "sleep") s.sleep();
  if (c == "switch-out") s.switchOut();
  if (c == "switch-in") s.switchIn();
  if (c == "reopen") s.reopen();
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
  for (const char* name : {"wake", "sleep", "switch-out", "switch-in", "reopen"})
    table[name] = {simple, name, {}};
  table["quit"] = {quit, "quit", {}};
}

}  // namespace tollwick::tools
