// The agent in a simulated macOS session on $TOLLWICK_HOME (or the default
// session folder), on the real clock. A second agent on the same folder tells
// the running one that the application was opened again, and exits.
#include <climits>
#include <iostream>
#include <string>

#include "app/tollwick_app.h"
#include "sim/files/session_folder_check.h"
#include "sim/session.h"
#include "tools/agent_lock.h"
#include "tools/control_client.h"
#include "tools/control_server.h"

int main(int argc, char** argv) {
  using namespace tollwick;
  sim::SessionSignals::blockTermination();
  // --login-item: started by the system at login, as a login item.
  const bool loginItem = argc == 2 && std::string(argv[1]) == "--login-item";
  if (argc > 2 || (argc == 2 && !loginItem)) {
    std::cerr << "usage: tollwick [--login-item]\n";
    return 2;
  }
  std::string home = sim::defaultSessionFolder();
  if (auto problem = sim::prepareSessionFolder(home)) {
    std::cerr << "tollwick: refusing the session folder " << home << ": " << *problem << "\n";
    return 1;
  }
  sim::SessionFolder paths(home);
  // An agent that was quitting when this one found it is gone by the next try.
  tools::AgentLock lock;
  for (int attempt = 0; attempt < 3; ++attempt) {
    lock = tools::takeAgentLock(paths);
    for (const std::string& note : lock.notes) std::cerr << "tollwick: " << note << "\n";
    if (lock.outcome == tools::AgentLock::Outcome::failed) {
      std::cerr << "tollwick: cannot use the session folder " << home << ": " << lock.error << "\n";
      return 1;
    }
    if (lock.outcome == tools::AgentLock::Outcome::taken) break;
    auto reply = tools::sendCommand(paths.socket, {"reopen"});
    if (reply && reply->status == 0) return 0;
    if (reply || tools::agentLockHeld(paths.agentLock)) {
      std::cerr << "tollwick: another agent holds " << home << " but "
                << (reply ? reply->err : std::string("does not answer")) << "\n";
      return 1;
    }
  }
  if (lock.outcome != tools::AgentLock::Outcome::taken) {
    std::cerr << "tollwick: agents keep starting and ending in " << home << "\n";
    return 1;
  }
  sim::UniqueFd listenFd = std::move(lock.listening);
  sim::SessionOptions options;
  options.home = home;
  options.clockMode = sim::SessionClock::Mode::real;
  options.logToStderr = true;
  options.live = true;
  options.bundlePath = sim::bundleBesideExecutable();
  // Termination stops the main loop, so the application's run() returns and
  // main ends normally: the agent, the control server (which removes its
  // socket), the session (which joins every thread it started) and the lock
  // go in that order.
  int exitStatus = 0;
  options.onExit = [&exitStatus](int status) { exitStatus = status; };
  sim::Session session(options);
  tools::ControlServer server(session);
  if (!server.start(std::move(listenFd)))
    std::cerr << "tollwick: no control socket at " << paths.socket << "\n";
  // The launch Apple event is handled during the launch only.
  session.appleEvents.setLaunchedAsLoginItem(loginItem);
  session.appleEvents.setHandlingLaunch(true);
  session.mainLoop.async([&session] { session.appleEvents.setHandlingLaunch(false); });
  auto agent = runTollwick(session.platform());
  return exitStatus;
}
