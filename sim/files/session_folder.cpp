/*
 * Derives every session path from the home folder and creates the folders that hold them.
 */
#include "sim/files/session_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sim/files/safe_file.h"

namespace tollwick::sim {

namespace fs = std::filesystem;

// appDefaults, globalDefaults and the state files are built from the members preferences and
// stateFolder, which relies on those being initialised first in member declaration order.
SessionFolder::SessionFolder(const std::string& h)
    : home(h),
      preferences(h + "/Library/Preferences"),
      appDefaults(preferences + "/" + kAppDomain + ".plist"),
      globalDefaults(preferences + "/.GlobalPreferences.plist"),
      downloads(h + "/Downloads"),
      stateFolder(h + "/.session"),
      machineState(stateFolder + "/machine.plist"),
      hidJournal(stateFolder + "/hid.journal"),
      socket(stateFolder + "/control.sock"),
      agentLock(stateFolder + "/agent.lock"),
      systemLog(h + "/system.log") {}

bool SessionFolder::makeFolders(std::string& why) const {
  std::error_code ec;
  // home itself is made directly with mkdir and not checked like the folders below it; EEXIST from
  // a concurrent creation is accepted.
  if (!fs::exists(home, ec) && ::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) {
    why = home + ": " + std::strerror(errno);
    return false;
  }
  // Each is made inside home by sim::makeFolders, which refuses links and folders that are not
  // this user's.
  for (const auto& folder : {preferences, downloads, stateFolder}) {
    std::string reason;
    if (!sim::makeFolders(home, folder, reason)) {
      why = home + ": " + reason;
      return false;
    }
  }
  return true;
}

}  // namespace tollwick::sim
