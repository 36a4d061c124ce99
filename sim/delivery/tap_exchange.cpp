/*
 * A one-slot hand-off between the delivering thread and a modifying tap's thread. handOver marks
 * the slot handed, run moves it to running and then answered, and awaitAnswer takes the answer and
 * sets the slot idle or withdraws a handed event past its time-out. The mutex guards the slot, and
 * the futex word wakes the sender on an answer or a close. finish follows every outcome so the
 * view drops the sender's event.
 */
#include "sim/delivery/tap_exchange.h"

#include <chrono>

#include "sim/delivery/receiver_callback.h"

namespace tollwick::sim {

TapExchange::TapExchange(platform::TapCallback callback, void* userInfo, platform::TapProxy proxy)
    : callback_(callback), userInfo_(userInfo), proxy_(proxy) {}

bool TapExchange::handOver(SessionEvent& event) {
  MutexLock lock(mutex_);
  if (closed_) return false;
  view_.attach(event);
  result_ = nullptr;
  slot_ = Slot::handed;
  return true;
}

TapExchange::Answer TapExchange::awaitAnswer(const SessionClock& clock, std::uint64_t handedAt,
                                             std::uint64_t timeout) {
  const bool bounded = !clock.isVirtual();
  for (;;) {
    // Read before the slot is checked, so an answer or a close in between is not slept through.
    const std::uint32_t seen = answered_.load();
    bool begun;
    {
      MutexLock lock(mutex_);
      if (slot_ == Slot::answered) {
        slot_ = Slot::idle;
        return {Outcome::answered, result_};
      }
      // Idle while a hand-off was pending means close() withdrew the event before run took it.
      if (slot_ == Slot::idle) return {Outcome::closed, nullptr};
      begun = slot_ == Slot::running;
    }
    if (!bounded || begun) {
      answered_.waitWhile(seen);
      continue;
    }
    // The clock is read only when there is a wait to bound.
    const std::uint64_t waited = clock.uptimeNanos() - handedAt;
    if (waited >= timeout) {
      MutexLock lock(mutex_);
      // Only an event not yet begun can be withdrawn; once run set running, the callback holds the
      // event and must be waited out.
      if (slot_ == Slot::handed) {
        slot_ = Slot::idle;
        return {Outcome::withdrawn, nullptr};
      }
      continue;  // answered or begun meanwhile
    }
    // Example: a timeout of 1000 with 400 already waited sleeps at most 600 more, then rechecks.
    answered_.waitWhile(seen, std::chrono::nanoseconds(timeout - waited));
  }
}

void TapExchange::finish(bool restore) {
  if (restore) view_.restore();
  view_.detach();
}

void TapExchange::run() {
  {
    MutexLock lock(mutex_);
    if (slot_ != Slot::handed) return;
    slot_ = Slot::running;
  }
  platform::Event* result;
  {
    ReceiverCallback scope(ReceiverCallback::Kind::tap);
    result = callback_(proxy_, view_.type(), &view_, userInfo_);
  }
  {
    MutexLock lock(mutex_);
    result_ = result;
    slot_ = Slot::answered;
  }
  answered_.bump();
}

void TapExchange::close() {
  {
    MutexLock lock(mutex_);
    closed_ = true;
    if (slot_ == Slot::handed) slot_ = Slot::idle;
  }
  answered_.bump();
}

}  // namespace tollwick::sim
