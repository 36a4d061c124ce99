// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The printf
// conversions the checked code uses. Compared line by line with the macOS
// SDK's inttypes.h as copied in ziglang/zig lib/libc/include/any-macos-any
// (2c2d3c11): the 64-bit conversions take Apple's length modifier "ll"
// (int64_t is long long on Darwin), the 32-bit ones none, and the header
// includes stdint.h; every value here agrees. The other conversions and
// imaxabs, strtoimax and the rest are not used and not declared.
#pragma once

#include <stdint.h>

#define PRId64 "lld"
#define PRIu64 "llu"
#define PRIx64 "llx"
#define PRId32 "d"
#define PRIu32 "u"
#define PRIx32 "x"
