// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with xnu's
// osfmk/mach/mach_time.h (a public copy of a recent xnu, ProjectCalamari/xnu):
// the time base is two uint32_t (numer, denom), mach_timebase_info takes a
// pointer to it and returns a kern_return_t; in C++ the call is extern "C".
// Before this comparison kern_return_t was declared here a second time.
#pragma once

#include <mach/kern_return.h>
#include <stdint.h>

struct mach_timebase_info {
  uint32_t numer;
  uint32_t denom;
};
typedef struct mach_timebase_info* mach_timebase_info_t;
typedef struct mach_timebase_info mach_timebase_info_data_t;

extern "C" {

kern_return_t mach_timebase_info(mach_timebase_info_t info);

}  // extern "C"
