#include "tools/session_controller.h"

#include <set>

#include "sim/session.h"

namespace tollwick::tools {

namespace {

const CommandTable& commands() {
  static const CommandTable table = [] {
    CommandTable t;
    addStateCommands(t);
    addSettingsCommands(t);
    addInputCommands(t);
    addMachineCommands(t);
    addDeviceCommands(t);
    addButtonKeyCommands(t);
    addPointerCommands(t);
    addMeasurementCommands(t);
    addMenuCommands(t);
    addFootprintCommands(t);
    addPlotCommands(t);
    return t;
  }();
  return table;
}

}  // namespace

std::string SessionController::usage() {
  std::string text = "commands:";
  const char* separator = " ";
  for (auto& [name, command] : commands()) {
    if (command.usage.empty()) continue;
    text += separator + command.usage;
    separator = ", ";
  }
  return text + " (inspection commands take --json)";
}

bool SessionController::isKnown(const Args& a) {
  return !a.empty() && commands().count(a[0]) > 0;
}

bool SessionController::isInspection(const Args& a) {
  if (a.empty()) return false;
  auto it = commands().find(a[0]);
  return it != commands().end() && it->second.inspects && it->second.inspects(a);
}

bool SessionController::changesMachine(const Args& a) {
  // The user and the hardware, not the agent: permissions, devices and their
  // faults, the frontmost application, natural scrolling, the keyboard
  // layout, and the preference files other processes write.
  static const std::set<std::string, std::less<>> machine = {
      "grant", "revoke", "connect", "disconnect", "fault", "app", "natural-scrolling", "layout",
  };
  if (a.empty()) return false;
  if (a[0] == "defaults" || a[0] == "pref") return a.size() >= 2 && a[1] != "read";
  // The user's answer in System Settings' login items; a failure armed for the
  // agent's next call lives only in a running session.
  if (a[0] == "login-item")
    return a.size() == 2 && (a[1] == "approve" || a[1] == "require-approval");
  if (a[0] == "timebase") return a.size() == 2;
  return machine.count(a[0]) > 0;
}

CommandResult SessionController::run(const Args& a) {
  if (a.empty()) return malformed("no command; " + usage());
  auto it = commands().find(a[0]);
  if (it == commands().end()) return malformed("unknown command '" + a[0] + "'; " + usage());
  CommandResult result = it->second.run(session_, a);
  if (result.status != 0 || isInspection(a)) return result;
  std::string why;
  // A change to the machine that is not on disk is lost at the next start.
  if (!session_.saveMachine(&why) && changesMachine(a)) {
    CommandResult failed = fail(1, "the change could not be kept: " + why);
    failed.afterReply = std::move(result.afterReply);
    failed.delivered = std::move(result.delivered);
    return failed;
  }
  return result;
}

}  // namespace tollwick::tools
