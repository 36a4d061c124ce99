// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The time
// calls libc++ and the native backend make. Compared with the macOS SDK's
// time.h and _time.h as copied in ziglang/zig lib/libc/include/any-macos-any
// (3405be6b, 9611c3ff): struct tm, CLOCKS_PER_SEC, TIME_UTC, clockid_t's values
// (CLOCK_MONOTONIC 6, CLOCK_UPTIME_RAW 8, ...), the signatures and availability
// (clock_gettime 10.12, timespec_get 10.15). The clocks Apple also marks 10.12
// one by one are marked on the calls only.
#pragma once

#include <sys/_types.h>

extern "C" {

struct timespec {
  __darwin_time_t tv_sec;
  long tv_nsec;
};
struct tm {
  int tm_sec;
  int tm_min;
  int tm_hour;
  int tm_mday;
  int tm_mon;
  int tm_year;
  int tm_wday;
  int tm_yday;
  int tm_isdst;
  long tm_gmtoff;
  char* tm_zone;
};
#define CLOCKS_PER_SEC ((clock_t)1000000)
#define TIME_UTC 1

typedef enum {
  _CLOCK_REALTIME = 0,
  _CLOCK_MONOTONIC = 6,
  _CLOCK_MONOTONIC_RAW = 4,
  _CLOCK_MONOTONIC_RAW_APPROX = 5,
  _CLOCK_UPTIME_RAW = 8,
  _CLOCK_UPTIME_RAW_APPROX = 9,
  _CLOCK_PROCESS_CPUTIME_ID = 12,
  _CLOCK_THREAD_CPUTIME_ID = 16
} clockid_t;
#define CLOCK_REALTIME _CLOCK_REALTIME
#define CLOCK_MONOTONIC _CLOCK_MONOTONIC
#define CLOCK_MONOTONIC_RAW _CLOCK_MONOTONIC_RAW
#define CLOCK_UPTIME_RAW _CLOCK_UPTIME_RAW
#define CLOCK_PROCESS_CPUTIME_ID _CLOCK_PROCESS_CPUTIME_ID
#define CLOCK_THREAD_CPUTIME_ID _CLOCK_THREAD_CPUTIME_ID

char* asctime(const struct tm*);
clock_t clock(void);
char* ctime(const time_t*);
double difftime(time_t, time_t);
struct tm* gmtime(const time_t*);
struct tm* gmtime_r(const time_t*, struct tm*);
struct tm* localtime(const time_t*);
struct tm* localtime_r(const time_t*, struct tm*);
time_t mktime(struct tm*);
size_t strftime(char*, size_t, const char*, const struct tm*);
time_t time(time_t*);
int nanosleep(const struct timespec*, struct timespec*);
int timespec_get(struct timespec*, int) __attribute__((availability(macos, introduced = 10.15)));
int clock_gettime(clockid_t, struct timespec*)
    __attribute__((availability(macos, introduced = 10.12)));
__uint64_t clock_gettime_nsec_np(clockid_t)
    __attribute__((availability(macos, introduced = 10.12)));

}  // extern "C"
