/*
 * Opens a folder by walking its path one name at a time from the root with openat and O_NOFOLLOW,
 * checking each folder's owner and write bits on the way and, when asked, making missing folders
 * with mode 0700. Symbolic links are resolved by hand: the target replaces the link's name in
 * front of the names still to walk, and the walk restarts at the root, so every folder of the new
 * path is checked again. A failure returns an empty UniqueFd with `why` set to the path so far and
 * its reason; success returns the last folder's descriptor.
 */
#include "platform/posix/checked_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace tollwick::platform::posix {

namespace {

constexpr int kMaxLinks = 32;

// Drops empty and "." names, and ".." removes the name before it, or nothing at the root:
// "/a//b/../c/." gives a, c. Walking to start == size keeps a final name that has no slash after
// it.
std::deque<std::string> namesOf(const std::string& path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string name = path.substr(start, slash - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(std::move(name));
    }
    start = slash + 1;
  }
  return names;
}

// The walked names as an absolute path, "/" when there are none.
std::string joined(const std::vector<std::string>& done) {
  std::string out;
  for (const auto& name : done) out += "/" + name;
  return out.empty() ? "/" : out;
}

// Empty when getcwd fails, leaving its errno for the caller.
std::string workingFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
  return {};
}

// A folder passed on the way: root's or this user's (this user's only when
// the folder above is sticky and open to others), and others may not write
// it unless it is sticky. Sets nextMustBeOurs for a sticky one.
std::string wayProblem(const struct stat& st, bool mustBeOurs, bool& nextMustBeOurs) {
  // Root's folders pass unless the folder above was sticky and open to others.
  const uid_t me = ::geteuid();
  if (st.st_uid != me && (mustBeOurs || st.st_uid != 0)) return " belongs to another user";
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(st.st_mode & S_ISVTX)) return " can be written by others";
  // Only a sticky folder gets here with othersWrite set: others could have made the next folder in
  // it, so that one must be ours.
  nextMustBeOurs = othersWrite;
  return {};
}

// The folder opened must be ours, even where root owns it, and no sticky bit excuses group or
// others writing it.
std::string lastProblem(const struct stat& st) {
  if (st.st_uid != ::geteuid()) return " belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return " can be written by others";
  return {};
}

}  // namespace

UniqueFd openCheckedFolder(const std::string& path, MakeMissing make, std::string& why) {
  if (path.empty()) {
    why = "no folder given";
    return {};
  }
  std::string full = path;
  // A relative path is taken from the working folder, so that it too is walked from the root.
  if (full.front() != '/') {
    std::string here = workingFolder();
    if (here.empty()) {
      why = std::string("the working folder: ") + std::strerror(errno);
      return {};
    }
    full = here + "/" + full;
  }
  std::deque<std::string> names = namesOf(full);
  std::vector<std::string> done;
  UniqueFd at;
  bool mustBeOurs = false;
  int links = 0;
  // For "/" alone there are no names, so the root is checked as the last folder.
  auto restartAtRoot = [&]() -> bool {
    done.clear();
    mustBeOurs = false;
    at.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!at || ::fstat(at.get(), &st) != 0) {
      why = std::string("/: ") + std::strerror(errno);
      return false;
    }
    std::string problem = names.empty() ? lastProblem(st) : wayProblem(st, false, mustBeOurs);
    if (!problem.empty()) why = "/" + problem;
    return problem.empty();
  };
  if (!restartAtRoot()) return {};
  while (!names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    const std::string shown = joined(done) + (done.empty() ? "" : "/") + name;
    struct stat st {};
    bool made = false;
    if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || make == MakeMissing::no) {
        why = shown + ": " + std::strerror(errno);
        return {};
      }
      // EEXIST means the folder appeared since fstatat; the openat and checks below still judge
      // it.
      made = ::mkdirat(at.get(), name.c_str(), 0700) == 0;
      if (!made && errno != EEXIST) {
        why = shown + ": " + std::strerror(errno);
        return {};
      }
    } else if (S_ISLNK(st.st_mode)) {
      // The folder holding it is one others cannot change, or a sticky one
      // where only the link's owner can.
      if (st.st_uid != ::geteuid() && (mustBeOurs || st.st_uid != 0)) {
        why = shown + " is a symbolic link of another user";
        return {};
      }
      // Counts every link of the walk, across restarts, so a loop of links ends with ELOOP.
      if (++links > kMaxLinks) {
        why = shown + ": " + std::strerror(ELOOP);
        return {};
      }
      std::vector<char> target(PATH_MAX + 1);
      // readlinkat adds no terminator; only `length` bytes are used.
      ssize_t length = ::readlinkat(at.get(), name.c_str(), target.data(), target.size() - 1);
      if (length < 0) {
        why = shown + ": " + std::strerror(errno);
        return {};
      }
      std::string rest;
      for (const auto& n : names) rest += "/" + n;
      std::string to(target.data(), std::size_t(length));
      // A relative target is taken from the folder holding the link.
      names = namesOf((to.front() == '/' ? to : joined(done) + "/" + to) + rest);
      if (!restartAtRoot()) return {};
      continue;
    }
    // O_NOFOLLOW makes a link put here after fstatat fail with ELOOP instead of being followed.
    UniqueFd next(
        ::openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      int err = errno;
      why = err == ELOOP     ? shown + " is a symbolic link"
            : err == ENOTDIR ? shown + " is not a folder"
                             : shown + ": " + std::strerror(err);
      return {};
    }
    if (::fstat(next.get(), &st) != 0) {
      why = shown + ": " + std::strerror(errno);
      return {};
    }
    // The umask may have taken bits away, or left group and others in.
    if (made && st.st_uid == ::geteuid() && ::fchmod(next.get(), 0700) == 0)
      st.st_mode = S_IFDIR | 0700;
    // mustBeOurs is read for this folder and then set for the next one.
    std::string problem = names.empty() ? lastProblem(st) : wayProblem(st, mustBeOurs, mustBeOurs);
    if (!problem.empty()) {
      why = shown + problem;
      return {};
    }
    done.push_back(name);
    at = std::move(next);
  }
  return at;
}

}  // namespace tollwick::platform::posix
