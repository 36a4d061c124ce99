// One repeating timer of a session run loop, as a CFRunLoopTimer is: its
// block runs on the loop's thread every interval until cancelled. On the real
// clock the loop runs it when due (runIfDue); on a virtual clock the clock
// fires it (fire) when it moves past its due time and waits until the block
// has run, so what the block does happens at that time, every run alike.
// Threads: cancel, isCancelled and due from any thread; runIfDue on the
// loop's thread; fire on the thread moving the virtual clock; detach by the
// loop as it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/runtime.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

class ThreadRunLoop;

class RunLoopTimer : public platform::Task,
                     public SessionClock::Alarm,
                     public std::enable_shared_from_this<RunLoopTimer> {
 public:
  // First due one interval (at least a nanosecond) after `now`.
  RunLoopTimer(std::weak_ptr<ThreadRunLoop> loop, std::uint64_t now, std::uint64_t intervalNanos,
               std::function<void()> block);

  void cancel() override;
  bool isCancelled() const override { return cancelled_.load(); }
  std::optional<std::uint64_t> due() const override;
  // Virtual clock: runs the block on the loop's thread and waits until it has
  // run. A loop that is not running misses the firing.
  void fire(std::uint64_t now) override;
  // Real clock, the loop's thread: runs the block when due by `now`.
  void runIfDue(std::uint64_t now);
  // The loop has ended: the timer fires no more.
  void detach();

 private:
  // Whether it is due by `now`; if so, the next due time is the first
  // interval after `now` (missed firings are run once).
  bool takeDue(std::uint64_t now);
  void runBlock();

  const std::weak_ptr<ThreadRunLoop> loop_;
  const std::uint64_t interval_;
  mutable std::mutex mutex_;
  // Let go when cancelled, as an invalidated CFRunLoopTimer releases its
  // block: what it captures cannot outlive the timer's use. A run in
  // progress holds its own reference until the block returns.
  std::shared_ptr<const std::function<void()>> block_;  // mutex_
  std::uint64_t due_;                                   // mutex_
  bool ended_ = false;                                  // mutex_
  std::atomic<bool> cancelled_{false};
  // Virtual clock: firings handed to the loop, and those that have run (or
  // were let go with a loop that ended); ran_ moves on with every one.
  std::uint64_t fired_ = 0;  // the clock's thread only
  std::atomic<std::uint64_t> done_{0};
  FutexWord ran_;
};

}  // namespace tollwick::sim
