// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
// API_AVAILABLE(macos(14.0)) marks a
// declaration introduced in macOS 14, which clang then enforces for an Apple
// target (-Wunguarded-availability).
#pragma once

#define TOLLWICK_API_AVAILABLE_macos(version) \
  __attribute__((availability(macos, introduced = version)))
#define API_AVAILABLE(platform) TOLLWICK_API_AVAILABLE_##platform
