// The lock that makes one agent per session folder. Any thread.
#pragma once

#include <string>

namespace tollwick::tools {

// Takes the lock for the life of the process (the kernel drops it when the
// process ends); false when another agent holds it.
bool takeAgentLock(const std::string& path);
// Whether an agent holds the lock now.
bool agentLockHeld(const std::string& path);

}  // namespace tollwick::tools
