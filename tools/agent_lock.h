// The lock that makes one agent per session folder. Any thread.
#pragma once

#include <string>

#include "sim/files/unique_fd.h"

namespace tollwick::tools {

struct AgentLock {
  enum class Outcome { taken, held, failed };
  Outcome outcome = Outcome::failed;
  std::string error{};  // failed: what went wrong
  // taken: held until these close (with the lock, or when the process ends).
  sim::UniqueFd file{};
  sim::UniqueFd name{};
};

// Takes the lock while the result lives: an flock on the lock file and a
// name in the abstract socket namespace derived from its path, which nobody
// can delete from under the agent, so a removed lock file or folder still
// keeps a second agent out.
AgentLock takeAgentLock(const std::string& path);
// Whether an agent holds the lock now.
bool agentLockHeld(const std::string& path);

}  // namespace tollwick::tools
