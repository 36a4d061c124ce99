// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Compared
// with the macOS SDK's limits.h and arm/limits.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (e844484f, 8d3deb5b): Apple's limits.h takes
// the integer limits from machine/limits.h and NAME_MAX and PATH_MAX from
// sys/syslimits.h (compared there); on arm64 the integer limits are the
// LP64 values the compiler's own limits.h gives for this target (CHAR_BIT 8,
// signed char, LONG_MAX 0x7fffffffffffffff), but MB_LEN_MAX is 6, not the
// compiler's fallback 1 (this header gave 1 before this comparison). The
// POSIX minima, PTHREAD_* and IOV_MAX are not used and not declared.
#pragma once

#include_next <limits.h>
#include <sys/syslimits.h>

#undef MB_LEN_MAX
#define MB_LEN_MAX 6
