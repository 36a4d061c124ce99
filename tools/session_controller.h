// The session's control surface as commands: what `tollwick-session` sends to
// a running agent and what `play` feeds its scripted agent. Each command plays
// the user or the hardware, or inspects the machine; the commands themselves
// live in tools/commands/, one file an area, and each says in its table entry
// whether it inspects or changes the machine. Main thread.
#pragma once

#include <string>
#include <vector>

#include "tools/command.h"

namespace tollwick::tools {

class SessionController {
 public:
  explicit SessionController(sim::Session& session) : session_(session) {}

  CommandResult run(const std::vector<std::string>& args);

  // Commands that only read, and so also work from the saved machine state
  // when no agent runs.
  static bool isInspection(const std::vector<std::string>& args);
  // Commands that change the machine: they also work on the saved machine
  // when no agent runs, and the next agent finds it so.
  static bool changesMachine(const std::vector<std::string>& args);

  // "help [AREA]": every command by area, one a line, or one area's; an
  // unknown area is malformed and names the areas.
  static CommandResult help(const std::vector<std::string>& args);
  // The areas, as tools/commands/ names them, in the order help shows them.
  static std::vector<std::string> areas();
  // One line naming every command, for a refusal.
  static std::string commandList();
  // The first argument names a command of this controller.
  static bool isKnown(const std::vector<std::string>& args);

 private:
  sim::Session& session_;
};

}  // namespace tollwick::tools
