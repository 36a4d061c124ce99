// The fault a main-thread-only call reports when another thread makes it.
// Any thread.
#include "platform/macos/main_thread.h"

#include <os/log.h>

#include <cstdio>
#include <cstdlib>

namespace tollwick::platform::macos {

void reportOffMainThread(const char* call, std::atomic_flag& reported) {
  if (!reported.test_and_set(std::memory_order_relaxed)) {
    static os_log_t log = os_log_create("org.tollwick.Tollwick", "threads");
    os_log_with_type(log, OS_LOG_TYPE_FAULT,
                     "%{public}s is main-thread only and ran on another thread", call);
  }
#ifndef NDEBUG
  std::fprintf(stderr, "Tollwick: %s is main-thread only and ran on another thread\n", call);
  std::abort();
#endif
}

}  // namespace tollwick::platform::macos
