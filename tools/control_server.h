// The running agent's control socket: `tollwick-session` connects over a Unix
// socket in the session folder (owner-only; the peer's user id is checked on
// every connection), sends one command as a JSON array of words, and gets one
// JSON reply. Commands run on the main thread; the server thread only waits.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "sim/session.h"
#include "tools/session_controller.h"

namespace tollwick::tools {

class ControlServer {
 public:
  explicit ControlServer(sim::Session& session);
  ~ControlServer();

  // Binds the socket (replacing a stale one) and starts serving; false when
  // the socket cannot be made.
  bool start();
  void stop();

 private:
  void serve();
  void handle(int client);

  sim::Session& session_;
  SessionController controller_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

}  // namespace tollwick::tools
