// Runs a scripted session: an agent on the virtual clock inside this process,
// fed one command a line. Lines before `launch` prepare the machine; `launch
// [--login-item]` starts the agent; `wait SECONDS` advances time; `quit` and
// `signal TERM|INT|HUP` end it; a later `launch` starts it again on the same
// machine. `expect TEXT` / `expect-not TEXT` check the agent's log,
// `expect-output TEXT` the previous command's output (for `quit`, `signal`
// and `wait`: "agent exited with status N" once the agent ended); `mark` starts a new
// window of log lines for the expectations; `say TEXT` narrates.
// Every other line is a session command. Main thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/session_controller.h"

namespace tollwick {
class AppDelegate;
}  // namespace tollwick

namespace tollwick::tools {

class PlayHarness {
 public:
  PlayHarness(std::string home, std::string bundlePath, std::ostream& out, std::ostream& err);
  ~PlayHarness();

  // 0 when every line ran and every expectation held; 1 when one did not;
  // 2 for an unreadable file or a malformed line.
  int runFile(const std::string& path);
  int runLine(const std::string& line);

  static constexpr std::size_t kMaxLine = 64 * 1024;

 private:
  sim::Session& session();
  int launch(const std::vector<std::string>& words);
  int endAgent(const std::string& how, int signo);
  int expect(const std::string& text, bool present, bool last);
  void runDue();

  std::string home_;
  std::string bundlePath_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<sim::Session> session_;
  std::unique_ptr<AppDelegate> agent_;
  bool exited_ = false;
  std::uint64_t lastUptime_ = 0;  // where the next session's (continuous) clock starts
  std::string lastOutput_;
  // Messages since the last mark, across launches; any thread may log.
  std::mutex loggedMutex_;
  std::vector<std::string> logged_;
  // Lines logged since the last command began, bounded.
  static constexpr size_t kLastLines = 10000;
  std::vector<std::string> loggedByLast_;
  int missed_ = 0;
  int met_ = 0;
};

// Splits a line into words; "double quotes" keep spaces.
std::vector<std::string> splitWords(const std::string& line);

}  // namespace tollwick::tools
