// The run loop of one session thread: blocks are performed in order on that
// thread while run() runs, and its timers fire there (on the session clock:
// by the loop itself on the real clock, by the clock as it moves on a virtual
// one). run() on the owning thread; everything else from any thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/run_loop_timer.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

// A source that needs to know the run loop it was added to (a tap's port, a
// HID manager's schedule). perform() runs on the loop's thread after
// ThreadRunLoop::signal, as a signalled CFRunLoopSource does.
class AttachableSource : public platform::RunLoopSource {
 public:
  virtual void attached(const std::shared_ptr<platform::RunLoop>& runLoop) = 0;
  virtual void detached() = 0;
  virtual void perform() {}
};

class ThreadRunLoop : public platform::RunLoop, public std::enable_shared_from_this<ThreadRunLoop> {
 public:
  // Timers on the real monotonic clock.
  ThreadRunLoop() = default;
  // Timers on `clock`, which outlives the loop.
  explicit ThreadRunLoop(SessionClock& clock) : clock_(&clock) {}

  void addSource(std::shared_ptr<platform::RunLoopSource> source,
                 platform::RunLoopMode mode) override;
  void removeSource(const std::shared_ptr<platform::RunLoopSource>& source,
                    platform::RunLoopMode mode) override;
  void run() override;
  void stop() override;
  void perform(std::function<void()> block) override;
  std::shared_ptr<platform::Task> addTimer(std::uint64_t intervalNanos,
                                           std::function<void()> block) override;

  // True on the calling thread while it is inside a ThreadRunLoop's run(): a
  // session thread that runs taps or HID managers.
  static bool runningHere();

  bool isRunning() const;
  // Sources added and not yet removed.
  std::size_t sourceCount() const;
  // As perform, but false (and the block dropped) once the loop has ended.
  // Blocks queued before the end still run as the loop winds down.
  bool tryPerform(std::function<void()> block);
  // Marks a source of this loop as having work and wakes the loop, which then
  // calls its perform() once however often it was signalled; signalled sources
  // are performed in the order of their latest signal. A perform runs what
  // its queue held when it began, so a HID manager and a tap on one thread
  // see a report's values before its pointer event.
  // Allocates nothing. False once the loop has ended or when the source is not in it;
  // a source signalled and not yet performed when the loop ends is detached
  // without being performed.
  bool signal(const platform::RunLoopSource* source);
  // As CFRunLoopRun ends when its mode is empty: stops now when the loop has
  // neither sources nor timers, else once the last of them is gone.
  void stopWhenEmpty();
  // A cancelled timer leaves the loop.
  void removeTimer(const RunLoopTimer* timer);

 private:
  // Real clock: the next timer due, run when due.
  std::shared_ptr<RunLoopTimer> nextTimer(std::uint64_t& due) const;  // mutex_ held
  std::uint64_t now() const;
  bool emptyLocked() const { return sources_.empty() && timers_.empty(); }  // mutex_ held

  SessionClock* const clock_ = nullptr;
  mutable std::mutex mutex_;
  FutexWord wake_;  // moved on by every block queued and by stop()
  struct Held {
    std::shared_ptr<platform::RunLoopSource> source;
    bool signalled = false;
    std::uint64_t signalledAt = 0;  // signals_ at its latest signal
  };
  // The signalled source whose latest signal is oldest; signalled_ > 0. mutex_ held.
  std::vector<Held>::iterator firstSignalled();
  std::deque<std::function<void()>> blocks_;
  std::vector<Held> sources_;
  std::vector<std::shared_ptr<RunLoopTimer>> timers_;  // not cancelled
  bool stopWhenEmpty_ = false;
  std::size_t signalled_ = 0;  // sources_ with signalled set
  std::uint64_t signals_ = 0;  // signals counted so far
  bool stopRequested_ = false;
  bool running_ = false;
  bool finished_ = false;
};

}  // namespace tollwick::sim
