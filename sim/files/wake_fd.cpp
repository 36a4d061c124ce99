#include "sim/files/wake_fd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tollwick::sim {

std::optional<WakeFd> WakeFd::make() {
  UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd) return std::nullopt;
  return WakeFd(std::move(fd));
}

void WakeFd::wake() {
  const std::uint64_t one = 1;
  for (;;) {
    if (::write(fd_.get(), &one, sizeof one) == sizeof one) return;
    if (errno == EINTR) continue;
    // A full counter is readable already.
    if (errno == EAGAIN) return;
    // Only a descriptor that is no eventfd fails otherwise; the waiter would
    // never return, and a join on it would hang.
    std::perror("tollwick: waking a waiting thread");
    std::abort();
  }
}

}  // namespace tollwick::sim
