#include "sim/runtime/session_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tollwick::sim {

namespace {

bool blockedHere(int signo) {
  sigset_t mask;
  return pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, signo) == 1;
}

}  // namespace

class SessionSignals::Source : public platform::SignalSource {
 public:
  Source(SessionSignals& owner, int signo, std::function<void()> handler)
      : owner_(owner), signo_(signo), handler_(std::move(handler)) {}
  void resume() override { owner_.resume(*this); }
  int signo() const { return signo_; }
  const std::function<void()>& handler() const { return handler_; }

 private:
  friend class SessionSignals;
  bool resumed = false;  // guarded by the owner's mutex
  SessionSignals& owner_;
  int signo_;
  std::function<void()> handler_;
};

SessionSignals::SessionSignals(platform::MainQueue& mainQueue, bool catchReal)
    : mainQueue_(mainQueue), catchReal_(catchReal) {
  sigemptyset(&watched_);
}

SessionSignals::~SessionSignals() {
  if (reader_.joinable()) {
    const std::uint64_t one = 1;
    // An eventfd write of 1 cannot fail short of an overflow no one reaches.
    [[maybe_unused]] auto n = write(stopFd_.get(), &one, sizeof one);
    reader_.join();
  }
}

void SessionSignals::ignore(int signo) {
  {
    std::lock_guard lock(mutex_);
    ignored_.push_back(signo);
  }
  // An ignored signal is thrown away when it is sent, so a blocked one (kept
  // from its default action until its source reads it) keeps its disposition.
  if (catchReal_ && !blockedHere(signo)) std::signal(signo, SIG_IGN);
}

bool SessionSignals::ignored(int signo) const {
  std::lock_guard lock(mutex_);
  return std::find(ignored_.begin(), ignored_.end(), signo) != ignored_.end();
}

std::shared_ptr<platform::SignalSource> SessionSignals::makeSource(int signo,
                                                                   std::function<void()> handler) {
  auto source = std::make_shared<Source>(*this, signo, std::move(handler));
  std::lock_guard lock(mutex_);
  sources_.push_back(source);
  return source;
}

void SessionSignals::deliver(int signo) {
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard lock(mutex_);
    for (auto& weak : sources_)
      if (auto s = weak.lock(); s && s->resumed && s->signo() == signo)
        handlers.push_back(s->handler());
  }
  for (auto& h : handlers) mainQueue_.async(h);
}

void SessionSignals::resume(Source& source) {
  if (!catchReal_) {
    std::lock_guard lock(mutex_);
    source.resumed = true;
    return;
  }
  const int signo = source.signo();
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signo);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
  std::signal(signo, SIG_DFL);
  // Resumed under the lock deliver() takes, before the reader can take a
  // signal that is already waiting.
  std::lock_guard lock(mutex_);
  source.resumed = true;
  sigaddset(&watched_, signo);
  if (signalFd_ ? signalfd(signalFd_.get(), &watched_, 0) >= 0 : startReader()) return;
  // Unread, the signal would be lost: let it end the process as usual.
  source.resumed = false;
  sigdelset(&watched_, signo);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

bool SessionSignals::startReader() {
  UniqueFd signals(signalfd(-1, &watched_, SFD_CLOEXEC | SFD_NONBLOCK));
  UniqueFd stop(eventfd(0, EFD_CLOEXEC));
  if (!signals || !stop) return false;
  signalFd_ = std::move(signals);
  stopFd_ = std::move(stop);
  // Started with the watched signals blocked, as the calling thread has them.
  reader_ = std::thread([this] { readSignals(); });
  return true;
}

// Reader thread only.
void SessionSignals::readSignals() {
  pollfd fds[2] = {{signalFd_.get(), POLLIN, 0}, {stopFd_.get(), POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    for (int signo : takeSignals()) deliver(signo);
  }
}

// Reader thread only. Read under the lock resume() changes the watched set
// under: a non-blocking read, and the order the thread checker can see.
std::vector<int> SessionSignals::takeSignals() {
  std::vector<int> taken;
  std::lock_guard lock(mutex_);
  signalfd_siginfo info;
  while (read(signalFd_.get(), &info, sizeof info) == sizeof info)
    taken.push_back(static_cast<int>(info.ssi_signo));
  return taken;
}

void SessionSignals::blockTermination() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signo);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace tollwick::sim
