// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
#pragma once

extern "C" {

typedef double CFTimeInterval;
// Seconds since 1 January 2001 00:00:00 GMT, as Apple's CFDate.h has it.
typedef CFTimeInterval CFAbsoluteTime;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

}  // extern "C"
