#include "sim/runtime/thread_run_loop.h"

#include <algorithm>
#include <chrono>

namespace tollwick::sim {

namespace {
thread_local int tRunDepth = 0;

// Marks the calling thread for the length of run().
struct RunningHere {
  RunningHere() { ++tRunDepth; }
  ~RunningHere() { --tRunDepth; }
  RunningHere(const RunningHere&) = delete;
  RunningHere& operator=(const RunningHere&) = delete;
};
}  // namespace

bool ThreadRunLoop::runningHere() {
  return tRunDepth > 0;
}

std::uint64_t ThreadRunLoop::now() const {
  static const SessionClock realClock(SessionClock::Mode::real);
  return (clock_ ? *clock_ : realClock).continuousNanos();
}

std::shared_ptr<platform::Task> ThreadRunLoop::addTimer(std::uint64_t intervalNanos,
                                                        std::function<void()> block) {
  auto timer =
      std::make_shared<RunLoopTimer>(weak_from_this(), now(), intervalNanos, std::move(block));
  {
    std::lock_guard lock(mutex_);
    if (finished_) {
      timer->detach();
      return timer;
    }
    timers_.push_back(timer);
  }
  if (clock_ && clock_->isVirtual())
    clock_->addAlarm(timer);
  else
    wake_.bump();  // the loop looks again at its next due time
  return timer;
}

void ThreadRunLoop::removeTimer(const RunLoopTimer* timer) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [&](const auto& held) { return held.get() == timer; });
    if (stopWhenEmpty_ && emptyLocked()) stopRequested_ = true;
  }
  wake_.bump();
}

void ThreadRunLoop::stopWhenEmpty() {
  {
    std::lock_guard lock(mutex_);
    if (emptyLocked())
      stopRequested_ = true;
    else
      stopWhenEmpty_ = true;
  }
  wake_.bump();
}

std::shared_ptr<RunLoopTimer> ThreadRunLoop::nextTimer(std::uint64_t& due) const {
  std::shared_ptr<RunLoopTimer> next;
  for (const auto& timer : timers_)
    if (auto at = timer->due(); at && (!next || *at < due)) {
      next = timer;
      due = *at;
    }
  return next;
}

std::vector<ThreadRunLoop::Held>::iterator ThreadRunLoop::firstSignalled() {
  auto first = sources_.end();
  for (auto it = sources_.begin(); it != sources_.end(); ++it)
    if (it->signalled && (first == sources_.end() || it->signalledAt < first->signalledAt))
      first = it;
  return first;
}

void ThreadRunLoop::addSource(std::shared_ptr<platform::RunLoopSource> source,
                              platform::RunLoopMode) {
  if (!source) return;
  {
    std::lock_guard lock(mutex_);
    sources_.push_back({source, false});
  }
  if (auto* attachable = dynamic_cast<AttachableSource*>(source.get()))
    attachable->attached(shared_from_this());
}

void ThreadRunLoop::removeSource(const std::shared_ptr<platform::RunLoopSource>& source,
                                 platform::RunLoopMode) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const Held& held) { return held.source == source; });
    if (it == sources_.end()) return;
    if (it->signalled) --signalled_;
    sources_.erase(it);
    if (stopWhenEmpty_ && emptyLocked()) stopRequested_ = true;
  }
  wake_.bump();
  if (auto* attachable = dynamic_cast<AttachableSource*>(source.get())) attachable->detached();
}

void ThreadRunLoop::run() {
  RunningHere mark;
  // On a virtual clock the clock fires the timers, not the loop.
  const bool firesTimers = !(clock_ && clock_->isVirtual());
  std::unique_lock lock(mutex_);
  running_ = true;
  for (;;) {
    if (stopRequested_) break;
    std::uint64_t due = 0;
    auto timer = firesTimers ? nextTimer(due) : nullptr;
    const std::uint64_t at = timer ? now() : 0;
    if (timer && due <= at) {
      lock.unlock();
      timer->runIfDue(at);
      timer.reset();
      lock.lock();
      continue;
    }
    if (signalled_ > 0) {
      auto it = firstSignalled();
      it->signalled = false;
      --signalled_;
      auto source = it->source;
      lock.unlock();
      if (auto* attachable = dynamic_cast<AttachableSource*>(source.get())) attachable->perform();
      source.reset();
      lock.lock();
      continue;
    }
    if (blocks_.empty()) {
      // Sleep in the kernel until perform(), signal() or stop() moves the
      // word on; one that comes after this read wakes the sleep at once.
      std::uint32_t seen = wake_.load();
      lock.unlock();
      // At most an hour at a time: a far due time stays within the wait's range.
      constexpr std::uint64_t kLongest = 3'600'000'000'000ull;
      if (timer)
        wake_.waitWhile(seen, std::chrono::nanoseconds(
                                  static_cast<std::int64_t>(std::min(due - at, kLongest))));
      else
        wake_.waitWhile(seen);
      lock.lock();
      continue;
    }
    auto block = std::move(blocks_.front());
    blocks_.pop_front();
    lock.unlock();
    block();
    block = nullptr;  // what it holds goes without the loop's lock
    lock.lock();
  }
  stopRequested_ = false;
  running_ = false;
  finished_ = true;
  // Sources die with the loop: whoever still delivers to them learns the loop is gone.
  auto sources = std::move(sources_);
  sources_.clear();
  signalled_ = 0;
  for (auto& timer : timers_) timer->detach();
  timers_.clear();
  auto leftover = std::move(blocks_);
  blocks_.clear();
  lock.unlock();
  for (auto& block : leftover) block();
  for (auto& held : sources)
    if (auto* attachable = dynamic_cast<AttachableSource*>(held.source.get()))
      attachable->detached();
}

void ThreadRunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.bump();
}

void ThreadRunLoop::perform(std::function<void()> block) {
  {
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
  }
  wake_.bump();
}

bool ThreadRunLoop::tryPerform(std::function<void()> block) {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return false;
    blocks_.push_back(std::move(block));
  }
  wake_.bump();
  return true;
}

bool ThreadRunLoop::signal(const platform::RunLoopSource* source) {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return false;
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const Held& held) { return held.source.get() == source; });
    if (it == sources_.end()) return false;
    // Signalled again, it goes behind those signalled since: a perform that
    // began after the earlier signal may have run what it was for.
    it->signalledAt = ++signals_;
    if (it->signalled) return true;  // already awake for it
    it->signalled = true;
    ++signalled_;
  }
  wake_.bump();
  return true;
}

std::size_t ThreadRunLoop::sourceCount() const {
  std::lock_guard lock(mutex_);
  return sources_.size();
}

bool ThreadRunLoop::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

}  // namespace tollwick::sim
