#include "sim/events/tap_queue.h"

#include "sim/runtime/receiver_callback.h"

namespace tollwick::sim {

TapQueue::TapQueue(platform::TapCallback callback, void* userInfo, platform::TapProxy proxy,
                   std::size_t events)
    : callback_(callback),
      userInfo_(userInfo),
      proxy_(proxy),
      events_(events),
      slots_(events + 1),
      ring_(std::make_unique<Entry[]>(slots_)) {}

TapQueue::Pushed TapQueue::pushEvent(const SessionEvent& event, std::uint64_t handedAt) {
  MutexLock lock(mutex_);
  if (closed_) return Pushed::closed;
  if (count_ - (noticeWaiting_ ? 1 : 0) >= events_) return Pushed::full;
  Entry& entry = slot(count_);
  entry.event = event;
  entry.handedAt = handedAt;
  entry.kind = Kind::event;
  ++count_;
  ++handed_;
  return Pushed::queued;
}

std::uint64_t TapQueue::pushNotice(const SessionEvent& notice) {
  MutexLock lock(mutex_);
  if (closed_ || noticeWaiting_) return 0;
  Entry& entry = slot(count_);
  entry.event = notice;
  entry.handedAt = 0;
  entry.kind = Kind::notice;
  noticeWaiting_ = true;
  ++count_;
  return ++handed_;
}

std::uint64_t TapQueue::handed() const {
  MutexLock lock(mutex_);
  return handed_;
}

bool TapQueue::doneWith(std::uint64_t sequence) const {
  MutexLock lock(mutex_);
  return done_ >= sequence;
}

bool TapQueue::awaitDone(std::uint64_t sequence,
                         std::optional<std::chrono::steady_clock::time_point> deadline) const {
  for (;;) {
    const std::uint32_t seen = moved_.load();
    if (doneWith(sequence)) return true;
    if (!deadline) {
      moved_.waitWhile(seen);
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= *deadline) return false;
    moved_.waitWhile(seen, *deadline - now);
  }
}

void TapQueue::complete(std::size_t entries) {
  if (entries == 0) return;
  done_ += entries;
  moved_.bump();
}

void TapQueue::run(Runner& runner) {
  for (;;) {
    Entry* entry = nullptr;
    {
      MutexLock lock(mutex_);
      if (closed_ || count_ == 0) return;
      entry = &slot(0);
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
      count_ = 0;
      complete(1);
      return;
    }
    if (becomesNotice) {
      entry->event = SessionEvent(platform::event_type::tapDisabledByTimeout, runner.now());
      entry->kind = Kind::lateNotice;
      continue;
    }
    if (entry->kind == Kind::notice) noticeWaiting_ = false;
    head_ = (head_ + 1) % slots_;
    --count_;
    complete(1);
  }
}

void TapQueue::close() {
  MutexLock lock(mutex_);
  closed_ = true;
  // The entry in its callback is completed when it returns.
  const std::size_t kept = running_ ? 1 : 0;
  complete(count_ - kept);
  count_ = kept;
  noticeWaiting_ = false;
}

}  // namespace tollwick::sim
