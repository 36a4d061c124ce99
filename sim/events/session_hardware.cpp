#include "sim/events/session_hardware.h"

#include <pthread.h>

namespace tollwick::sim {

SessionHardware::~SessionHardware() {
  stop();
}

std::shared_future<void> SessionHardware::submit(std::function<void()> input) {
  Job job{std::move(input), {}};
  std::shared_future<void> delivered = job.delivered.get_future().share();
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return stopping_ || queue_.size() < kQueueLimit; });
    if (stopping_) {
      job.delivered.set_value();
      return delivered;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    queue_.push_back(std::move(job));
  }
  // Outside the lock: the woken thread does not wait on it again.
  work_.notify_one();
  return delivered;
}

void SessionHardware::stop() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    thread = std::move(thread_);
  }
  work_.notify_all();
  room_.notify_all();
  if (thread.joinable()) thread.join();
}

void SessionHardware::run() {
  // Linux takes at most 15 characters and refuses a longer name.
  ::pthread_setname_np(::pthread_self(), "hardware input");
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything delivered
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    room_.notify_one();
    job.input();
    job.delivered.set_value();
    lock.lock();
  }
}

}  // namespace tollwick::sim
