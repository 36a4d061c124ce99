// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with xnu's osfmk/mach/arm/boolean.h (a
// public copy of a recent xnu, ProjectCalamari/xnu): on arm64 boolean_t is an
// int (4 bytes), unlike CoreFoundation's one-byte Boolean; on x86_64 xnu's
// i386 header makes it an unsigned int (not read here). CoreFoundation
// reaches it through CFMachPort.h.
#pragma once

#if defined(__arm__) || defined(__arm64__) || defined(__aarch64__)
typedef int boolean_t;
#else
typedef unsigned int boolean_t;
#endif
