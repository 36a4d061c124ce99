// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Part of the
// C library libc++ needs there: what libc++ imports and the backend calls.
// Checked against the macOS 14 SDK (arm64).
#pragma once

extern "C" int sched_yield(void);
