// The main-thread rule, enforced: in a debug build a call the thread rules
// reserve for the main thread stops the process at once, naming itself, when
// another thread makes it. Release builds check nothing. Any thread.
#pragma once

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace tollwick::platform::macos {

inline void requireMainThread(const char* call) {
#ifndef NDEBUG
  if (pthread_main_np() != 0) return;
  std::fprintf(stderr, "Tollwick: %s is main-thread only and ran on another thread\n", call);
  std::abort();
#else
  (void)call;
#endif
}

}  // namespace tollwick::platform::macos

#define TOLLWICK_MAIN_THREAD_ONLY() \
  ::tollwick::platform::macos::requireMainThread(__PRETTY_FUNCTION__)
