// One tap's ordered queue: the copies of events a listen-only tap is handed,
// and the tap-disabled notices any tap is told, run on the tap's thread in
// the order they were handed. Each entry handed out takes the next handed
// sequence number; done counts the entries run or let go, so waiting for an
// entry is waiting until done reaches its number. The slots are made with the
// queue: nothing is allocated per entry.
//
// Threads: pushEvent and pushNotice on the delivering thread (or any thread
// holding no lock of the window server's); run on the tap's thread (its run
// loop's source); awaitDone and close on any thread but the tap's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/events.h"
#include "sim/events/session_event.h"
#include "sim/runtime/sequence_numbers.h"
#include "sim/runtime/slot_ring.h"
#include "sim/runtime/thread_annotations.h"

namespace tollwick::sim {

class TapQueue {
 public:
  // Events that may wait; one more finds the queue full. A notice has a slot
  // of its own beside them.
  static constexpr std::size_t kEvents = 32;

  // What the tap's thread needs from the window server while it runs.
  class Runner {
   public:
    virtual ~Runner() = default;
    virtual std::uint64_t now() = 0;
    virtual std::uint64_t timeout() = 0;
    // Disables the tap; false when it was no longer enabled and valid.
    virtual bool disable() = 0;
  };

  // `events`: how many copied events may wait (0 for a modifying tap, whose
  // queue carries only its notices).
  TapQueue(platform::TapCallback callback, void* userInfo, platform::TapProxy proxy,
           std::size_t events);
  TapQueue(const TapQueue&) = delete;
  TapQueue& operator=(const TapQueue&) = delete;

  enum class Pushed { queued, full, closed };
  // Copies the event in, stamped with the time it was handed out.
  Pushed pushEvent(const SessionEvent& event, std::uint64_t handedAt) EXCLUDES(mutex_);
  // A notice that the tap was disabled (its type says why), after everything
  // handed so far. Its sequence number; 0 when closed or a notice already waits.
  std::uint64_t pushNotice(const SessionEvent& notice) EXCLUDES(mutex_);
  // Entries handed out so far: the number awaitDone takes to wait for them all.
  std::uint64_t handed() const { return numbers_.handed(); }
  bool doneWith(std::uint64_t sequence) const { return numbers_.doneWith(sequence); }
  // Blocks in the kernel until done reaches `sequence`; with a deadline, at
  // most until then. False when the deadline passed first.
  bool awaitDone(
      std::uint64_t sequence,
      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) const {
    return numbers_.awaitDone(sequence, deadline);
  }

  // The tap's thread: runs the entries queued as it begins. Each event is timed from
  // its hand-out; one slower than the time-out disables the tap, and the
  // entry becomes the notice that says so, run before anything else.
  void run(Runner& runner) EXCLUDES(mutex_);

  // No more entries; those waiting are let go (done) unrun. The one in its
  // callback counts as done when it returns.
  void close() EXCLUDES(mutex_);

 private:
  enum class Kind {
    event,
    notice,      // pushed by pushNotice: the one that may wait
    lateNotice,  // an event that ran too long, turned into its notice
  };
  struct Entry {
    SessionEvent event;
    std::uint64_t handedAt = 0;
    Kind kind = Kind::event;
  };

  const platform::TapCallback callback_;
  void* const userInfo_;
  const platform::TapProxy proxy_;
  const std::size_t events_;

  mutable Mutex mutex_;
  bool closed_ GUARDED_BY(mutex_) = false;
  // events_ and one notice; the front entry stays in place while its callback runs.
  SlotRing<Entry> ring_ GUARDED_BY(mutex_);
  bool noticeWaiting_ GUARDED_BY(mutex_) = false;
  bool running_ GUARDED_BY(mutex_) = false;
  SequenceNumbers numbers_;  // handed and completed under mutex_
};

}  // namespace tollwick::sim
