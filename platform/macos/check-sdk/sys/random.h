// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// shared POSIX file code calls. Compared with the macOS SDK's sys/random.h as
// copied in ziglang/zig lib/libc/include/any-macos-any/sys/random.h (f126d476):
// getentropy's signature and availability (10.12).
#pragma once

#include <stddef.h>

extern "C" {

int getentropy(void* buffer, size_t size) __attribute__((availability(macos, introduced = 10.12)));

}  // extern "C"
