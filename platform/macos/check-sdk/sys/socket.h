// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library: what the shared POSIX file code calls.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
#pragma once

#include <sys/_types.h>

extern "C" {

typedef __uint32_t socklen_t;

#define SOL_SOCKET 0xffff
#define SO_NOSIGPIPE 0x1022

ssize_t send(int, const void*, size_t, int);
int setsockopt(int, int, int, const void*, socklen_t);

}  // extern "C"
