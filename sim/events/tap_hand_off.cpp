/*
 * Moves events from the delivering thread to a tap's thread, in one of two modes fixed at
 * construction. A modifying tap goes through slot_: handOver sets it to handed, performHandOver
 * claims it as running and then marks it answered, and awaitAnswer returns it to idle or withdraws
 * it on a real-clock time-out. A listen-only tap copies events into a fixed ring that
 * performListener drains, with at most one disabled notice ordered after the events queued before
 * it. close stops both modes and counts the work it drops.
 */
#include "sim/events/tap_hand_off.h"

#include <chrono>

namespace tollwick::sim {

namespace {
// Set on a tap thread while a callback runs: posts made there wait for the
// delivery in progress instead of starting one.
thread_local bool tInCallback = false;
}  // namespace

TapHandOff::TapHandOff(bool listenOnly, platform::TapCallback callback, void* userInfo,
                       platform::TapProxy proxy)
    : listenOnly_(listenOnly), callback_(callback), userInfo_(userInfo), proxy_(proxy) {
  // Only listen-only taps own the ring; a modifying tap leaves queue_ null, and queue() refuses
  // it.
  if (listenOnly_) queue_ = std::make_unique<Entry[]>(kListenerQueue);
}

bool TapHandOff::inCallback() {
  return tInCallback;
}

platform::Event* TapHandOff::call(platform::EventType type, platform::Event* event) {
  // The previous value is saved and restored rather than cleared, so a nested callback leaves the
  // outer one still marked.
  const bool outer = tInCallback;
  tInCallback = true;
  platform::Event* result = callback_(proxy_, type, event, userInfo_);
  tInCallback = outer;
  return result;
}

// ---- modifying tap ----

bool TapHandOff::handOver(SessionEvent& event) {
  std::lock_guard lock(mutex_);
  if (closed_ || listenOnly_) return false;
  view_.attach(event);
  result_ = nullptr;
  slot_ = Slot::handed;
  return true;
}

TapHandOff::Answer TapHandOff::awaitAnswer(const SessionClock& clock, std::uint64_t handedAt,
                                           std::uint64_t timeout) {
  const bool bounded = !clock.isVirtual();
  for (;;) {
    // The futex value is read before the slot is checked, so a bump between the check and the wait
    // makes waitWhile return at once instead of sleeping through the answer.
    const std::uint32_t seen = answered_.load();
    bool begun;
    {
      std::lock_guard lock(mutex_);
      if (slot_ == Slot::answered) {
        slot_ = Slot::idle;
        return {Outcome::answered, result_};
      }
      // Idle here means close() took back a handed event before the callback claimed it.
      if (slot_ == Slot::idle) return {Outcome::closed, nullptr};
      begun = slot_ == Slot::running;
    }
    // On a virtual clock, or once the callback is running, there is no deadline: the sender's
    // event is in use, so the loop waits for the next bump.
    if (!bounded || begun) {
      answered_.waitWhile(seen);
      continue;
    }
    // The clock is read only when there is a wait to bound.
    const std::uint64_t waited = clock.uptimeNanos() - handedAt;
    if (waited >= timeout) {
      std::lock_guard lock(mutex_);
      // The event is withdrawn only if it is still unclaimed; if performHandOver took it
      // meanwhile, the loop goes round and waits with no deadline.
      if (slot_ == Slot::handed) {
        slot_ = Slot::idle;
        return {Outcome::withdrawn, nullptr};
      }
      continue;  // answered or begun meanwhile
    }
    // Wakes on a bump or when the remaining time runs out; for example, a 1 s timeout with 300 ms
    // already waited sleeps at most 700 ms, and then the loop checks again.
    answered_.waitWhile(seen, std::chrono::nanoseconds(timeout - waited));
  }
}

void TapHandOff::finish(bool restore) {
  if (restore) view_.restore();
  view_.detach();
}

void TapHandOff::performHandOver() {
  {
    std::lock_guard lock(mutex_);
    // There is nothing to run when the event was withdrawn or closed before this thread reached
    // it.
    if (slot_ != Slot::handed) return;
    slot_ = Slot::running;
  }
  // The lock is not held during the callback, so awaitAnswer can still read the slot as running
  // meanwhile; result_ is published under the lock, and the bump then wakes the sender.
  platform::Event* result = call(view_.type(), &view_);
  {
    std::lock_guard lock(mutex_);
    result_ = result;
    slot_ = Slot::answered;
  }
  answered_.bump();
}

// ---- listen-only tap ----

TapHandOff::Queued TapHandOff::queue(const SessionEvent& event, std::uint64_t handedAt) {
  std::lock_guard lock(mutex_);
  if (closed_ || !listenOnly_) return Queued::closed;
  // The ring holds kListenerQueue events; the caller receives full and decides what to do with the
  // event.
  if (count_ == kListenerQueue) return Queued::full;
  // New entries go after the last queued one, wrapping around: head_ 30 with count_ 5 writes slot
  // 3.
  Entry& entry = queue_[(head_ + count_) % kListenerQueue];
  entry.event = event;
  entry.handedAt = handedAt;
  ++count_;
  return Queued::queued;
}

bool TapHandOff::queueNotice(platform::EventType reason) {
  std::lock_guard lock(mutex_);
  if (closed_ || notice_ != 0) return false;
  notice_ = reason;
  // ran_ + count_ is the value ran_ reaches once every event queued so far has been taken: ran_ 10
  // with 3 queued sends the notice once ran_ is 13.
  noticeAfter_ = ran_ + count_;
  return true;
}

void TapHandOff::performListener(Listener& server) {
  for (;;) {
    Entry* entry = nullptr;
    platform::EventType notice = 0;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      // A due notice goes before any further events; a notice not yet due lets the queue drain up
      // to it.
      if (notice_ != 0 && ran_ >= noticeAfter_) {
        notice = notice_;
        notice_ = 0;
      } else if (count_ > 0) {
        entry = &queue_[head_];
        running_ = true;
      } else {
        return;
      }
    }
    if (notice != 0) {
      noticeEvent_ = SessionEvent(notice, server.now());
      call(notice, &noticeEvent_);
      server.completed(1);
      continue;
    }
    // The entry stays ours until it leaves the queue below.
    call(entry->event.type(), &entry->event);
    // Lateness is measured from hand-out, so time spent waiting in the queue counts as well as the
    // callback's own time.
    const bool late = server.now() - entry->handedAt > server.timeout();
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      // The entry leaves the queue only after its callback returns, so close() meanwhile sees
      // running_ and keeps it counted.
      head_ = (head_ + 1) % kListenerQueue;
      --count_;
      ++ran_;
    }
    // Too slow: the tap is disabled and told so before this event counts as done.
    if (late && server.disable()) {
      noticeEvent_ = SessionEvent(platform::event_type::tapDisabledByTimeout, server.now());
      call(platform::event_type::tapDisabledByTimeout, &noticeEvent_);
    }
    server.completed(1);
  }
}

void TapHandOff::perform(Listener& server) {
  if (listenOnly_)
    performListener(server);
  else
    performHandOver();
}

std::size_t TapHandOff::close() {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // A handed event not yet claimed is taken back; awaitAnswer, woken by the bump below, then
    // sees idle and returns closed.
    if (slot_ == Slot::handed) slot_ = Slot::idle;
    // The entry in its callback is counted when it returns.
    const std::size_t kept = running_ ? 1 : 0;
    // The entry in its callback stays in count_ so that performListener's decrement still
    // balances; every other queued entry is dropped and counted.
    dropped = count_ - kept;
    count_ = kept;
    if (notice_ != 0) {
      notice_ = 0;
      ++dropped;
    }
  }
  // The bump comes after the lock is released, and wakes a sender waiting in awaitAnswer.
  answered_.bump();
  return dropped;
}

}  // namespace tollwick::sim
