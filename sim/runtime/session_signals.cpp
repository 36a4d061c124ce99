#include "sim/runtime/session_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace tollwick::sim {

namespace {
int gSignalPipe[2] = {-1, -1};

bool blockedHere(int signo) {
  sigset_t mask;
  return pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, signo) == 1;
}

void onSignal(int signo) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] auto n = write(gSignalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

class SessionSignals::Source : public platform::SignalSource {
 public:
  Source(SessionSignals& owner, int signo, std::function<void()> handler)
      : owner_(owner), signo_(signo), handler_(std::move(handler)) {}
  void resume() override {
    resumed_ = true;
    if (owner_.catchReal_) owner_.installRealHandler(signo_);
  }
  int signo() const { return signo_; }
  bool resumed() const { return resumed_.load(); }
  const std::function<void()>& handler() const { return handler_; }

 private:
  SessionSignals& owner_;
  int signo_;
  std::function<void()> handler_;
  std::atomic<bool> resumed_{false};  // read by the signal reader thread
};

SessionSignals::SessionSignals(platform::MainQueue& mainQueue, bool catchReal)
    : mainQueue_(mainQueue), catchReal_(catchReal) {}

void SessionSignals::ignore(int signo) {
  {
    std::lock_guard lock(mutex_);
    ignored_.push_back(signo);
  }
  // A blocked signal is already kept from its default action until its source
  // is resumed; ignoring it now would throw away one that is pending.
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
      if (auto s = weak.lock(); s && s->resumed() && s->signo() == signo)
        handlers.push_back(s->handler());
  }
  for (auto& h : handlers) mainQueue_.async(h);
}

// Like a kqueue signal source: the signal still reaches the source although
// its disposition was set to ignore.
void SessionSignals::installRealHandler(int signo) {
  {
    std::lock_guard lock(mutex_);
    if (!readerStarted_) {
      readerStarted_ = true;
      if (pipe2(gSignalPipe, O_CLOEXEC) != 0) {
        // Without the pipe the signal would be lost: let it end the process as usual.
        std::signal(signo, SIG_DFL);
        readerStarted_ = false;
        return;
      }
      // Lives until the process ends, like the sources.
      std::thread([this, fd = gSignalPipe[0]] {
        unsigned char byte;
        while (read(fd, &byte, 1) == 1) deliver(byte);
      }).detach();
    }
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signo);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

void SessionSignals::blockTermination() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signo);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace tollwick::sim
