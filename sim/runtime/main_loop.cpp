/*
 * Tasks sit in a multimap keyed by (due time, sequence number), so the first entry is always the
 * next to run. schedule inserts under the mutex and wakes run(). runOne pops one due task, moves a
 * virtual clock to its due time, and runs it with the lock released. A repeating task goes back in
 * at its due time plus its interval. Cancelling only sets the handle's flag; runOne drops the
 * entry when it comes up.
 */
#include "sim/runtime/main_loop.h"

#include <atomic>
#include <chrono>

namespace tollwick::sim {

// The handle callers get back; cancel leaves the entry queued until runOne pops and discards it.
class MainLoop::TaskImpl : public platform::Task {
 public:
  void cancel() override { cancelled_.store(true); }
  bool isCancelled() const override { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

MainLoop::MainLoop(SessionClock& clock) : clock_(clock), mainThread_(std::this_thread::get_id()) {}

void MainLoop::bindToCurrentThread() {
  std::lock_guard lock(mutex_);
  mainThread_ = std::this_thread::get_id();
}

bool MainLoop::isMainThread() const {
  std::lock_guard lock(mutex_);
  return mainThread_ == std::this_thread::get_id();
}

std::shared_ptr<MainLoop::TaskImpl> MainLoop::schedule(std::uint64_t due,
                                                       std::function<void()> block,
                                                       std::uint64_t interval) {
  auto task = std::make_shared<TaskImpl>();
  {
    std::lock_guard lock(mutex_);
    // The sequence number breaks ties: two async calls at due 100 get keys (100,0) and (100,1) and
    // run in that order.
    tasks_.emplace(Key{due, sequence_++}, Entry{task, std::move(block), interval});
  }
  wake_.notify_all();
  return task;
}

void MainLoop::async(std::function<void()> block) {
  schedule(clock_.continuousNanos(), std::move(block), 0);
}

std::shared_ptr<platform::Task> MainLoop::after(std::uint64_t delayNanos,
                                                std::function<void()> block) {
  return schedule(clock_.continuousNanos() + delayNanos, std::move(block), 0);
}

std::shared_ptr<platform::Task> MainLoop::every(std::uint64_t intervalNanos,
                                                std::function<void()> block) {
  // With a zero interval the task would go back in at its own due time, and drain would never
  // finish.
  if (intervalNanos == 0) intervalNanos = 1;
  return schedule(clock_.continuousNanos() + intervalNanos, std::move(block), intervalNanos);
}

void MainLoop::setBeforeTask(std::function<void()> hook) {
  beforeTask_ = std::move(hook);
}

bool MainLoop::runOne(std::uint64_t limit) {
  if (beforeTask_ && clock_.isVirtual()) beforeTask_();
  Entry entry;
  std::uint64_t due = 0;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty() || tasks_.begin()->first.first > limit) return false;
    auto it = tasks_.begin();
    due = it->first.first;
    entry = std::move(it->second);
    tasks_.erase(it);
  }
  // Moved before the block runs, so clock reads inside it see the task's due time.
  if (clock_.isVirtual()) clock_.setVirtualNow(due);
  // Returns true so drain and advance keep popping the tasks behind it.
  if (entry.task->isCancelled()) return true;
  entry.block();
  if (entry.interval && !entry.task->isCancelled()) {
    std::lock_guard lock(mutex_);
    // Based on due rather than the present time, so the task keeps its phase: due 100, interval 50
    // gives 150.
    tasks_.emplace(Key{due + entry.interval, sequence_++}, std::move(entry));
  }
  return true;
}

void MainLoop::run() {
  bindToCurrentThread();
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (stopped_) {
        // Cleared so that a later run() starts afresh after a stop.
        stopped_ = false;
        return;
      }
      if (tasks_.empty()) {
        wake_.wait(lock);
        continue;
      }
      std::uint64_t due = tasks_.begin()->first.first;
      std::uint64_t now = clock_.continuousNanos();
      if (due > now) {
        // On waking, the loop looks again: a stop or an earlier task may have arrived.
        wake_.wait_for(lock, std::chrono::nanoseconds(due - now));
        continue;
      }
    }
    runOne(clock_.continuousNanos());
  }
}

void MainLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

void MainLoop::drain() {
  while (runOne(clock_.continuousNanos())) {
  }
}

void MainLoop::advance(std::uint64_t nanos) {
  const std::uint64_t target = clock_.continuousNanos() + nanos;
  // Target is fixed before draining. With now 1000 and nanos 500, tasks due at 1200 and 1400 each
  // run at their own time, then the clock lands on 1500 and the last drain runs what was queued
  // for 1500.
  drain();
  while (runOne(target)) {
  }
  clock_.setVirtualNow(target);
  drain();
}

std::optional<std::uint64_t> MainLoop::nextDue() const {
  std::lock_guard lock(mutex_);
  if (tasks_.empty()) return std::nullopt;
  return tasks_.begin()->first.first;
}

}  // namespace tollwick::sim
