#include "tools/control_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include "tools/control_client.h"
#include "tools/socket_address.h"

namespace tollwick::tools {

namespace {
constexpr std::size_t kRequestLimit = 64 * 1024;
// A client that connects and says nothing must not hold the socket.
constexpr timeval kRequestTimeout{2, 0};
}  // namespace

ControlServer::ControlServer(sim::Session& session) : session_(session), controller_(session) {}

ControlServer::~ControlServer() {
  stop();
}

int ControlServer::listenOn(const std::string& path) {
  SocketAddress addr(path);
  if (!addr.valid()) return -1;
  // Only one agent holds the session's lock, so a socket left here is stale.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  mode_t old = umask(0077);
  bool bound = bind(fd, addr.get(), addr.size()) == 0;
  umask(old);
  if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ControlServer::start(int listenFd) {
  listenFd_ = listenFd >= 0 ? listenFd : listenOn(session_.paths().socket);
  if (listenFd_ < 0) return false;
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { serve(); });
  return true;
}

void ControlServer::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
  thread_.join();
  close(listenFd_);
  close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

void ControlServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    handle(client);
    close(client);
  }
}

void ControlServer::handle(int client) {
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != getuid()) {
    writeAll(client, encodeReply({1, "", "refused: the session belongs to another user", {}}));
    return;
  }
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &kRequestTimeout, sizeof kRequestTimeout);
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &kRequestTimeout, sizeof kRequestTimeout);
  auto line = readLine(client, kRequestLimit);
  auto args = line ? decodeRequest(*line) : std::nullopt;
  if (!args) {
    writeAll(client, encodeReply({2, "", "malformed request", {}}));
    return;
  }
  // Shared with the main-thread block, which may outlive this wait when the
  // agent is ending.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  session_.mainLoop.async(
      [this, promise, args = std::move(*args)] { promise->set_value(controller_.run(args)); });
  while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (stopping_.load()) return;
  CommandResult result = future.get();
  writeAll(client, encodeReply(result));
  if (result.afterReply) result.afterReply();
}

}  // namespace tollwick::tools
