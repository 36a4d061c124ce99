#include "tools/control_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include "sim/files/safe_file.h"
#include "sim/session.h"
#include "tools/control_client.h"
#include "tools/socket_address.h"

namespace tollwick::tools {

namespace {
constexpr std::size_t kRequestLimit = 64 * 1024;
// A client must have sent its whole request by then, however it dribbles.
constexpr std::chrono::milliseconds kRequestDeadline{2000};
constexpr timeval kReplyTimeout{2, 0};
// Clients read at once; one more is told the agent is busy.
constexpr int kMaxClients = 128;

std::optional<std::string> readRequest(int fd) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + kRequestDeadline;
  std::string text;
  char buf[4096];
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return text.empty() ? std::nullopt : std::optional(text);
    text.append(buf, std::size_t(n));
    if (text.size() > kRequestLimit) return std::nullopt;
    if (text.find('\n') != std::string::npos) return text;
  }
}

bool replyTimeoutSet(int fd) {
  return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kReplyTimeout, sizeof kReplyTimeout) == 0;
}

// The client hung up: it has given up on the request (and said so).
bool clientGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
}  // namespace

ControlServer::ControlServer(sim::Session& session) : session_(session), controller_(session) {}

ControlServer::~ControlServer() {
  stop();
}

sim::UniqueFd ControlServer::listenOn(const std::string& path) {
  SocketAddress addr(path);
  if (!addr.valid()) return {};
  // Only one agent holds the session's lock, so a socket left here is stale.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return {};
  sim::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  mode_t old = umask(0077);
  bool bound = bind(fd.get(), addr.get(), addr.size()) == 0;
  umask(old);
  if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd.get(), SOMAXCONN) != 0) return {};
  return fd;
}

bool ControlServer::start(sim::UniqueFd listenFd) {
  if (thread_.joinable()) return false;
  listen_ = listenFd ? std::move(listenFd) : listenOn(session_.folder().socket);
  if (!listen_) return false;
  wake_ = sim::WakeFd::make();
  if (!wake_) {
    listen_.reset();
    return false;
  }
  thread_ = std::thread([this] { serve(); });
  return true;
}

void ControlServer::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  wake_->wake();
  thread_.join();
  {
    std::unique_lock lock(clientsMutex_);
    clientsDone_.wait(lock, [this] { return clients_ == 0; });
  }
  listen_.reset();
  wake_.reset();
  // A clean end leaves no stale socket. One that cannot be removed does no
  // harm: clients find nobody there, and the next agent replaces it.
  [[maybe_unused]] const int removed = unlink(session_.folder().socket.c_str());
}

void ControlServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_.get(), POLLIN, 0}, {wake_->get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    auto client =
        std::make_shared<sim::UniqueFd>(accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!*client) continue;
    {
      std::lock_guard lock(clientsMutex_);
      if (clients_ >= kMaxClients) {
        // Told only when the reply cannot block the server.
        if (replyTimeoutSet(client->get()))
          sim::writeAll(client->get(), encodeReply(fail(2, "the agent is busy; try again")));
        continue;
      }
      ++clients_;
    }
    // Each client on its own thread, so a slow one cannot hold up the others.
    std::thread([this, client]() mutable {
      handle(client);
      client.reset();
      std::lock_guard lock(clientsMutex_);
      if (--clients_ == 0) clientsDone_.notify_all();
    }).detach();
  }
}

void ControlServer::handle(const std::shared_ptr<sim::UniqueFd>& connection) {
  int client = connection->get();
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != getuid()) {
    sim::writeAll(client,
                  encodeReply({1, "", "refused: the session belongs to another user", {}, {}}));
    return;
  }
  // A client that reads no reply must not hold its thread, nor the agent's end.
  if (!replyTimeoutSet(client)) return;
  auto line = readRequest(client);
  auto args = line ? decodeRequest(*line) : std::nullopt;
  if (!args) {
    sim::writeAll(client, encodeReply({2, "", "malformed request", {}, {}}));
    return;
  }
  // Shared with the main-thread block, which may outlive this wait when the
  // agent is ending.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  // The block keeps the connection open, so that it can still see whether
  // its client is there; one that has given up has been told it failed.
  session_.mainLoop.async([this, promise, connection, args = std::move(*args)] {
    if (clientGone(connection->get())) {
      promise->set_value(fail(2, "the client has gone"));
      return;
    }
    promise->set_value(controller_.run(args));
  });
  while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (stopping_.load()) return;
  CommandResult result = future.get();
  // Input is delivered from the hardware thread while the main thread goes on.
  if (result.delivered.valid()) result.delivered.wait();
  sim::writeAll(client, encodeReply(result));
  if (result.afterReply) result.afterReply();
}

}  // namespace tollwick::tools
