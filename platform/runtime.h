// Time, run loops, the main queue, threads, semaphores and signal sources.
// Every wait, delay, timestamp and timer of the agent goes through these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tollwick::platform {

struct Timebase {
  std::uint32_t numer = 1;
  std::uint32_t denom = 1;
};

// Any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic uptime in nanoseconds (CLOCK_UPTIME_RAW); stops while asleep.
  virtual std::uint64_t uptimeNanos() const = 0;
  // Monotonic time that keeps counting while the machine sleeps.
  virtual std::uint64_t continuousNanos() const = 0;
  // Seconds since 1970 (wall clock).
  virtual double wallSeconds() const = 0;
  // mach_timebase_info: event timestamps may be in ticks of this time base.
  virtual Timebase timebase() const = 0;
};

// A delayed or repeating task: a main-queue timer or a run loop's timer. Any
// thread may cancel; a block already running finishes, none starts after.
class Task {
 public:
  virtual ~Task() = default;
  virtual void cancel() = 0;
  virtual bool isCancelled() const = 0;
};

// The main dispatch queue: every block runs on the main thread, in order.
class MainQueue {
 public:
  virtual ~MainQueue() = default;
  // Any thread.
  virtual void async(std::function<void()> block) = 0;
  // Any thread. Runs block once, delayNanos from now on the continuous clock,
  // unless cancelled by then.
  virtual std::shared_ptr<Task> after(std::uint64_t delayNanos, std::function<void()> block) = 0;
  // Any thread. Runs block every intervalNanos until cancelled.
  virtual std::shared_ptr<Task> every(std::uint64_t intervalNanos, std::function<void()> block) = 0;
  virtual bool isMainThread() const = 0;
};

// Opaque: something that delivers on the run loop it is added to (a tap port's
// source, a HID manager's schedule).
class RunLoopSource {
 public:
  virtual ~RunLoopSource() = default;
};

enum class RunLoopMode { defaultMode, commonModes };

// One thread's run loop. run() on its own thread only; stop(), perform() and
// addTimer() from any thread. A timer's block runs on the run loop's thread,
// never on the caller's.
class RunLoop {
 public:
  virtual ~RunLoop() = default;
  virtual void addSource(std::shared_ptr<RunLoopSource> source, RunLoopMode mode) = 0;
  virtual void removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) = 0;
  // Runs until stop() is called (a stop before run makes run return at once).
  virtual void run() = 0;
  virtual void stop() = 0;
  // Runs block on this run loop's thread at its next turn.
  virtual void perform(std::function<void()> block) = 0;
  // Runs block on this run loop's thread every intervalNanos (the first time
  // one interval from now, on the continuous clock) until the task is
  // cancelled, in every mode, while the loop runs. A firing missed while the
  // thread was busy runs once, late; the next keep to the interval.
  virtual std::shared_ptr<Task> addTimer(std::uint64_t intervalNanos,
                                         std::function<void()> block) = 0;
};

enum class QualityOfService : int {
  userInteractive = 33,
  userInitiated = 25,
  utility = 17,
  background = 9,
  unspecified = -1,
};

class Semaphore {
 public:
  virtual ~Semaphore() = default;
  virtual void signal() = 0;
  virtual void wait() = 0;  // no time-out
};

class Threads {
 public:
  virtual ~Threads() = default;
  // Starts a detached thread with a name and a quality of service.
  virtual void start(std::string name, QualityOfService qos, std::function<void()> body) = 0;
  // The calling thread's run loop, made on first use.
  virtual std::shared_ptr<RunLoop> currentRunLoop() = 0;
  // A counting semaphore (dispatch_semaphore_create).
  virtual std::shared_ptr<Semaphore> makeSemaphore(long initial) = 0;
};

// A dispatch signal source: its handler runs on the main queue, never inside
// the signal handler.
class SignalSource {
 public:
  virtual ~SignalSource() = default;
  virtual void resume() = 0;
};

class Signals {
 public:
  virtual ~Signals() = default;
  // signal(signo, SIG_IGN): the default action no longer ends the process.
  virtual void ignore(int signo) = 0;
  virtual std::shared_ptr<SignalSource> makeSource(int signo, std::function<void()> handler) = 0;
};

}  // namespace tollwick::platform
