// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Compared
// with the macOS SDK's sys/file.h as copied in ziglang/zig
// lib/libc/include/any-macos-any (8d3deb5b): for a program it only includes
// sys/fcntl.h (flock, LOCK_*) and sys/unistd.h; fcntl.h holds them here.
#pragma once

#include <fcntl.h>
