#include "sim/events/tap_queue.h"

#include "sim/runtime/receiver_callback.h"

namespace tollwick::sim {

TapQueue::TapQueue(platform::TapCallback callback, void* userInfo, platform::TapProxy proxy,
                   std::size_t events)
    : callback_(callback), userInfo_(userInfo), proxy_(proxy), events_(events), ring_(events + 1) {}

TapQueue::Pushed TapQueue::pushEvent(const SessionEvent& event, std::uint64_t handedAt) {
  MutexLock lock(mutex_);
  if (closed_) return Pushed::closed;
  if (ring_.size() - (noticeWaiting_ ? 1 : 0) >= events_) return Pushed::full;
  Entry& entry = ring_.push();
  entry.event = event;
  entry.handedAt = handedAt;
  entry.kind = Kind::event;
  numbers_.hand();
  return Pushed::queued;
}

std::uint64_t TapQueue::pushNotice(const SessionEvent& notice) {
  MutexLock lock(mutex_);
  if (closed_ || noticeWaiting_) return 0;
  Entry& entry = ring_.push();
  entry.event = notice;
  entry.handedAt = 0;
  entry.kind = Kind::notice;
  noticeWaiting_ = true;
  return numbers_.hand();
}

void TapQueue::run(Runner& runner) {
  // What came after the start waits for its own signal, so the run loop can
  // take another source's earlier work first.
  std::optional<std::size_t> left;  // entries queued as the run began, not yet run
  for (;;) {
    Entry* entry = nullptr;
    {
      MutexLock lock(mutex_);
      if (!left) left = ring_.size();
      if (closed_ || ring_.size() == 0 || *left == 0) return;
      entry = &ring_.front();
      running_ = true;
    }
    // The entry stays in its slot, and ours, until it is completed below.
    const platform::EventType type = entry->event.type();
    {
      ReceiverCallback scope(ReceiverCallback::Kind::tap);
      callback_(proxy_, type, &entry->event, userInfo_);
    }
    const bool late =
        entry->kind == Kind::event && runner.now() - entry->handedAt > runner.timeout();
    // Too slow: the tap is disabled, and this entry turns into the notice
    // that says so, run next, before the event counts as done.
    const bool becomesNotice = late && runner.disable();
    MutexLock lock(mutex_);
    running_ = false;
    if (closed_) {
      ring_.keepFirst(0);
      numbers_.complete(1);
      return;
    }
    if (becomesNotice) {
      entry->event = SessionEvent(platform::event_type::tapDisabledByTimeout, runner.now());
      entry->kind = Kind::lateNotice;
      continue;
    }
    if (entry->kind == Kind::notice) noticeWaiting_ = false;
    ring_.pop();
    numbers_.complete(1);
    --*left;
  }
}

void TapQueue::close() {
  MutexLock lock(mutex_);
  closed_ = true;
  // The entry in its callback is completed when it returns.
  numbers_.complete(ring_.keepFirst(running_ ? 1 : 0));
  noticeWaiting_ = false;
}

}  // namespace tollwick::sim
