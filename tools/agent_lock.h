// The lock that makes one agent per session folder, and the control socket
// that comes with it. Any thread.
//
// The lock is `agent.lock` in the session's own checked folder, a file only
// this user can open, held by open-file-description locks on two bytes:
//   byte 0  the agent: held for the agent's life;
//   byte 1  the launch: held by one launching process at a time, from before
//           it looks at byte 0 until the agent that took byte 0 listens on
//           its control socket.
// So a launch that finds the agent there always finds it listening, and
// agents started together settle on one. The kernel lets go of both with
// the process, however it ends.
#pragma once

#include <string>
#include <vector>

#include "sim/files/session_folder.h"
#include "sim/files/unique_fd.h"

namespace tollwick::tools {

struct AgentLock {
  enum class Outcome { taken, held, failed };
  Outcome outcome = Outcome::failed;
  std::string error{};               // failed: what went wrong
  std::vector<std::string> notes{};  // what was found in the way and kept aside
  // taken: the lock, held until it closes (with the result, or when the
  // process ends), and the control socket, listening; none when it could not
  // be made (the agent still runs, without one).
  sim::UniqueFd file{};
  sim::UniqueFd listening{};
};

// Takes the lock and listens on the session's control socket. Anything at
// the lock's or the socket's name that is not this user's private file (or
// socket) is moved aside first. Held too when the lock was taken but an
// agent of this user answers on the socket: one whose lock file was removed.
AgentLock takeAgentLock(const sim::SessionFolder& folder);
// Whether an agent holds the lock now.
bool agentLockHeld(const std::string& path);
// Blocks while an agent is being launched on the folder (until it listens,
// or has gone).
void awaitLaunches(const std::string& path);

}  // namespace tollwick::tools
