// A modifying tap's exchange with the delivering thread: the sender's event
// is handed over in place (a HandedEvent view, no copy) and the sender waits
// for the callback's answer, so its event outlives the callback. One event
// at a time; made once per tap, nothing allocated per event.
//
// Threads: handOver, awaitAnswer and finish on the delivering thread (the
// window server serialises deliveries); run on the tap's thread (its run
// loop's source); close from any thread.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "sim/delivery/handed_event.h"
#include "sim/events/session_event.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_clock.h"
#include "sim/runtime/thread_annotations.h"

namespace tollwick::sim {

class TapExchange {
 public:
  TapExchange(platform::TapCallback callback, void* userInfo, platform::TapProxy proxy);
  TapExchange(const TapExchange&) = delete;
  TapExchange& operator=(const TapExchange&) = delete;

  // Points the exchange at the sender's event; false once closed. The sender
  // then wakes the tap's thread and calls awaitAnswer.
  bool handOver(SessionEvent& event) EXCLUDES(mutex_);
  enum class Outcome {
    answered,   // the callback returned `result`
    withdrawn,  // the time-out passed before the callback began; it never will
    closed,     // the tap's run loop ended before the callback began
  };
  struct Answer {
    Outcome outcome;
    platform::Event* result;  // answered: the view (the event in place), another event, or null
  };
  // On a virtual clock waits for as long as the callback takes (slowness is
  // measured on the clock). On the real clock waits until `timeout` after
  // `handedAt` (the clock's uptime), then withdraws an event the callback has
  // not begun; one it has begun holds the sender's event, so the wait goes
  // on until it returns.
  Answer awaitAnswer(const SessionClock& clock, std::uint64_t handedAt, std::uint64_t timeout)
      EXCLUDES(mutex_);
  // The view the callback was given (compare with Answer::result).
  const platform::Event* view() const { return &view_; }
  // After any outcome: lets the sender's event go; with `restore`, puts it
  // back as it was handed (an answer that came too late).
  void finish(bool restore);

  // The tap's thread: runs the handed-over event, if any.
  void run() EXCLUDES(mutex_);
  // No more events; a handed-over event not begun is answered `closed`.
  void close() EXCLUDES(mutex_);

 private:
  enum class Slot { idle, handed, running, answered };

  const platform::TapCallback callback_;
  void* const userInfo_;
  const platform::TapProxy proxy_;

  Mutex mutex_;  // guards everything below but the view's contents
  bool closed_ GUARDED_BY(mutex_) = false;
  Slot slot_ GUARDED_BY(mutex_) = Slot::idle;
  platform::Event* result_ GUARDED_BY(mutex_) = nullptr;
  FutexWord answered_;  // moved on when slot_ becomes answered, and by close()
  HandedEvent view_;    // delivering thread, or the tap's thread while running
};

}  // namespace tollwick::sim
