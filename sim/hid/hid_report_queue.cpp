#include "sim/hid/hid_report_queue.h"

#include "sim/runtime/receiver_callback.h"

namespace tollwick::sim {

std::uint64_t HidReportQueue::push(const platform::HidValue& x, const platform::HidValue& y) {
  for (;;) {
    std::uint64_t room = 0;  // the report whose end frees a slot
    {
      MutexLock lock(mutex_);
      if (closed_) return 0;
      if (ring_.size() < ring_.slots()) {
        Report& report = ring_.push();
        report.x = x;
        report.y = y;
        return numbers_.hand();
      }
      room = numbers_.handed() - ring_.size() + 1;
    }
    // A close lets every report go, so this wait ends with it too.
    numbers_.awaitDone(room);
  }
}

void HidReportQueue::run(platform::HidValueCallback callback, void* context, void* sender) {
  // Reports queued after the start wait for their own signal, as a tap's
  // events do: a run loop's sources take their turns in order.
  std::optional<std::size_t> left;  // reports queued as the run began, not yet run
  for (;;) {
    Report report;
    {
      MutexLock lock(mutex_);
      if (!left) left = ring_.size();
      if (closed_ || ring_.size() == 0 || *left == 0) return;
      report = ring_.front();
      running_ = true;
    }
    if (callback) {
      ReceiverCallback scope(ReceiverCallback::Kind::hidManager);
      callback(context, platform::kHidReturnSuccess, sender, report.x);
      callback(context, platform::kHidReturnSuccess, sender, report.y);
    }
    MutexLock lock(mutex_);
    running_ = false;
    // A close meanwhile forgot the rest but left this one in place.
    ring_.pop();
    numbers_.complete(1);
    --*left;
  }
}

void HidReportQueue::close() {
  MutexLock lock(mutex_);
  closed_ = true;
  numbers_.complete(ring_.keepFirst(running_ ? 1 : 0));
}

void HidReportQueue::reopen() {
  MutexLock lock(mutex_);
  closed_ = false;
}

}  // namespace tollwick::sim
