/*
 * Plays a timed list of motion reports on one device through MouseMotion. On the virtual clock,
 * move drives the main loop forward itself. On the real clock it starts a thread running runReal,
 * which stop wakes through the condition variable and then joins. The shared future signals when
 * that thread's path ends.
 */
#include "sim/mouse/hand_driver.h"

#include <chrono>

namespace tollwick::sim {

HandDriver::HandDriver(MouseMotion& motion, MainLoop& mainLoop, SessionClock& clock)
    : motion_(motion), mainLoop_(mainLoop), clock_(clock) {}

HandDriver::~HandDriver() {
  stop();
}

std::uint64_t HandDriver::move(std::uint64_t deviceId, std::vector<HandReport> reports,
                               std::uint64_t length) {
  // Ends and joins any real-clock path first, so at most one thread runs and thread_ can be
  // reassigned.
  stop();
  if (!clock_.isVirtual()) {
    std::lock_guard lock(mutex_);
    // Cleared under the lock before the thread starts, so the stop just issued does not end this
    // path at once.
    stopRequested_ = false;
    moving_ = true;
    std::promise<void> ended;
    finished_ = ended.get_future().share();
    thread_ = std::thread(
        [this, deviceId, reports = std::move(reports), ended = std::move(ended)]() mutable {
          runReal(deviceId, std::move(reports), std::move(ended));
        });
    return 0;
  }
  const std::uint64_t start = clock_.uptimeNanos();
  std::uint64_t sent = 0;
  for (const HandReport& report : reports) {
    const std::uint64_t due = start + report.at;
    // Advances only to a report still ahead: with start 1000, at 500 and now 1200, the loop runs
    // 300 ns, while a late report goes at once.
    if (due > clock_.uptimeNanos()) mainLoop_.advance(due - clock_.uptimeNanos());
    // A refused report ends the path; sent counts only the reports delivered.
    if (!motion_.report(deviceId, report.dx, report.dy)) break;
    ++sent;
  }
  const std::uint64_t end = start + length;
  if (end > clock_.uptimeNanos()) mainLoop_.advance(end - clock_.uptimeNanos());
  return sent;
}

void HandDriver::runReal(std::uint64_t deviceId, std::vector<HandReport> reports,
                         std::promise<void> ended) {
  const auto start = std::chrono::steady_clock::now();
  for (const HandReport& report : reports) {
    {
      std::unique_lock lock(mutex_);
      const auto due = start + std::chrono::nanoseconds(report.at);
      // Sleeps until the report is due but wakes early on stop; true means a stop was asked for,
      // which ends the path.
      if (wake_.wait_until(lock, due, [this] { return stopRequested_; })) break;
    }
    if (!motion_.report(deviceId, report.dx, report.dy)) break;
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared before the future is set, so a waiter on finished sees isMoving false.
    moving_ = false;
  }
  ended.set_value();
}

void HandDriver::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool HandDriver::isMoving() const {
  std::lock_guard lock(mutex_);
  return moving_;
}

}  // namespace tollwick::sim
