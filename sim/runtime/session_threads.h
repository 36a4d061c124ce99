// Threads with a name and a quality of service, their run loops, and counting
// semaphores. The session joins every thread it started when it ends, so each
// thread's run loop must have been stopped by then. Run loops' timers go by
// the session clock given (the real monotonic clock without one).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "sim/runtime/session_clock.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

struct ThreadInfo {
  std::string name;
  platform::QualityOfService qos = platform::QualityOfService::unspecified;
};

class SessionThreads : public platform::Threads {
 public:
  SessionThreads() = default;
  // `clock` outlives the threads.
  explicit SessionThreads(SessionClock& clock) : clock_(&clock) {}
  ~SessionThreads() override;

  void start(std::string name, platform::QualityOfService qos, std::function<void()> body) override;
  std::shared_ptr<platform::RunLoop> currentRunLoop() override;
  std::shared_ptr<platform::Semaphore> makeSemaphore(long initial) override;

  // The name and quality of service the calling thread was started with; none
  // for a thread the session did not start.
  static std::optional<ThreadInfo> current();

  // Stops every run loop made by a session thread and joins the threads.
  void joinAll();
  // Threads started and not yet ended.
  int liveThreads() const;
  // Run loops the session can still reach to stop; gone ones are let go.
  std::size_t runLoopsKept() const;

 private:
  SessionClock* const clock_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<std::thread::id> finished_;  // ended, not yet joined
  void reapFinished();                     // mutex_ held
  std::vector<std::weak_ptr<ThreadRunLoop>> runLoops_;
  int live_ = 0;
};

}  // namespace tollwick::sim
