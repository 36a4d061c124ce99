#include "tools/control_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>

#include "sim/files/kept_aside.h"
#include "sim/session.h"
#include "tools/control_client.h"
#include "tools/socket_address.h"

namespace tollwick::tools {

namespace {
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRequestLimit = 64 * 1024;
// A client must take its reply by then, however slowly it reads.
constexpr std::chrono::milliseconds kReplyDeadline{2000};
// Out of descriptors with none of its own to close: accept again after this.
constexpr std::chrono::milliseconds kAcceptPause{100};
// Accepted in one turn, so that reading goes on under a flood of connections.
constexpr int kAcceptsPerTurn = 256;

int millisecondsUntil(Clock::time_point when) {
  if (when == Clock::time_point::max()) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return int(std::clamp<decltype(left)>(left, 0, 60'000));
}

// Said only when it cannot block: the socket's buffer holds a short reply.
void tell(int fd, const CommandResult& reply) {
  const std::string text = encodeReply(reply);
  [[maybe_unused]] const ssize_t sent =
      ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool peerIsOwn(int fd) {
  ucred peer{};
  socklen_t len = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
}

// Writes the whole reply by the deadline; false when the client did not take
// it in time, or the server is stopping (wake readable).
bool sendWithin(int fd, std::string_view bytes, Clock::time_point deadline, int wake) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    const int left = millisecondsUntil(deadline);
    if (left == 0) return false;
    pollfd p[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
    if (poll(p, 2, left) < 0 && errno != EINTR) return false;
    if (p[1].revents) return false;
  }
  return true;
}

// Watches fd for reading, the event carrying tag.
bool watch(int epoll, int fd, void* tag) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = tag;
  return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// The client hung up: it has given up on the request (and said so).
bool clientGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::string whatIsThere(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO";
  if (S_ISSOCK(st.st_mode)) return "is a socket of another user";
  return "is not a socket";
}
}  // namespace

// A connection whose request is being read; the server thread's own.
struct ControlServer::Reading {
  enum class State { more, whole, tooLong, gone };
  // Reads what has come, while bytes (what every connection holds) is
  // under limit.
  State readSome(std::size_t& bytes, std::size_t limit);

  sim::UniqueFd fd;
  std::string text;
  Clock::time_point deadline;
};

// A whole request, from the queue to its reply.
struct ControlServer::Job {
  sim::UniqueFd connection;
  std::vector<std::string> args;
  std::optional<CommandResult> result;  // under Shared::mutex, set on the main thread
};

struct ControlServer::Shared {
  std::mutex mutex;
  // A job queued, a result in, or the server stopping.
  std::condition_variable changed;
  std::deque<std::shared_ptr<Job>> queue;
  bool stopping = false;
};

ControlServer::Reading::State ControlServer::Reading::readSome(std::size_t& bytes,
                                                               std::size_t limit) {
  char buf[4096];
  // Past the limit the rest waits in the socket, and the oldest are closed.
  while (bytes < limit) {
    const ssize_t n = ::recv(fd.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      text.append(buf, std::size_t(n));
      bytes += std::size_t(n);
      if (std::memchr(buf, '\n', std::size_t(n))) return State::whole;
      if (text.size() > kRequestLimit) return State::tooLong;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return State::more;
    // The end: what came is the request (one without its newline), if anything.
    return n == 0 && !text.empty() ? State::whole : State::gone;
  }
  return State::more;
}

ControlServer::ControlServer(sim::Session& session, Limits limits)
    : session_(session),
      limits_(limits),
      controller_(std::make_shared<SessionController>(session)),
      shared_(std::make_shared<Shared>()) {}

ControlServer::~ControlServer() {
  stop();
}

sim::UniqueFd ControlServer::listenOn(const std::string& path, std::string* movedAside) {
  SocketAddress addr(path);
  if (!addr.valid()) return {};
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) {
      // Only one agent holds the session's lock, so a socket left here is stale.
      if (unlink(path.c_str()) != 0 && errno != ENOENT) return {};
    } else {
      std::string aside, why;
      if (!sim::moveAside(path, aside, why)) return {};
      if (movedAside && !aside.empty())
        *movedAside = path + " " + whatIsThere(st) + "; kept as " + aside;
    }
  } else if (errno != ENOENT) {
    return {};
  }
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
  // The server thread accepts until none is left, never waiting in accept.
  if (!listen_ || fcntl(listen_.get(), F_SETFL, fcntl(listen_.get(), F_GETFL) | O_NONBLOCK) != 0) {
    listen_.reset();
    return false;
  }
  wake_ = sim::WakeFd::make();
  epoll_.reset(epoll_create1(EPOLL_CLOEXEC));
  if (!wake_ || !epoll_ || !watch(epoll_.get(), wake_->get(), &wake_) ||
      !watch(epoll_.get(), listen_.get(), &listen_)) {
    listen_.reset();
    wake_.reset();
    epoll_.reset();
    return false;
  }
  acceptPaused_ = false;
  shared_ = std::make_shared<Shared>();
  try {
    thread_ = std::thread([this] { serve(); });
    for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    stop();
    return false;
  }
  return true;
}

void ControlServer::stop() {
  if (!wake_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->changed.notify_all();
  wake_->wake();
  // A worker may be waiting for a move's path to end before it replies.
  session_.hand.stop();
  joinAll();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.clear();
  }
  reading_.clear();
  readingBytes_ = 0;
  epoll_.reset();
  listen_.reset();
  wake_.reset();
  // A clean end leaves no stale socket. One that cannot be removed does no
  // harm: clients find nobody there, and the next agent replaces it.
  [[maybe_unused]] const int removed = unlink(session_.folder().socket.c_str());
}

void ControlServer::joinAll() {
  if (thread_.joinable()) thread_.join();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void ControlServer::serve() {
  epoll_event events[64];
  for (;;) {
    auto until = reading_.empty() ? Clock::time_point::max() : reading_.front().deadline;
    if (acceptPaused_) until = std::min(until, acceptPausedUntil_);
    const int n = epoll_wait(epoll_.get(), events, 64, millisecondsUntil(until));
    if (n < 0 && errno != EINTR) return;
    bool acceptable = false;
    // Only the connection an event names goes here, so every other stays.
    for (int i = 0; i < n; ++i) {
      void* tag = events[i].data.ptr;
      if (tag == &wake_) return;
      if (tag == &listen_)
        acceptable = true;
      else
        readFrom(*static_cast<Reading*>(tag));
    }
    const auto now = Clock::now();
    while (!reading_.empty() && reading_.front().deadline <= now)
      closeOldest(fail(2, "no whole request came in time"));
    while (readingBytes_ >= limits_.maxReadingBytes && !reading_.empty())
      closeOldest(fail(2, kBusyReply));
    if (acceptPaused_ && now >= acceptPausedUntil_) {
      acceptPaused_ = !watch(epoll_.get(), listen_.get(), &listen_);
      acceptable = !acceptPaused_;
    }
    if (acceptable) accept();
  }
}

void ControlServer::readFrom(Reading& r) {
  switch (r.readSome(readingBytes_, limits_.maxReadingBytes)) {
    case Reading::State::more:
      return;
    case Reading::State::whole:
      // Its descriptor lives on in the job.
      epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, r.fd.get(), nullptr);
      queue(r);
      break;
    case Reading::State::tooLong:
      tell(r.fd.get(), fail(2, "malformed request"));
      break;
    case Reading::State::gone:
      break;
  }
  readingBytes_ -= r.text.size();
  reading_.remove_if([&r](const Reading& each) { return &each == &r; });
}

void ControlServer::closeOldest(const CommandResult& why) {
  tell(reading_.front().fd.get(), why);
  readingBytes_ -= reading_.front().text.size();
  reading_.pop_front();
}

void ControlServer::accept() {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    sim::UniqueFd fd(accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) {
      const int err = errno;
      if (err == EINTR || err == ECONNABORTED) continue;
      const bool outOfDescriptors = err == EMFILE || err == ENFILE;
      // The newest connection is likelier a real request than the oldest.
      if (outOfDescriptors && !reading_.empty()) {
        closeOldest(fail(2, kBusyReply));
        continue;
      }
      if (outOfDescriptors || err == ENOBUFS || err == ENOMEM) {
        // Not watched meanwhile: a waiting connection would wake the thread at once.
        epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listen_.get(), nullptr);
        acceptPaused_ = true;
        acceptPausedUntil_ = Clock::now() + kAcceptPause;
      }
      return;  // EAGAIN: none left for now
    }
    if (!peerIsOwn(fd.get())) {
      tell(fd.get(), fail(1, "refused: the session belongs to another user"));
      continue;
    }
    if (reading_.size() >= limits_.maxReading) closeOldest(fail(2, kBusyReply));
    Reading& r =
        reading_.emplace_back(Reading{std::move(fd), {}, Clock::now() + limits_.requestDeadline});
    if (!watch(epoll_.get(), r.fd.get(), &r)) {
      tell(r.fd.get(), fail(2, kBusyReply));
      reading_.pop_back();
    }
  }
}

void ControlServer::queue(Reading& connection) {
  std::string& text = connection.text;
  auto args = decodeRequest(text.substr(0, text.find('\n')));
  if (!args) {
    tell(connection.fd.get(), fail(2, "malformed request"));
    return;
  }
  auto job = std::make_shared<Job>();
  job->args = std::move(*args);
  bool queued = false;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->queue.size() < limits_.maxQueued) {
      job->connection = std::move(connection.fd);
      shared_->queue.push_back(job);
      queued = true;
    }
  }
  // All: workers waiting for a result share the condition.
  if (queued)
    shared_->changed.notify_all();
  else
    tell(connection.fd.get(), fail(2, kBusyReply));
}

void ControlServer::work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(shared_->mutex);
      shared_->changed.wait(lock, [&] { return shared_->stopping || !shared_->queue.empty(); });
      if (shared_->stopping) return;
      job = std::move(shared_->queue.front());
      shared_->queue.pop_front();
    }
    answer(job);
  }
}

void ControlServer::answer(const std::shared_ptr<Job>& job) {
  // The block keeps the connection open, so that it can still see whether
  // its client is there; one that has given up has been told it failed.
  session_.mainLoop.async([shared = shared_, controller = controller_, job] {
    CommandResult result = clientGone(job->connection.get()) ? fail(2, "the client has gone")
                                                             : controller->run(job->args);
    {
      std::lock_guard lock(shared->mutex);
      job->result = std::move(result);
    }
    shared->changed.notify_all();
  });
  CommandResult result;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->stopping || job->result.has_value(); });
    // Stopping: the main loop has ended and will not run it. The client
    // hears so now, though the block still holds the connection.
    if (!job->result) {
      ::shutdown(job->connection.get(), SHUT_RDWR);
      return;
    }
    result = std::move(*job->result);
  }
  // Input is delivered from the hardware thread while the main thread goes on.
  awaitDelivery(result);
  sendWithin(job->connection.get(), encodeReply(result), Clock::now() + kReplyDeadline,
             wake_->get());
  if (result.afterReply) result.afterReply();
}

}  // namespace tollwick::tools
