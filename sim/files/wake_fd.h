// An eventfd that wakes a thread waiting in poll() on it: a stop request that
// cannot be lost, however early it comes. Any thread; the owner keeps it until
// the waiting thread has been joined.
#pragma once

#include <optional>

#include "sim/files/unique_fd.h"

namespace tollwick::sim {

class WakeFd {
 public:
  // A new descriptor, or none when the kernel gives none (errno says why).
  static std::optional<WakeFd> make();

  int get() const { return fd_.get(); }
  // Makes the descriptor readable, and it stays so: a waiter that polls it
  // before or after returns at once.
  void wake();

 private:
  explicit WakeFd(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace tollwick::sim
