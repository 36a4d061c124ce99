/*
 * Fills a sockaddr_un for a path. A path too long for sun_path is reached through an O_PATH
 * descriptor of its folder under /proc/self/fd; valid() stays false when the folder cannot be
 * opened or that name still does not fit.
 */
#include "tools/socket_address.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace tollwick::tools {

namespace {
bool fits(const sockaddr_un& addr, const std::string& path) {
  // The strict `<` keeps one byte for the terminating NUL that memcpy copies.
  return path.size() < sizeof addr.sun_path;
}
}  // namespace

SocketAddress::SocketAddress(const std::string& path) {
  addr_.sun_family = AF_UNIX;
  std::string name = path;
  if (!fits(addr_, name)) {
    std::filesystem::path p(path);
    folderFd_.reset(::open(p.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd_) return;
    name = "/proc/self/fd/" + std::to_string(folderFd_.get()) + "/" + p.filename().string();
    if (!fits(addr_, name)) return;
  }
  std::memcpy(addr_.sun_path, name.c_str(), name.size() + 1);
  valid_ = true;
}

SocketAddress::~SocketAddress() = default;

}  // namespace tollwick::tools
