/*
 * Checks a session's folders and files before use and returns the first problem found as a
 * message, or none. The home folder is checked with stat, so it may be reached through a link. The
 * Library, preferences, downloads and state folders are checked with lstat, so a link there is
 * refused. Each must be a folder owned by the effective user and not writable by group or others.
 * The session's files are checked only when present: none may be a link or belong to another user.
 */
#include "sim/session_folder_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tollwick::sim {

namespace {

// follow: the session folder itself may be reached through a link of the
// user's; what lies inside it must not be a link.
std::optional<std::string> folderProblem(const std::string& path, bool follow) {
  struct stat st {};
  // stat reports on a link's target, lstat on the link itself; only the home folder is checked
  // with follow set.
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return path + ": " + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
  if (st.st_uid != ::geteuid()) return path + " belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " can be written by others";
  return std::nullopt;
}

std::optional<std::string> fileProblem(const std::string& path) {
  struct stat st {};
  // Any lstat failure, a missing file included, counts as no problem.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;  // made by the session itself
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
  if (st.st_uid != ::geteuid()) return path + " belongs to another user";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> sessionFolderProblem(const SessionPaths& paths) {
  if (auto problem = folderProblem(paths.home, true)) return problem;
  for (const std::string& folder :
       {paths.home + "/Library", paths.preferences, paths.downloads, paths.stateFolder}) {
    if (auto problem = folderProblem(folder, false)) return problem;
  }
  for (const std::string& file : {paths.socket, paths.agentLock, paths.systemLog,
                                  paths.machineState, paths.appDefaults, paths.globalDefaults}) {
    if (auto problem = fileProblem(file)) return problem;
  }
  return std::nullopt;
}

}  // namespace tollwick::sim
