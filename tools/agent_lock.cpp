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
int bindName(const std::string& path) {
  socklen_t length = 0;
  sockaddr_un addr = abstractName(path, length);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || ::listen(fd, 1) != 0) {
    int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

AgentLock takeAgentLock(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return {AgentLock::Outcome::failed, path + ": " + std::strerror(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return {AgentLock::Outcome::held, {}};
    return {AgentLock::Outcome::failed, path + ": " + std::strerror(err)};
  }
  // Both stay open for the life of the process.
  if (bindName(path) < 0) {
    int err = errno;
    ::close(fd);
    if (err == EADDRINUSE) return {AgentLock::Outcome::held, {}};
    return {AgentLock::Outcome::failed, std::string("agent lock: ") + std::strerror(err)};
  }
  return {AgentLock::Outcome::taken, {}};
}

bool agentLockHeld(const std::string& path) {
  socklen_t length = 0;
  sockaddr_un addr = abstractName(path, length);
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe >= 0) {
    bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), length) == 0 ||
                     errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    if (connected) return true;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace tollwick::tools
