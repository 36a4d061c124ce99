// A wake-up word on the kernel's futex: a thread sleeps in the kernel until
// another moves the word on. Waking costs a system call only when someone
// sleeps; nothing spins. Any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace tollwick::sim {

class FutexWord {
 public:
  std::uint32_t load() const { return word_.load(std::memory_order_acquire); }
  // Sleeps while the word still holds `seen`. Returns at once when it has
  // moved on; may also return early (a signal), so callers look again. False
  // when `timeout` passed first.
  bool waitWhile(std::uint32_t seen,
                 std::optional<std::chrono::nanoseconds> timeout = std::nullopt);
  // Moves the word on and wakes every sleeper.
  void bump();

 private:
  std::atomic<std::uint32_t> word_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace tollwick::sim
