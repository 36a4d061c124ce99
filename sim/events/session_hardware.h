// The session's input hardware: one thread that delivers what the user's
// devices send (wheel, buttons, motion), in order, as real devices deliver
// from outside the agent's main thread. Any thread may submit; the returned
// future is ready once the input has been delivered. Work submitted after
// stop() is dropped (its future is ready at once).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace tollwick::sim {

class SessionHardware {
 public:
  SessionHardware() = default;
  ~SessionHardware();
  SessionHardware(const SessionHardware&) = delete;
  SessionHardware& operator=(const SessionHardware&) = delete;

  // Queues the input; blocks while kQueueLimit inputs are waiting.
  std::shared_future<void> submit(std::function<void()> input);
  // Delivers what is queued, then ends the thread.
  void stop();

  static constexpr std::size_t kQueueLimit = 256;

 private:
  struct Job {
    std::function<void()> input;
    std::promise<void> delivered;
  };

  void run();

  std::mutex mutex_;
  // Woken apart, so a submit wakes only the thread and a delivery only a
  // submitter waiting for room.
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread thread_;  // started by the first submit
};

}  // namespace tollwick::sim
