// Dispatch signal sources. A resumed source's handler runs on the main queue;
// the real signal handler only writes the signal number into a pipe that a
// reader thread turns into main-queue work. The session can also deliver a
// signal itself (scripted sessions). Any thread.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime.h"

namespace tollwick::sim {

class SessionSignals : public platform::Signals {
 public:
  // catchReal: install real handlers (a running agent); otherwise signals
  // arrive only through deliver().
  SessionSignals(platform::MainQueue& mainQueue, bool catchReal);

  void ignore(int signo) override;
  std::shared_ptr<platform::SignalSource> makeSource(int signo,
                                                     std::function<void()> handler) override;

  // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and the threads
  // it starts later: call first thing in main, so a signal at any moment of
  // launch waits for its source; resuming a source unblocks its signal in the
  // thread that resumes it (the main thread).
  static void blockTermination();

  // Runs the handlers of the resumed sources for signo on the main queue.
  void deliver(int signo);
  bool ignored(int signo) const;

 private:
  class Source;
  void installRealHandler(int signo);

  platform::MainQueue& mainQueue_;
  bool catchReal_;
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<Source>> sources_;
  std::vector<int> ignored_;
  bool readerStarted_ = false;
};

}  // namespace tollwick::sim
