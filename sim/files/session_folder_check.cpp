#include "sim/files/session_folder_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/posix/checked_folder.h"
#include "sim/files/safe_file.h"

namespace tollwick::sim {

namespace {

// What lies inside the session folder must not be a link.
// missingOk: a folder not made yet is no problem.
std::optional<std::string> folderProblem(const std::string& path, bool missingOk = false) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (missingOk && errno == ENOENT) return std::nullopt;
    return path + ": " + std::strerror(errno);
  }
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
  if (st.st_uid != ::geteuid()) return path + " belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " can be written by others";
  return std::nullopt;
}

std::optional<std::string> fileProblem(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;  // made by the session itself
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
  if (st.st_uid != ::geteuid()) return path + " belongs to another user";
  return std::nullopt;
}

// A link at the session folder's name: only this user's, in a folder where no
// one else can replace it.
std::optional<std::string> linkProblem(const std::string& path, const struct stat& link) {
  if (link.st_uid != ::geteuid()) return path + " is a symbolic link of another user";
  std::string above = std::filesystem::path(path).parent_path().string();
  struct stat st {};
  if (::stat(above.empty() ? "." : above.c_str(), &st) != 0)
    return above + ": " + std::strerror(errno);
  const bool othersMayRename = st.st_uid != ::geteuid()
                                   ? (st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)
                                   : (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersMayRename) return path + " is a symbolic link in a folder others can change";
  return std::nullopt;
}

}  // namespace

namespace {

std::optional<std::string> findProblem(const SessionFolder& paths, bool missingOk) {
  if (auto problem = folderProblem(paths.home)) return problem;
  for (const std::string& folder :
       {paths.home + "/Library", paths.preferences, paths.downloads, paths.stateFolder}) {
    if (auto problem = folderProblem(folder, missingOk)) return problem;
  }
  // Not the control socket nor the agent's lock: the agent that takes the
  // lock moves aside whatever else is at their names.
  for (const std::string& file : {paths.systemLog, paths.machineState, paths.hidJournal,
                                  paths.appDefaults, paths.globalDefaults}) {
    if (auto problem = fileProblem(file)) return problem;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> sessionFolderProblem(const SessionFolder& paths) {
  return findProblem(paths, false);
}

std::optional<std::string> prepareSessionFolder(std::string& home) {
  namespace fs = std::filesystem;
  if (home.empty()) return std::string("no session folder");
  struct stat st {};
  if (::lstat(home.c_str(), &st) != 0) {
    if (errno != ENOENT) return home + ": " + std::strerror(errno);
    // Made with every missing folder above it, each private whatever the
    // umask, and only where nothing on the way could be changed by others.
    std::string why;
    if (!platform::posix::openCheckedFolder(home, platform::posix::MakeMissing::yes, why))
      return home + ": " + why;
    if (::lstat(home.c_str(), &st) != 0) return home + ": " + std::strerror(errno);
  }
  if (S_ISLNK(st.st_mode)) {
    if (auto problem = linkProblem(home, st)) return problem;
  }
  char* real = ::realpath(home.c_str(), nullptr);
  if (!real) return home + ": " + std::strerror(errno);
  std::string resolved = real;
  std::free(real);
  // Every folder on the way, not only the last: one that others could change
  // could swap the session folder for another of this user's.
  std::string why;
  if (!platform::posix::openCheckedFolder(resolved, platform::posix::MakeMissing::no, why))
    return home + ": " + why;
  SessionFolder paths(resolved);
  // Checked before anything is made inside it, so a refused folder is left as it was.
  if (auto found = findProblem(paths, true)) return found;
  if (!paths.makeFolders(why)) return why;
  if (auto problem = sessionFolderProblem(paths)) return problem;
  home = resolved;
  return std::nullopt;
}

}  // namespace tollwick::sim
