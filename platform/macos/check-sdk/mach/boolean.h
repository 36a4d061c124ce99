// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
// Mach's boolean is an int (4 bytes) on arm64, unlike CoreFoundation's
// one-byte Boolean; CoreFoundation reaches it through CFMachPort.h.
#pragma once

#if defined(__arm64__) || defined(__aarch64__)
typedef int boolean_t;
#else
typedef unsigned int boolean_t;
#endif
