// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with the text of Apple's open-source
// CoreFoundation CFDate.h (a public copy): the two typedefs and the call
// match; CFRunLoop.h reaches it, as Apple's does.
#pragma once

extern "C" {

typedef double CFTimeInterval;
// Seconds since 1 January 2001 00:00:00 GMT, as Apple's CFDate.h has it.
typedef CFTimeInterval CFAbsoluteTime;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

}  // extern "C"
