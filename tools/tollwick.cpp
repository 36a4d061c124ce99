// The agent in a simulated macOS session on $TOLLWICK_HOME (or the default
// session folder), on the real clock. A second agent on the same folder tells
// the running one that the application was opened again, and exits.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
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
  std::string home = sim::defaultSessionHome();
  if (auto problem = sim::prepareSessionFolder(home)) {
    std::cerr << "tollwick: refusing the session folder " << home << ": " << *problem << "\n";
    return 1;
  }
  sim::SessionPaths paths(home);
  auto lock = tools::takeAgentLock(paths.agentLock);
  if (lock.outcome == tools::AgentLock::Outcome::failed) {
    std::cerr << "tollwick: cannot use the session folder " << home << ": " << lock.error << "\n";
    return 1;
  }
  if (lock.outcome == tools::AgentLock::Outcome::held) {
    auto reply = tools::sendCommand(paths.socket, {"reopen"});
    if (reply && reply->status == 0) return 0;
    std::cerr << "tollwick: another agent holds " << home << " but "
              << (reply ? reply->err : std::string("does not answer")) << "\n";
    return 1;
  }
  int listenFd = tools::ControlServer::listenOn(paths.socket);
  sim::SessionOptions options;
  options.home = home;
  options.clockMode = sim::SessionClock::Mode::real;
  options.logToStderr = true;
  options.live = true;
  options.bundlePath = sim::bundleBesideExecutable();
  // std::exit skips the session's destructor, which joins the threads it
  // started; join them here (termination has stopped the taps' run loops) so
  // that none ends the process finished but unjoined.
  sim::Session* running = nullptr;
  options.onExit = [&running](int status) {
    if (running) {
      running->hand.stop();
      running->threads.joinAll();
    }
    std::fflush(nullptr);
    std::exit(status);
  };
  sim::Session session(options);
  running = &session;
  tools::ControlServer server(session);
  if (!server.start(listenFd))
    std::cerr << "tollwick: no control socket at " << paths.socket << "\n";
  // The launch Apple event is handled during the launch only.
  session.appleEvents.setLaunchedAsLoginItem(loginItem);
  session.appleEvents.setHandlingLaunch(true);
  session.mainLoop.async([&session] { session.appleEvents.setHandlingLaunch(false); });
  runTollwick(session.platform());
  return 0;
}
