/*
 * Starts named session threads and keeps them until they are joined, gives each thread a run loop
 * made the first time it asks, and makes counting semaphores. When a started thread's body
 * returns, the thread drops its run loop and lists itself as finished, and the next start joins
 * it. joinAll stops every run loop still held, then joins the remaining threads.
 */
#include "sim/runtime/session_threads.h"

#include <pthread.h>

#include <condition_variable>

namespace tollwick::sim {

namespace {

// Set by start's thread before the body runs; empty on threads the session did not start.
thread_local std::optional<ThreadInfo> tCurrentInfo;
thread_local std::shared_ptr<ThreadRunLoop> tRunLoop;

class CountingSemaphore : public platform::Semaphore {
 public:
  explicit CountingSemaphore(long initial) : count_(initial) {}
  void signal() override {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    cv_.notify_one();
  }
  void wait() override {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return count_ > 0; });
    --count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long count_;
};

}  // namespace

SessionThreads::~SessionThreads() {
  joinAll();
}

void SessionThreads::start(std::string name, platform::QualityOfService qos,
                           std::function<void()> body) {
  std::lock_guard lock(mutex_);
  // Joins the threads that have already ended, so threads_ does not keep one entry per start. Each
  // thread lists itself only at its very end, so the join waits just for it to leave.
  reapFinished();
  ++live_;
  threads_.emplace_back([this, info = ThreadInfo{std::move(name), qos}, body = std::move(body)] {
    tCurrentInfo = info;
    // Linux keeps 15 characters of a thread name.
    pthread_setname_np(pthread_self(), info.name.substr(0, 15).c_str());
    body();
    // Releases this thread's run loop on its own thread before the thread counts as ended.
    tRunLoop.reset();
    std::lock_guard ended(mutex_);
    --live_;
    finished_.push_back(std::this_thread::get_id());
  });
}

void SessionThreads::reapFinished() {
  for (auto id : finished_) {
    for (auto it = threads_.begin(); it != threads_.end(); ++it) {
      if (it->get_id() == id) {
        it->join();
        threads_.erase(it);
        break;
      }
    }
  }
  finished_.clear();
}

std::shared_ptr<platform::RunLoop> SessionThreads::currentRunLoop() {
  // Made once per thread; its timers use the session clock when one was given.
  if (!tRunLoop) {
    tRunLoop =
        clock_ ? std::make_shared<ThreadRunLoop>(*clock_) : std::make_shared<ThreadRunLoop>();
    std::lock_guard lock(mutex_);
    // Only loops that someone still holds: the list stays as long as they are.
    std::erase_if(runLoops_, [](const auto& weak) { return weak.expired(); });
    runLoops_.push_back(tRunLoop);
  }
  return tRunLoop;
}

std::shared_ptr<platform::Semaphore> SessionThreads::makeSemaphore(long initial) {
  return std::make_shared<CountingSemaphore>(initial);
}

std::optional<ThreadInfo> SessionThreads::current() {
  return tCurrentInfo;
}

void SessionThreads::joinAll() {
  std::vector<std::thread> threads;
  std::vector<std::weak_ptr<ThreadRunLoop>> loops;
  {
    // Takes the lists under the lock but stops and joins outside it, because each ending thread
    // takes mutex_ itself and a join under the lock would never return.
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
    loops.swap(runLoops_);
    finished_.clear();
  }
  for (auto& weak : loops)
    if (auto loop = weak.lock()) loop->stop();
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

std::size_t SessionThreads::runLoopsKept() const {
  std::lock_guard lock(mutex_);
  return runLoops_.size();
}

int SessionThreads::liveThreads() const {
  std::lock_guard lock(mutex_);
  return live_;
}

}  // namespace tollwick::sim
