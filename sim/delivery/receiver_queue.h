// One receiver's ordered queue, whatever the receiver (an event tap, a HID
// manager): entries of type Entry in fixed slots made with the queue, run on
// the receiver's thread in the order they were handed. Each entry handed takes
// the next handed sequence number; done counts the entries run or let go, so
// waiting for an entry is waiting until this queue's done reaches its number,
// whatever other receivers do meanwhile. Nothing is allocated per entry.
//
// Threads: push and close from any thread holding no lock of the session's
// receivers; run on the receiver's thread (its run loop's source); handed,
// doneWith and awaitDone from any thread, without the lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/delivery/sequence_numbers.h"
#include "sim/delivery/slot_ring.h"
#include "sim/runtime/thread_annotations.h"

namespace tollwick::sim {

template <typename Entry>
class ReceiverQueue {
 public:
  explicit ReceiverQueue(std::size_t slots) : ring_(slots) {}
  ReceiverQueue(const ReceiverQueue&) = delete;
  ReceiverQueue& operator=(const ReceiverQueue&) = delete;

  enum class Pushed { queued, refused, closed };
  // Under the lock: when admit(entries) allows it, fill(entry) fills the next
  // slot and the entry is queued; `sequence` (if given) takes its number.
  // admit must leave a slot free for it.
  template <typename Admit, typename Fill>
  Pushed push(Admit admit, Fill fill, std::uint64_t* sequence = nullptr) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (closed_) return Pushed::closed;
    if (!admit(static_cast<const SlotRing<Entry>&>(ring_))) return Pushed::refused;
    fill(ring_.push());
    const std::uint64_t number = numbers_.hand();
    if (sequence) *sequence = number;
    return Pushed::queued;
  }
  // As push, waiting in the kernel while every slot is taken: input is never
  // dropped for want of room. The entry's number; 0 when closed (before, or
  // while it waited).
  template <typename Fill>
  std::uint64_t pushWaitingForRoom(Fill fill) EXCLUDES(mutex_) {
    for (;;) {
      std::uint64_t room = 0;  // the entry whose end frees a slot
      {
        MutexLock lock(mutex_);
        if (closed_) return 0;
        if (ring_.size() < ring_.slots()) {
          fill(ring_.push());
          return numbers_.hand();
        }
        room = numbers_.handed() - ring_.size() + 1;
      }
      // A close lets every entry go, so this wait ends with it too.
      numbers_.awaitDone(room);
    }
  }

  std::uint64_t handed() const { return numbers_.handed(); }
  bool doneWith(std::uint64_t sequence) const { return numbers_.doneWith(sequence); }
  // Blocks in the kernel until done reaches `sequence`; with a deadline, at
  // most until then. False when the deadline passed first.
  bool awaitDone(
      std::uint64_t sequence,
      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) const {
    return numbers_.awaitDone(sequence, deadline);
  }
  // Handed and done, for a registry that awaits every receiver.
  const SequenceNumbers& numbers() const { return numbers_; }

  // What a step makes of its entry: done, or run again at once (it was
  // changed into another entry, as a late tap event into its notice).
  enum class Ran { done, again };
  // The receiver's thread: step(entry) runs each entry queued as the run
  // began, in order, without the lock; the entry stays in its slot until it
  // is done. What comes during the run waits for the next one, so a run loop
  // can give another source's earlier work its turn in between.
  template <typename Step>
  void run(Step step) EXCLUDES(mutex_) {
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
      const Ran ran = step(*entry);
      MutexLock lock(mutex_);
      running_ = false;
      if (closed_) {
        // A close meanwhile forgot the rest but left this one in place.
        ring_.keepFirst(0);
        numbers_.complete(1);
        return;
      }
      if (ran == Ran::again) continue;
      ring_.pop();
      numbers_.complete(1);
      --*left;
    }
  }

  // No more entries until reopen; those waiting are let go (done) unrun. The
  // one in its step counts as done when the step returns.
  void close() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    closed_ = true;
    numbers_.complete(ring_.keepFirst(running_ ? 1 : 0));
  }
  void reopen() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    closed_ = false;
  }

 private:
  mutable Mutex mutex_;
  bool closed_ GUARDED_BY(mutex_) = false;
  // The front entry stays in place while its step runs.
  SlotRing<Entry> ring_ GUARDED_BY(mutex_);
  bool running_ GUARDED_BY(mutex_) = false;
  SequenceNumbers numbers_;  // handed and completed under mutex_
};

}  // namespace tollwick::sim
