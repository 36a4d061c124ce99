// The main run loop and main dispatch queue. Tasks run on the main thread in
// the order they are due (then in the order they were queued).
// Real clock: run() blocks and runs tasks as they fall due until stop().
// Virtual clock: nothing runs until the owner calls drain() or advance().
// Due times are on the continuous clock, so time asleep counts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/runtime.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

class MainLoop : public platform::MainQueue {
 public:
  explicit MainLoop(SessionClock& clock);

  // The calling thread becomes the main thread.
  void bindToCurrentThread();

  void async(std::function<void()> block) override;
  std::shared_ptr<platform::Task> after(std::uint64_t delayNanos,
                                        std::function<void()> block) override;
  std::shared_ptr<platform::Task> every(std::uint64_t intervalNanos,
                                        std::function<void()> block) override;
  bool isMainThread() const override;

  // Real clock: runs until stop(). Main thread.
  void run();
  // Any thread.
  void stop();

  // Virtual clock. Main thread.
  // Runs every task already due, including those queued while running.
  void drain();
  // Moves time forward, running each task at its due time, in order.
  void advance(std::uint64_t nanos);
  // Due time of the next pending task, if any.
  std::optional<std::uint64_t> nextDue() const;
  // Virtual clock: called on the main thread before each task runs, so that
  // work other threads were handed (a listen-only tap's events, a HID
  // manager's reports) is done before the main thread looks, and the order
  // stays the same every run (the clock's before-move hook does the same).
  // Set and cleared by SettleHooks while the loop does not run.
  void setBeforeTask(std::function<void()> hook);

 private:
  class TaskImpl;
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // due, sequence
  struct Entry {
    std::shared_ptr<TaskImpl> task;
    std::function<void()> block;
    std::uint64_t interval = 0;
  };

  std::shared_ptr<TaskImpl> schedule(std::uint64_t due, std::function<void()> block,
                                     std::uint64_t interval);
  // Pops the first task due by `limit` (running repeating ones again later).
  bool runOne(std::uint64_t limit);

  SessionClock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<Key, Entry> tasks_;
  std::uint64_t sequence_ = 0;
  bool stopped_ = false;
  std::thread::id mainThread_;
  std::function<void()> beforeTask_;
};

}  // namespace tollwick::sim
