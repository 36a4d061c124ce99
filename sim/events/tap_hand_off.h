// One tap's hand-off between the window server's delivering thread and the
// tap's own thread; made once per tap, nothing allocated per event.
//
// A modifying tap gets a view of the sender's event (HandedEvent), not a copy:
// the sender waits for the answer, so its event outlives the callback. A
// listen-only tap gets its own copy in a queue of kListenerQueue events, and
// the sender goes on at once.
//
// Threads: handOver, awaitAnswer, finish and queue on the delivering thread
// (deliveries are serialised by the window server); perform on the tap's
// thread (its run loop's source); close from any thread, once the tap's
// source has left its run loop.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/events.h"
#include "sim/events/handed_event.h"
#include "sim/events/session_event.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_clock.h"

namespace tollwick::sim {

class TapHandOff {
 public:
  // Events a listen-only tap may have waiting; one more finds the queue full.
  static constexpr std::size_t kListenerQueue = 32;

  // What the tap's thread needs from the window server while it runs the
  // listener's queue.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual std::uint64_t now() = 0;
    virtual std::uint64_t timeout() = 0;
    // Disables the tap; false when it was no longer enabled and valid.
    virtual bool disable() = 0;
    // Listener work handed out and now done (run, or let go unrun).
    virtual void completed(std::size_t items) = 0;
  };

  TapHandOff(bool listenOnly, platform::TapCallback callback, void* userInfo,
             platform::TapProxy proxy);
  TapHandOff(const TapHandOff&) = delete;
  TapHandOff& operator=(const TapHandOff&) = delete;

  // True on a tap's thread while its callback runs.
  static bool inCallback();

  // --- modifying tap, delivering thread ---
  // Points the hand-off at the sender's event; false once closed. The sender
  // then wakes the tap's thread and calls awaitAnswer.
  bool handOver(SessionEvent& event);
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
  Answer awaitAnswer(const SessionClock& clock, std::uint64_t handedAt, std::uint64_t timeout);
  // The view the callback was given (compare with Answer::result).
  const platform::Event* view() const { return &view_; }
  // After any outcome: lets the sender's event go; with `restore`, puts it
  // back as it was handed (an answer that came too late).
  void finish(bool restore);

  // --- listen-only tap, delivering thread ---
  enum class Queued { queued, full, closed };
  // Copies the event into the queue, stamped with the time it was handed out.
  Queued queue(const SessionEvent& event, std::uint64_t handedAt);
  // Tells the callback that the tap was disabled (`reason`), after the events
  // queued so far. False when closed or a notice is already waiting.
  bool queueNotice(platform::EventType reason);

  // --- the tap's thread ---
  // Runs a handed-over event, or the listener's queue to its end: each
  // callback timed from its hand-out; one that took longer than the time-out
  // disables the tap and is told so at once.
  void perform(Listener& server);

  // No more events; a handed-over event not begun is answered `closed`.
  // Returns the listener work let go unrun (queued events, a waiting notice).
  std::size_t close();

 private:
  enum class Slot { idle, handed, running, answered };
  struct Entry {
    SessionEvent event;
    std::uint64_t handedAt = 0;
  };
  void performHandOver();
  void performListener(Listener& server);
  platform::Event* call(platform::EventType type, platform::Event* event);

  const bool listenOnly_;
  const platform::TapCallback callback_;
  void* const userInfo_;
  const platform::TapProxy proxy_;

  std::mutex mutex_;  // guards everything below but the views' contents
  bool closed_ = false;
  // Modifying tap.
  Slot slot_ = Slot::idle;
  platform::Event* result_ = nullptr;
  FutexWord answered_;  // moved on when slot_ becomes answered, and by close()
  HandedEvent view_;    // delivering thread, or the tap's thread while running
  // Listen-only tap: a ring of queued events, head_ first.
  std::unique_ptr<Entry[]> queue_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool running_ = false;            // the entry at head_ is in its callback
  std::uint64_t ran_ = 0;           // entries taken from the queue so far
  platform::EventType notice_ = 0;  // 0: none waiting
  std::uint64_t noticeAfter_ = 0;   // sent once ran_ reaches it
  SessionEvent noticeEvent_;        // the tap's thread
};

}  // namespace tollwick::sim
