// The running agent's control socket: `tollwick-session` connects over a Unix
// socket in the session folder (owner-only; the peer's user id is checked on
// every connection), sends one command as a JSON array of words, and gets one
// JSON reply. Commands run on the main thread; the server thread only waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/session_controller.h"

namespace tollwick::tools {

class ControlServer {
 public:
  explicit ControlServer(sim::Session& session);
  ~ControlServer();

  // Binds and listens at path (replacing a stale socket), owner-only; -1 when
  // it cannot. Done first thing after taking the agent lock, so that clients
  // that come while the agent launches wait in the backlog.
  static int listenOn(const std::string& path);
  // Serves on listenFd, or on a socket it binds itself; false when the socket
  // cannot be made.
  bool start(int listenFd = -1);
  void stop();

 private:
  void serve();
  // On the client's own thread; the block posted to the main thread shares
  // the connection, which closes when both are done with it.
  void handle(const std::shared_ptr<int>& connection);

  sim::Session& session_;
  SessionController controller_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex clientsMutex_;
  std::condition_variable clientsDone_;
  int clients_ = 0;  // client threads running, under clientsMutex_
};

}  // namespace tollwick::tools
