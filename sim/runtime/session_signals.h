// Dispatch signal sources. A resumed source's handler runs on the main queue.
// Real signals are never taken by a handler that interrupts a thread: they stay
// blocked in every thread and a reader thread, owned here, takes them from a
// signalfd, as a kqueue signal filter sees them. The session can also deliver
// a signal itself (scripted sessions). Any thread.
#pragma once

#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "sim/files/unique_fd.h"

namespace tollwick::sim {

class SessionSignals : public platform::Signals {
 public:
  // catchReal: take real signals (a running agent); otherwise signals arrive
  // only through deliver().
  SessionSignals(platform::MainQueue& mainQueue, bool catchReal);
  // Stops and joins the reader thread.
  ~SessionSignals() override;
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

  void ignore(int signo) override;
  std::shared_ptr<platform::SignalSource> makeSource(int signo,
                                                     std::function<void()> handler) override;

  // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and the threads
  // it starts later: call first thing in main, so that no thread ever takes
  // one in a handler and a signal at any moment of launch waits for its source.
  static void blockTermination();

  // Runs the handlers of the resumed sources for signo on the main queue.
  void deliver(int signo);
  bool ignored(int signo) const;

 private:
  class Source;
  // Like a kqueue signal filter: the signal reaches the source although it
  // was set to be ignored. It stays blocked in the resuming thread, in the
  // threads started from it later (blockTermination covers the ones already
  // running) and in the reader, so it waits in the signal queue, whatever any
  // thread is doing, until the reader takes it. A handler would run in
  // whichever thread the kernel picks, in the middle of what it was doing.
  void resume(Source& source);
  // Under mutex_.
  bool startReader();
  void readSignals();
  std::vector<int> takeSignals();

  platform::MainQueue& mainQueue_;
  const bool catchReal_;
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<Source>> sources_;
  std::vector<int> ignored_;
  sigset_t watched_{};
  UniqueFd signalFd_;  // the watched signals, read by the reader thread
  UniqueFd stopFd_;    // an eventfd that ends the reader
  std::thread reader_;
};

}  // namespace tollwick::sim
