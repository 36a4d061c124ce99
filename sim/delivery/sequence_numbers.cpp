/*
 * Completing entries advances done and bumps a futex word that waiters sleep on; zero entries
 * wakes nobody.
 */
#include "sim/delivery/sequence_numbers.h"

namespace tollwick::sim {

void SequenceNumbers::complete(std::uint64_t entries) {
  if (entries == 0) return;
  done_.fetch_add(entries, std::memory_order_acq_rel);
  moved_.bump();
}

bool SequenceNumbers::awaitDone(
    std::uint64_t sequence, std::optional<std::chrono::steady_clock::time_point> deadline) const {
  for (;;) {
    // The word is read before done is checked, so a completion landing between the check and the
    // wait changes it and the wait returns at once.
    const std::uint32_t seen = moved_.load();
    if (doneWith(sequence)) return true;
    if (!deadline) {
      moved_.waitWhile(seen);
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= *deadline) return false;
    moved_.waitWhile(seen, *deadline - now);
  }
}

}  // namespace tollwick::sim
