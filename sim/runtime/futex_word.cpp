#include "sim/runtime/futex_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace tollwick::sim {

namespace {
long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* timeout) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG,
                   value, timeout, nullptr, 0);
}
}  // namespace

bool FutexWord::waitWhile(std::uint32_t seen, std::optional<std::chrono::nanoseconds> timeout) {
  // The sleeper count is raised before the kernel compares the word, and the
  // waker reads it after moving the word: one of the two sees the other.
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  timespec ts{};
  if (timeout) {
    auto n = timeout->count() < 0 ? 0 : timeout->count();
    ts.tv_sec = static_cast<time_t>(n / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(n % 1'000'000'000);
  }
  long r = futex(word_, FUTEX_WAIT, seen, timeout ? &ts : nullptr);
  int error = r < 0 ? errno : 0;
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
  return error != ETIMEDOUT;
}

void FutexWord::bump() {
  word_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) != 0) futex(word_, FUTEX_WAKE, INT_MAX, nullptr);
}

}  // namespace tollwick::sim
