// One tap's ordered queue (a ReceiverQueue of tap entries): the copies of
// events a listen-only tap is handed, and the tap-disabled notices any tap is
// told, run on the tap's thread in the order they were handed.
//
// Threads: pushEvent and pushNotice on the delivering thread (or any thread
// holding no lock of the window server's); run on the tap's thread (its run
// loop's source); awaitDone and close on any thread but the tap's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/events.h"
#include "sim/delivery/receiver_queue.h"
#include "sim/events/session_event.h"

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

  enum class Pushed { queued, full, closed };
  // Copies the event in, stamped with the time it was handed out.
  Pushed pushEvent(const SessionEvent& event, std::uint64_t handedAt);
  // A notice that the tap was disabled (its type says why), after everything
  // handed so far. Its sequence number; 0 when closed or a notice already waits.
  std::uint64_t pushNotice(const SessionEvent& notice);
  // Entries handed out so far: the number awaitDone takes to wait for them all.
  std::uint64_t handed() const { return queue_.handed(); }
  bool doneWith(std::uint64_t sequence) const { return queue_.doneWith(sequence); }
  bool awaitDone(
      std::uint64_t sequence,
      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) const {
    return queue_.awaitDone(sequence, deadline);
  }
  const SequenceNumbers& numbers() const { return queue_.numbers(); }

  // The tap's thread: runs the entries queued as it begins. Each event is timed from
  // its hand-out; one slower than the time-out disables the tap, and the
  // entry becomes the notice that says so, run before anything else.
  void run(Runner& runner);

  // No more entries; those waiting are let go (done) unrun. The one in its
  // callback counts as done when it returns.
  void close() { queue_.close(); }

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
  // events_ and one notice.
  ReceiverQueue<Entry> queue_;
};

}  // namespace tollwick::sim
