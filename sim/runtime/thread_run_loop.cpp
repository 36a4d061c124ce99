#include "sim/runtime/thread_run_loop.h"

#include <algorithm>

namespace tollwick::sim {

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
  }
  if (auto* attachable = dynamic_cast<AttachableSource*>(source.get())) attachable->detached();
}

void ThreadRunLoop::run() {
  std::unique_lock lock(mutex_);
  running_ = true;
  for (;;) {
    if (stopRequested_) break;
    if (signalled_ > 0) {
      auto it = std::find_if(sources_.begin(), sources_.end(),
                             [](const Held& held) { return held.signalled; });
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
      wake_.waitWhile(seen);
      lock.lock();
      continue;
    }
    auto block = std::move(blocks_.front());
    blocks_.pop_front();
    lock.unlock();
    block();
    lock.lock();
  }
  stopRequested_ = false;
  running_ = false;
  finished_ = true;
  // Sources die with the loop: whoever still delivers to them learns the loop is gone.
  auto sources = std::move(sources_);
  sources_.clear();
  signalled_ = 0;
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
