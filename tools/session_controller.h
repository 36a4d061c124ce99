// The session's control surface as commands: what `tollwick-session` sends to
// a running agent and what `play` feeds its scripted agent. Each command plays
// the user or the hardware, or inspects the machine; the commands themselves
// live in tools/commands/, one file an area. Main thread.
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
  // when no agent runs, and the next agent finds it so. The one list of them.
  static bool changesMachine(const std::vector<std::string>& args);

  static std::string usage();
  // The first argument names a command of this controller.
  static bool isKnown(const std::vector<std::string>& args);

 private:
  sim::Session& session_;
};

}  // namespace tollwick::tools
