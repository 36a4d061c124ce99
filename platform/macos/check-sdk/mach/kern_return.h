// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with xnu's osfmk/mach/arm/kern_return.h (a
// public copy of a recent xnu, ProjectCalamari/xnu): on arm64 kern_return_t
// is an int. KERN_SUCCESS (0, in mach/kern_return.h) was not read there and
// follows Apple's documentation. IOReturn.h and mach_time.h reach it, as on
// a Mac.
#pragma once

typedef int kern_return_t;
#define KERN_SUCCESS 0
