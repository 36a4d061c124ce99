// A Unix socket address for a path of any length: past the address's own
// limit it names the socket through a descriptor of its folder
// ("/proc/self/fd/N/name"), held as long as the address. Any thread.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include "sim/files/unique_fd.h"

namespace tollwick::tools {

class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path);
  ~SocketAddress();
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  bool valid() const { return valid_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t size() const { return sizeof addr_; }

 private:
  sockaddr_un addr_{};
  sim::UniqueFd folderFd_;
  bool valid_ = false;
};

}  // namespace tollwick::tools
