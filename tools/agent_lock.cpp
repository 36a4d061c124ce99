#include "tools/agent_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/files/kept_aside.h"
#include "sim/files/safe_file.h"
#include "tools/control_client.h"
#include "tools/control_server.h"

namespace tollwick::tools {

namespace {

constexpr off_t kAgentByte = 0;
constexpr off_t kLaunchByte = 1;
// Moving aside and making anew, against others doing the same at once.
constexpr int kAttempts = 8;

bool setLock(int fd, short type, off_t byte, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Whether fd is still the file at path: not moved aside or removed since.
bool stillAt(int fd, const std::string& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The lock file: a regular file of this user's that no one else may open, so
// that no one else can hold a range of it. Anything else at its name is
// moved aside, and noted, when notes is given; otherwise it is not opened.
sim::OpenedFile openLock(const std::string& path, int flags, std::vector<std::string>* notes) {
  for (int attempt = 0;; ++attempt) {
    sim::OpenedFile lock = sim::openRegular(path, flags);
    struct stat st {};
    if (lock.status == sim::OpenedFile::Status::ok && ::fstat(lock.fd.get(), &st) == 0 &&
        (st.st_mode & 077) != 0) {
      lock.status = sim::OpenedFile::Status::refused;
      lock.why = "it is open to others";
      lock.fd.reset();
    }
    if (lock.status != sim::OpenedFile::Status::refused || !notes || attempt == kAttempts)
      return lock;
    std::string aside, why;
    if (!sim::moveAside(path, aside, why)) {
      lock.status = sim::OpenedFile::Status::failed;
      lock.why = lock.why + "; cannot move it aside: " + why;
      return lock;
    }
    // Empty when another launch moved it first.
    if (!aside.empty()) notes->push_back(path + " " + lock.why.substr(3) + "; kept as " + aside);
  }
}

AgentLock failed(std::string error, std::vector<std::string> notes) {
  return {
      .outcome = AgentLock::Outcome::failed, .error = std::move(error), .notes = std::move(notes)};
}

}  // namespace

AgentLock takeAgentLock(const sim::SessionFolder& folder) {
  const std::string& path = folder.agentLock;
  std::vector<std::string> notes;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    sim::OpenedFile lock = openLock(path, O_RDWR | O_CREAT, &notes);
    if (lock.status != sim::OpenedFile::Status::ok) return failed(path + ": " + lock.why, notes);
    const int fd = lock.fd.get();
    // Only the open description holds these: closing it lets go of both.
    if (!setLock(fd, F_WRLCK, kLaunchByte, true))
      return failed(path + ": " + std::strerror(errno), notes);
    if (!setLock(fd, F_WRLCK, kAgentByte, false)) {
      if (errno == EAGAIN || errno == EACCES)
        return {.outcome = AgentLock::Outcome::held, .notes = std::move(notes)};
      return failed(path + ": " + std::strerror(errno), notes);
    }
    // Another launch moved it aside meanwhile: lock the one at the name.
    if (!stillAt(fd, path)) continue;
    if (ownServerListens(folder.socket))
      return {.outcome = AgentLock::Outcome::held, .notes = std::move(notes)};
    std::string note;
    sim::UniqueFd listening = ControlServer::listenOn(folder.socket, &note);
    if (!note.empty()) notes.push_back(note);
    // The next launch finds this agent listening.
    if (!setLock(fd, F_UNLCK, kLaunchByte, false))
      return failed(path + ": " + std::strerror(errno), notes);
    return {.outcome = AgentLock::Outcome::taken,
            .notes = std::move(notes),
            .file = std::move(lock.fd),
            .listening = std::move(listening)};
  }
  return failed(path + ": kept being replaced while it was taken", notes);
}

bool agentLockHeld(const std::string& path) {
  sim::OpenedFile lock = openLock(path, O_RDONLY, nullptr);
  if (lock.status != sim::OpenedFile::Status::ok) return false;
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kAgentByte;
  range.l_len = 1;
  return ::fcntl(lock.fd.get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void awaitLaunches(const std::string& path) {
  sim::OpenedFile lock = openLock(path, O_RDONLY, nullptr);
  // A read lock: waiting clients do not wait for each other.
  if (lock.status == sim::OpenedFile::Status::ok)
    setLock(lock.fd.get(), F_RDLCK, kLaunchByte, true);
}

}  // namespace tollwick::tools
