// The handed and done sequence numbers of one receiver's ordered queue: each
// entry handed out takes the next handed number; done counts the entries run
// or let go, in order. Waiting for an entry is waiting until done reaches its
// number, for this receiver alone.
// hand and complete: under the owning queue's lock (one writer at a time);
// handed, doneWith and awaitDone: any thread, without it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "sim/runtime/futex_word.h"

namespace tollwick::sim {

class SequenceNumbers {
 public:
  // The next handed number.
  std::uint64_t hand() {
    const std::uint64_t next = handed_.load(std::memory_order_relaxed) + 1;
    handed_.store(next, std::memory_order_release);
    return next;
  }
  // `entries` more are done; wakes whoever waits.
  void complete(std::uint64_t entries);
  std::uint64_t handed() const { return handed_.load(std::memory_order_acquire); }
  bool doneWith(std::uint64_t sequence) const {
    return done_.load(std::memory_order_acquire) >= sequence;
  }
  // Blocks in the kernel until done reaches `sequence`; with a deadline, at
  // most until then. False when the deadline passed first.
  bool awaitDone(
      std::uint64_t sequence,
      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) const;

 private:
  std::atomic<std::uint64_t> handed_{0};
  std::atomic<std::uint64_t> done_{0};
  mutable FutexWord moved_;  // moved on whenever done_ grows
};

}  // namespace tollwick::sim
