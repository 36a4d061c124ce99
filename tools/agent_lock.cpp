#include "tools/agent_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sim/files/safe_file.h"

namespace tollwick::tools {

namespace {

// "\0tollwick-agent-<uid>-<hash of the lock's path>".
sockaddr_un abstractName(const std::string& path, socklen_t& length) {
  std::error_code ec;
  std::string canonical = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) canonical = path;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : canonical) hash = (hash ^ c) * 1099511628211ull;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  int n = std::snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "tollwick-agent-%u-%016llx",
                        unsigned(::getuid()), static_cast<unsigned long long>(hash));
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return addr;
}

// A socket bound to the name and listening (never accepting: a probe's
// connection only shows that the name is held), or -1 with errno set.
sim::UniqueFd bindName(const std::string& path) {
  socklen_t length = 0;
  sockaddr_un addr = abstractName(path, length);
  sim::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd && (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
             ::listen(fd.get(), 1) != 0)) {
    int err = errno;
    fd.reset();
    errno = err;
  }
  return fd;
}

}  // namespace

AgentLock takeAgentLock(const std::string& path) {
  sim::OpenedFile lock = sim::openRegular(path, O_RDWR | O_CREAT);
  if (lock.status != sim::OpenedFile::Status::ok)
    return {.outcome = AgentLock::Outcome::failed, .error = path + ": " + lock.why};
  if (::flock(lock.fd.get(), LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) return {.outcome = AgentLock::Outcome::held};
    return {.outcome = AgentLock::Outcome::failed, .error = path + ": " + std::strerror(err)};
  }
  sim::UniqueFd name = bindName(path);
  if (!name) {
    int err = errno;
    if (err == EADDRINUSE) return {.outcome = AgentLock::Outcome::held};
    return {.outcome = AgentLock::Outcome::failed,
            .error = std::string("agent lock: ") + std::strerror(err)};
  }
  return {
      .outcome = AgentLock::Outcome::taken, .file = std::move(lock.fd), .name = std::move(name)};
}

bool agentLockHeld(const std::string& path) {
  socklen_t length = 0;
  sockaddr_un addr = abstractName(path, length);
  sim::UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (probe && (::connect(probe.get(), reinterpret_cast<sockaddr*>(&addr), length) == 0 ||
                errno == EAGAIN || errno == EINPROGRESS))
    return true;
  sim::OpenedFile lock = sim::openRegular(path, O_RDONLY);
  return lock.status == sim::OpenedFile::Status::ok &&
         ::flock(lock.fd.get(), LOCK_SH | LOCK_NB) != 0;
}

}  // namespace tollwick::tools
