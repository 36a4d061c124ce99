// The session's control surface as commands: what `tollwick-session` sends to
// a running agent and what `play` feeds its scripted agent. Each command plays
// the user or the hardware, or inspects the machine. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/session.h"

namespace tollwick::tools {

struct CommandResult {
  int status = 0;  // 0 done, 1 failed, 2 malformed
  std::string out;
  std::string err;  // one line
  // Runs after the reply has been sent (quit).
  std::function<void()> afterReply;
};

class SessionController {
 public:
  explicit SessionController(sim::Session& session) : session_(session) {}

  CommandResult run(const std::vector<std::string>& args);

  // Commands that only read, and so also work from the saved machine state
  // when no agent runs.
  static bool isInspection(const std::vector<std::string>& args);
  // Commands another process performs on files alone (no agent needed).
  static bool isFileCommand(const std::vector<std::string>& args);

  static std::string usage();

 private:
  using Args = std::vector<std::string>;
  CommandResult state(const Args& a);
  CommandResult app(const Args& a);
  CommandResult permission(const Args& a);
  CommandResult defaults(const Args& a);
  CommandResult pref(const Args& a);
  CommandResult scroll(const Args& a);
  CommandResult events(const Args& a);
  CommandResult taps(const Args& a);
  CommandResult simple(const Args& a);
  CommandResult naturalScrolling(const Args& a);
  CommandResult layout(const Args& a);
  CommandResult debugLog(const Args& a);
  CommandResult disableTap(const Args& a);
  CommandResult connect(const Args& a);
  CommandResult disconnect(const Args& a);
  CommandResult hidState(const Args& a);
  CommandResult fault(const Args& a);

  sim::Session& session_;
};

// Parses "-bool|-float|-int|-string VALUE" into a value; none when malformed.
std::optional<platform::Value> parseTypedValue(const std::string& type, const std::string& text);

}  // namespace tollwick::tools
