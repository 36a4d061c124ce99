// Descriptors a test opens, each owned by a UniqueFd from the moment it
// exists. A call that should not fail (a pipe, a socket, a file the test
// makes) throws naming the call and the system's reason, so the test fails
// with that message and never goes on with -1. The test's thread only: a
// thread of its own would end the run on a throw.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "sim/files/unique_fd.h"

namespace tollwick::testutil {

// The two ends of a pipe (first reads, second writes) or of a socket pair.
struct FdPair {
  sim::UniqueFd first, second;
};

// `fd` owned; throws for -1, naming `call`.
inline sim::UniqueFd checked(int fd, const std::string& call) {
  if (fd < 0) throw std::system_error(errno, std::generic_category(), call);
  return sim::UniqueFd(fd);
}

inline sim::UniqueFd openFile(const std::string& path, int flags, mode_t mode = 0) {
  return checked(::open(path.c_str(), flags | O_CLOEXEC, mode), "open " + path);
}

inline FdPair makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  return {sim::UniqueFd(fds[0]), sim::UniqueFd(fds[1])};
}

inline FdPair makeSocketPair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    throw std::system_error(errno, std::generic_category(), "socketpair");
  return {sim::UniqueFd(fds[0]), sim::UniqueFd(fds[1])};
}

inline sim::UniqueFd unixStreamSocket() {
  return checked(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
}

// The address of a Unix socket at `path`; throws when the path does not fit.
inline sockaddr_un unixAddress(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path)
    throw std::system_error(ENAMETOOLONG, std::generic_category(), "socket address " + path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

}  // namespace tollwick::testutil
