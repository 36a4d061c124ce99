/*
 * Builds one command table from every area's add function, answers help from that table, and runs
 * commands through it. commands() fills the table once, on first use, and tags each entry with its
 * area. run looks the command up and runs it. Unless the command failed or only inspects, run then
 * asks the session to keep the change, and it turns a lost change into a failure for commands that
 * change the machine.
 */
#include "tools/session_controller.h"

#include <algorithm>

#include "sim/session.h"

namespace tollwick::tools {

namespace {

struct Area {
  const char* name;  // its file: tools/commands/NAME_commands.cpp, '-' for '_'
  const char* title;
  void (*add)(CommandTable&);
};

// In the order help shows them.
const std::vector<Area>& areaList() {
  // Built once; help and areas() follow this order.
  static const std::vector<Area> list = {
      {"state", "what the machine shows", addStateCommands},
      {"settings", "Tollwick's settings and the system's preferences", addSettingsCommands},
      {"input", "the wheel, the frontmost application, the event taps", addInputCommands},
      {"pointer", "the mouse moving and the pointer", addPointerCommands},
      {"button-key", "mouse buttons, keys and the keyboard", addButtonKeyCommands},
      {"device", "devices plugged in and out, and their faults", addDeviceCommands},
      {"machine", "permissions, sleep, the login session, the agent's life", addMachineCommands},
      {"menu", "the status menu, the permission prompt, the login item", addMenuCommands},
      {"measurement", "the guided pointer measurement", addMeasurementCommands},
      {"footprint", "what the agent costs the machine", addFootprintCommands},
      {"plot", "a measurement file drawn as a picture", addPlotCommands},
  };
  return list;
}

CommandResult runHelp(sim::Session&, const Args& a) {
  return SessionController::help(a);
}

const CommandTable& commands() {
  // The lambda runs once, on the first call; later calls share the same table.
  static const CommandTable table = [] {
    CommandTable t;
    for (const Area& area : areaList()) {
      area.add(t);
      // After each area's add, only entries still without an area get this one's name. Entries
      // from earlier areas, or entries that set their own area, keep theirs.
      for (auto& [name, command] : t)
        if (command.area.empty()) command.area = area.name;
    }
    // Added last, so it replaces any area's "help". Its area "-" matches no Area, so no area's
    // help text lists it.
    t["help"] = {.run = runHelp,
                 .usage = "help [AREA]",
                 .summary = "these lines, or one area's",
                 .inspects = always,
                 .area = "-"};
    return t;
  }();
  return table;
}

// A terminal's usual width or more never wraps a help line.
constexpr std::size_t kHelpWidth = 120;
constexpr std::size_t kSummaryColumn = 28;

// One command's lines: its usage, wrapped between words within kHelpWidth
// (the lines after the first indented further), then its summary.
std::string commandText(const Command& command) {
  // line starts with only spaces, and stays that way after a wrap, so the first word on each line
  // gets no leading space. A word that would push the line past kHelpWidth flushes it and starts a
  // six-space indented line.
  std::string text, line = "  ";
  std::size_t at = 0;
  while (at < command.usage.size()) {
    std::size_t end = command.usage.find(' ', at);
    if (end == std::string::npos) end = command.usage.size();
    const std::string_view word(command.usage.data() + at, end - at);
    const bool first = line.find_first_not_of(' ') == std::string::npos;
    if (!first && line.size() + 1 + word.size() > kHelpWidth) {
      text += line + "\n";
      line = "      ";
    } else if (!first) {
      line += ' ';
    }
    line += word;
    at = end + 1;
  }
  // The summary is padded to column 28, or given two spaces when the usage already reaches it. For
  // "help [AREA]" the line is 13 characters, so the gap is 15. If the summary would overflow, it
  // moves to its own line, indented 28.
  const std::size_t gap = line.size() < kSummaryColumn ? kSummaryColumn - line.size() : 2;
  if (line.size() + gap + command.summary.size() > kHelpWidth) {
    text += line + "\n";
    line = std::string(kSummaryColumn, ' ');
  } else {
    line.append(gap, ' ');
  }
  return text + line + command.summary + "\n";
}

std::string areaText(const Area& area) {
  std::string text = std::string(area.name) + ": " + area.title + "\n";
  for (auto& [name, command] : commands())
    if (command.area == area.name) text += commandText(command);
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (auto& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

}  // namespace

std::vector<std::string> SessionController::areas() {
  std::vector<std::string> names;
  for (const Area& area : areaList()) names.push_back(area.name);
  return names;
}

CommandResult SessionController::help(const Args& a) {
  // a[0] is "help" itself, so at most one area may follow it.
  if (a.size() > 2) return malformed("usage: help [AREA]");
  if (a.size() == 2) {
    const auto& list = areaList();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const Area& area) { return a[1] == area.name; });
    if (it == list.end())
      return malformed("unknown area '" + a[1] + "'; areas: " + joined(areas()));
    return done(areaText(*it));
  }
  std::string text =
      "usage: tollwick-session COMMAND [ARGS] | play FILE | help [AREA]\n"
      "Inspection commands take --json. They, and the commands that change the\n"
      "machine itself, also work on the saved machine when no agent runs.\n"
      "play FILE runs a scripted session on the virtual clock: one command a line,\n"
      "with 'say TEXT', 'expect LOG LINE', 'expect-output TEXT' (--last: the last\n"
      "command only), 'launch', 'quit' and 'wait SECONDS'; it needs a session\n"
      "folder no agent runs in (tour/tour.play is one).\n";
  for (const Area& area : areaList()) text += "\n" + areaText(area);
  return done(text);
}

std::string SessionController::commandList() {
  std::vector<std::string> names;
  for (auto& [name, command] : commands()) names.push_back(name);
  return "commands: " + joined(names) + " ('help' shows their arguments)";
}

bool SessionController::isKnown(const Args& a) {
  return !a.empty() && commands().count(a[0]) > 0;
}

bool SessionController::isInspection(const Args& a) {
  if (a.empty()) return false;
  auto it = commands().find(a[0]);
  // A command whose table entry has no inspects predicate counts as no inspection; changesMachine
  // below follows the same rule.
  return it != commands().end() && it->second.inspects && it->second.inspects(a);
}

bool SessionController::changesMachine(const Args& a) {
  if (a.empty()) return false;
  auto it = commands().find(a[0]);
  return it != commands().end() && it->second.changesMachine && it->second.changesMachine(a);
}

CommandResult SessionController::run(const Args& a) {
  if (a.empty()) return malformed("no command; " + commandList());
  auto it = commands().find(a[0]);
  if (it == commands().end()) return malformed("unknown command '" + a[0] + "'; " + commandList());
  // Taken before the run, so any refusal made during this command changes the count.
  const std::uint64_t refusals = session_.refusals();
  CommandResult result = it->second.run(session_, a);
  // Failed commands and inspections return without saving anything.
  if (result.status != 0 || isInspection(a)) return result;
  std::string why;
  // A change to the machine that is not on disk is lost at the next start;
  // one refused at the machine file's limit was undone, whoever saved it.
  bool kept = session_.keepChanges(&why);
  // A refusal during the command overrides keepChanges, even when the save itself succeeded, and
  // its reason replaces why.
  if (session_.refusals() != refusals) {
    kept = false;
    why = session_.lastRefusal();
  }
  // Only commands that change the machine fail when the change is not kept; others keep their
  // result. The failure still carries afterReply and delivered, so the caller waits for delivery
  // and runs the follow-up as before.
  if (!kept && changesMachine(a)) {
    CommandResult failed = fail(1, "the change could not be kept: " + why);
    failed.afterReply = std::move(result.afterReply);
    failed.delivered = std::move(result.delivered);
    return failed;
  }
  return result;
}

}  // namespace tollwick::tools
