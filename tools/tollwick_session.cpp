// The session client: drives the agent running in a session folder, inspects
// the machine (also from its saved state when no agent runs), and plays
// scripted sessions on the virtual clock.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/files/session_folder_check.h"
#include "sim/session.h"
#include "sim/store/plist_file.h"
#include "tools/agent_lock.h"
#include "tools/control_client.h"
#include "tools/cpu_affinity.h"
#include "tools/play_harness.h"
#include "tools/session_controller.h"

namespace {

using namespace tollwick;

int report(const tools::CommandResult& result) {
  std::cout << result.out << std::flush;
  if (!result.err.empty()) std::cerr << "tollwick-session: " << result.err << "\n";
  return result.status;
}

// A saved machine that is there but cannot be read: the path and the reason.
// Without this the client would show a fresh machine in its place.
std::optional<std::string> unreadableMachine(const sim::SessionFolder& paths) {
  namespace fs = std::filesystem;
  const fs::path file = paths.machineState;
  for (const fs::path& p : {fs::path(paths.home), file.parent_path(), file}) {
    std::error_code ec;
    const bool folder = fs::is_directory(p, ec);
    if (!fs::exists(p, ec)) continue;
    if (::access(p.c_str(), folder ? R_OK | X_OK : R_OK) != 0)
      return p.string() + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

// Inspection of the saved machine (which only reads it), or a change to it:
// no agent needed.
int runWithoutAgent(const sim::SessionFolder& paths, const std::vector<std::string>& args) {
  if (auto problem = unreadableMachine(paths)) {
    std::cerr << "tollwick-session: cannot read the saved machine: " << *problem << "\n";
    return 1;
  }
  auto options = sim::SessionOptions::scripted(paths.home);
  options.readOnly = tools::SessionController::isInspection(args);
  // A change holds the machine file's lock from its read to its write, so
  // that changes made at once by other clients are neither lost nor given
  // the same ids.
  std::optional<sim::PlistFile::Hold> hold;
  if (!options.readOnly) {
    std::string why;
    if (!paths.makeFolders(why)) {
      std::cerr << "tollwick-session: cannot make the session folder: " << why << "\n";
      return 1;
    }
    hold.emplace(sim::PlistFile(paths.machineState));
    if (!hold->held()) {
      std::cerr << "tollwick-session: " << hold->why() << "\n";
      return 1;
    }
  }
  sim::Session session(options);
  tools::SessionController controller(session);
  auto result = controller.run(args);
  awaitDelivery(result);
  return report(result);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help needs no session folder.
  if (args.empty()) {
    report(tools::SessionController::help({"help"}));
    return 2;
  }
  if (args[0] == "--help" || args[0] == "help") {
    args[0] = "help";
    return report(tools::SessionController::help(args));
  }
  std::string home = sim::defaultSessionFolder();
  if (auto problem = sim::prepareSessionFolder(home)) {
    std::cerr << "tollwick-session: refusing the session folder " << home << ": " << *problem
              << "\n";
    return 2;
  }
  sim::SessionFolder paths(home);
  if (args[0] == "play") {
    if (args.size() != 2) {
      std::cerr << "tollwick-session: usage: play FILE\n";
      return 2;
    }
    if (tools::agentLockHeld(paths.agentLock)) {
      std::cerr << "tollwick-session: an agent runs in " << paths.home
                << "; play a scripted session in another TOLLWICK_HOME\n";
      return 2;
    }
    // Before the session starts a thread: they all share the one CPU.
    tools::keepToOneCpu();
    tools::PlayHarness harness(paths.home, sim::bundleBesideExecutable(), std::cout, std::cerr);
    return harness.runFile(args[1]);
  }
  // Named alike with or without an agent.
  if (!tools::SessionController::isKnown(args)) {
    std::cerr << "tollwick-session: unknown command '" << args[0] << "'; "
              << tools::SessionController::commandList() << "\n";
    return 2;
  }
  // A picture named from here goes here, wherever the agent runs.
  std::string why;
  if (!tools::picturePathsFromHere(args, why)) {
    std::cerr << "tollwick-session: " << why << "\n";
    return 2;
  }
  // An agent being launched listens once its launch is over.
  tools::awaitLaunches(paths.agentLock);
  if (auto reply = tools::sendCommand(paths.socket, args)) return report(*reply);
  if (tools::agentLockHeld(paths.agentLock)) {
    std::cerr << "tollwick-session: the agent in " << paths.home << " does not answer\n";
    return 2;
  }
  if (tools::SessionController::changesMachine(args)) return runWithoutAgent(paths, args);
  if (tools::SessionController::isInspection(args)) return runWithoutAgent(paths, args);
  std::cerr << "tollwick-session: no agent is running in " << paths.home << "\n";
  return 2;
}
