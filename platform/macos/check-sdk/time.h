// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// The host's time.h, then the Darwin clock calls it lacks.
#include_next <time.h>

#ifndef TOLLWICK_CHECK_SDK_TIME_H
#define TOLLWICK_CHECK_SDK_TIME_H
#include <stdint.h>
#define CLOCK_UPTIME_RAW 8
extern "C" uint64_t clock_gettime_nsec_np(clockid_t clock_id);
#endif
