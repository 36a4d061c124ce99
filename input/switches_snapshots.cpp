/*
 * Recycles the fixed ring of snapshot slots. publish writes into a slot that no reader can hold,
 * retires the slot that was in force under a new generation, and publishes the pointer with
 * release order. turned_ only grows, and freeSlot blocks on it until the tap thread reports a
 * generation that frees some slot.
 */
#include "input/switches_snapshots.h"

#include <utility>

namespace tollwick {

std::size_t SwitchesSnapshots::freeSlot() const {
  for (;;) {
    const std::uint64_t turned = turned_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < kSlots; ++i)
      if (i != inForce_ && slots_[i].retiredBy <= turned) return i;
    // Sleeps until turned_ moves from the value just read, then scans again.
    turned_.wait(turned, std::memory_order_acquire);
  }
}

std::uint64_t SwitchesSnapshots::publish(SwitchesInForce next, bool shared) {
  const std::size_t slot = freeSlot();
  slots_[slot].value = std::move(next);
  // The old slot stays held until turned_ reaches this generation; for example, after the fifth
  // publish it is free once turned(5) runs.
  slots_[inForce_].retiredBy = ++generation_;
  inForce_ = slot;
  // Release order makes the fully written value visible to any reader whose acquire load sees this
  // pointer.
  current_.store(&slots_[slot].value, std::memory_order_release);
  if (!shared) turned(generation_);
  return generation_;
}

void SwitchesSnapshots::turned(std::uint64_t generation) noexcept {
  std::uint64_t seen = turned_.load(std::memory_order_relaxed);
  // A compare-and-swap loop that only raises the value: a generation at or below the current one
  // leaves it unchanged.
  while (seen < generation &&
         !turned_.compare_exchange_weak(seen, generation, std::memory_order_release,
                                        std::memory_order_relaxed)) {
  }
  turned_.notify_all();
}

}  // namespace tollwick
