// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with xnu's osfmk/mach/error.h
// (a public copy of a recent xnu, ProjectCalamari/xnu): the error number is
// system (6 bits) | subsystem (12) | code (14), err_system shifting an
// unsigned value so that system 0x38 (IOKit) does not overflow a signed int.
#pragma once

#include <mach/kern_return.h>

#define err_system(x) ((signed)((((unsigned)(x)) & 0x3f) << 26))
#define err_sub(x) (((x)&0xfff) << 14)

typedef kern_return_t mach_error_t;
