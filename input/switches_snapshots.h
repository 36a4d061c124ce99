// The switches in force for the wheel-and-buttons tap: immutable snapshots in
// a fixed ring of slots, one of them in force, replaced whole.
//
// Thread contract:
// - publish, noReaders and the destructor: the main thread, the only writer.
// - current: the tap thread (its events and timers) or the main thread. One
//   acquire load; nothing is copied or counted. What it returns stays valid
//   until the reader returns to its run loop.
// - turned: the tap thread, from a block performed on its run loop after a
//   publish. Blocks and events take turns there, so once that block runs no
//   event or timer of the tap thread still holds a snapshot that publish
//   replaced: its slot may be written again.
// A snapshot is written only while in no reader's hands; memory is the ring's.
// A publish that finds every other slot still retired waits, blocked in the
// kernel, for the tap thread's next turn; it never spins.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "input/switches_in_force.h"

namespace tollwick {

class SwitchesSnapshots {
 public:
  static constexpr std::size_t kSlots = 8;

  SwitchesSnapshots() { current_.store(&slots_[0].value, std::memory_order_release); }
  SwitchesSnapshots(const SwitchesSnapshots&) = delete;
  SwitchesSnapshots& operator=(const SwitchesSnapshots&) = delete;

  const SwitchesInForce& current() const noexcept {
    return *current_.load(std::memory_order_acquire);
  }
  // Puts `next` in force and returns its generation. `shared`: a tap thread
  // may hold the snapshot replaced, which stays retired until turned() is
  // given this generation (or a later one); otherwise it is free at once.
  std::uint64_t publish(SwitchesInForce next, bool shared);
  void turned(std::uint64_t generation) noexcept;
  // Main thread, once no other thread can read (the tap's thread has ended):
  // every retired snapshot is free.
  void noReaders() noexcept { turned(generation_); }

 private:
  struct Slot {
    SwitchesInForce value;
    // The generation that retired it: free once turned_ reaches it.
    std::uint64_t retiredBy = 0;
  };
  // A slot no reader can hold; waits for the tap thread's turn when none is.
  std::size_t freeSlot() const;

  std::array<Slot, kSlots> slots_;
  std::size_t inForce_ = 0;       // main thread
  std::uint64_t generation_ = 0;  // main thread: publishes so far
  std::atomic<std::uint64_t> turned_{0};
  std::atomic<const SwitchesInForce*> current_;
};

}  // namespace tollwick
