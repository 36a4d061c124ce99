// The names of the files and folders a session keeps in its session folder.
// Immutable once made; any thread.
#pragma once

#include <string>

namespace tollwick::sim {

struct SessionFolder {
  // The agent's own preferences domain, which names its defaults file.
  static constexpr const char* kAppDomain = "org.tollwick.Tollwick";

  // Names only: nothing is made on disk.
  explicit SessionFolder(const std::string& home);
  // Makes the missing folders (mode 0700), never through a link, never
  // changing the mode of one that exists. False with why.
  bool makeFolders(std::string& why) const;
  std::string home;
  std::string preferences;     // Library/Preferences
  std::string appDefaults;     // the agent's own domain file
  std::string globalDefaults;  // .GlobalPreferences.plist
  std::string downloads;
  std::string stateFolder;  // the machine's own state
  std::string machineState;
  std::string hidJournal;  // HID writes since the machine file was last written
  std::string socket;
  std::string agentLock;
  std::string systemLog;
};

}  // namespace tollwick::sim
