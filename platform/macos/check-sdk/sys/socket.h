// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. What the
// shared POSIX file code sends with. Compared with the macOS SDK's sys/socket.h
// as copied in ziglang/zig lib/libc/include/any-macos-any/sys/socket.h
// (8d3deb5b): socklen_t (uint32, in sys/_types.h), MSG_NOSIGNAL's value (public
// there for POSIX 2008 and later) and send's signature.
#pragma once

#include <sys/_types.h>

extern "C" {

#define MSG_NOSIGNAL 0x80000

ssize_t send(int, const void*, size_t, int);

}  // extern "C"
