// The running agent's control socket: `tollwick-session` connects over a Unix
// socket in the session folder (owner-only; the peer's user id is checked on
// every connection), sends one command as a JSON array of words, and gets one
// JSON reply. Commands run on the main thread; the server thread only waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sim/files/unique_fd.h"
#include "sim/files/wake_fd.h"
#include "tools/session_controller.h"

namespace tollwick::tools {

class ControlServer {
 public:
  explicit ControlServer(sim::Session& session);
  ~ControlServer();

  // Binds and listens at path (replacing a stale socket), owner-only; none
  // when it cannot. Done first thing after taking the agent lock, so that
  // clients that come while the agent launches wait in the backlog.
  static sim::UniqueFd listenOn(const std::string& path);
  // Serves on listenFd (bound at the session's socket), or on a socket it
  // binds itself; false when the socket or the server's wake cannot be made.
  bool start(sim::UniqueFd listenFd = {});
  // Waits for the clients being served, then closes and removes the socket.
  void stop();

 private:
  void serve();
  // On the client's own thread; the block posted to the main thread shares
  // the connection, which closes when both are done with it.
  void handle(const std::shared_ptr<sim::UniqueFd>& connection);

  sim::Session& session_;
  SessionController controller_;
  // Set by start before the server thread runs, reset by stop after it ends.
  sim::UniqueFd listen_;
  std::optional<sim::WakeFd> wake_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex clientsMutex_;
  std::condition_variable clientsDone_;
  int clients_ = 0;  // client threads running, under clientsMutex_
};

}  // namespace tollwick::tools
