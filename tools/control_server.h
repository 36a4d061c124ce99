// The running agent's control socket: `tollwick-session` connects over a Unix
// socket in the session folder (owner-only; the peer's user id is checked on
// every connection), sends one command as a JSON array of words, and gets one
// JSON reply. Commands run on the main thread.
//
// Threads: start and stop on one thread (the agent's main thread, before and
// after its run loop). The server thread accepts and reads every request
// itself, without blocking, each against a deadline, so idle and dribbling
// connections cost a descriptor and a buffer, not a thread, and go when their
// time is up. A fixed pool of worker threads hands whole requests to the main
// thread, waits for their result and writes the reply. Bounded: the
// connections being read, the bytes they hold, the requests queued.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/files/unique_fd.h"
#include "sim/files/wake_fd.h"
#include "tools/session_controller.h"

namespace tollwick::tools {

struct ControlServerLimits {
  // A connection must have sent its whole request by then, or is closed.
  std::chrono::milliseconds requestDeadline{2000};
  // Connections being read at once; past it the oldest is closed.
  std::size_t maxReading = 1024;
  // Bytes held by the connections being read; at it the oldest is closed.
  std::size_t maxReadingBytes = std::size_t(4) << 20;
  // Whole requests waiting for a worker; past it a request is told the
  // agent is busy.
  std::size_t maxQueued = 64;
  int workers = 4;
};

class ControlServer {
 public:
  using Limits = ControlServerLimits;

  explicit ControlServer(sim::Session& session, Limits limits = {});
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Binds and listens at path, owner-only; none when it cannot. A socket of
  // this user's there is stale (only the lock's holder calls this) and is
  // replaced; anything else there (a folder, a FIFO, a link) is moved aside
  // and said in movedAside.
  static sim::UniqueFd listenOn(const std::string& path, std::string* movedAside = nullptr);
  // Serves on listenFd (bound at the session's socket), or on a socket it
  // binds itself; false when the socket, the server's wake or a thread cannot
  // be made.
  bool start(sim::UniqueFd listenFd = {});
  // Stops reading, lets the workers finish the reply they are writing (a
  // request the main thread has not run is dropped), joins every thread,
  // then closes and removes the socket.
  void stop();

 private:
  struct Reading;
  struct Job;
  struct Shared;

  void serve();
  void work();
  void answer(const std::shared_ptr<Job>& job);
  // Reads what has come on r; drops it once it is whole, too long or gone.
  void readFrom(Reading& r);
  // Accepts what is waiting, closing the oldest connections for room.
  void accept();
  void closeOldest(const CommandResult& why);
  // Queues a whole request, or tells its client the agent is busy.
  void queue(Reading& connection);
  void joinAll();

  sim::Session& session_;
  const Limits limits_;
  // Shared with the blocks posted to the main thread, which may outlive the
  // server when the agent ends before it runs them.
  std::shared_ptr<SessionController> controller_;
  std::shared_ptr<Shared> shared_;
  // Set by start before the threads run, reset by stop after they end.
  sim::UniqueFd listen_;
  std::optional<sim::WakeFd> wake_;
  std::thread thread_;
  std::vector<std::thread> workers_;
  sim::UniqueFd epoll_;  // the wake, the listening socket and reading_'s
  // The server thread's own from start to stop.
  std::list<Reading> reading_;  // in the order accepted, so by deadline too
  std::size_t readingBytes_ = 0;
  // Out of descriptors: the listening socket is not watched until then.
  bool acceptPaused_ = false;
  std::chrono::steady_clock::time_point acceptPausedUntil_{};
};

}  // namespace tollwick::tools
