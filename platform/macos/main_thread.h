// The main-thread rule, enforced in every build: a call the thread rules
// reserve for the main thread, made on another thread, logs a fault naming
// itself once (per call site, for the life of the process), and in a debug
// build then stops the process at once. A Release build goes on: AppKit off
// the main thread may still work for a while, and the fault shows where.
// Any thread.
#pragma once

#include <pthread.h>

#include <atomic>

namespace tollwick::platform::macos {

// Logs the fault the first time `reported` is set; aborts in a debug build.
void reportOffMainThread(const char* call, std::atomic_flag& reported);

inline void requireMainThread(const char* call, std::atomic_flag& reported) {
  if (pthread_main_np() != 0) return;
  reportOffMainThread(call, reported);
}

}  // namespace tollwick::platform::macos

// One flag per call site: bounded by the number of checked calls.
#define TOLLWICK_MAIN_THREAD_ONLY()                                                                \
  do {                                                                                             \
    static std::atomic_flag tollwickOffMainReported_;                                              \
    ::tollwick::platform::macos::requireMainThread(__PRETTY_FUNCTION__, tollwickOffMainReported_); \
  } while (false)
