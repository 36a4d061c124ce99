// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared with phracker/MacOSX-SDKs
// MacOSX10.14.sdk/usr/include/os/availability.h (Copyright 2008-2017):
// API_AVAILABLE picks __API_AVAILABLE1 to __API_AVAILABLE6 by the number of
// platform versions (up to six; this header took four before this
// comparison), the per-platform spelling coming from AvailabilityInternal.h,
// which Apple's header includes and this one folds in. That part was compared
// with public copies of AvailabilityInternal.h found by their text:
// macos(14.0) becomes availability(macos, introduced=14.0), which clang
// enforces for an Apple target (-Wunguarded-availability). Apple's
// API_DEPRECATED, API_UNAVAILABLE and API_PROHIBITED are not used and not
// declared.
#pragma once

#define __API_AVAILABLE_PLATFORM_macos(x) macos, introduced = x
#define __API_AVAILABLE_PLATFORM_macCatalyst(x) macCatalyst, introduced = x
#define __API_AVAILABLE_PLATFORM_ios(x) ios, introduced = x
#define __API_AVAILABLE_PLATFORM_tvos(x) tvos, introduced = x
#define __API_AVAILABLE_PLATFORM_watchos(x) watchos, introduced = x
#define __API_A(x) __attribute__((availability(__API_AVAILABLE_PLATFORM_##x)))
#define __API_AVAILABLE1(x) __API_A(x)
#define __API_AVAILABLE2(x, y) __API_A(x) __API_A(y)
#define __API_AVAILABLE3(x, y, z) __API_A(x) __API_A(y) __API_A(z)
#define __API_AVAILABLE4(x, y, z, t) __API_A(x) __API_A(y) __API_A(z) __API_A(t)
#define __API_AVAILABLE5(x, y, z, t, b) __API_AVAILABLE4(x, y, z, t) __API_A(b)
#define __API_AVAILABLE6(x, y, z, t, b, m) __API_AVAILABLE5(x, y, z, t, b) __API_A(m)
#define __API_AVAILABLE_GET_MACRO(_1, _2, _3, _4, _5, _6, NAME, ...) NAME
#define API_AVAILABLE(...)                                                                     \
  __API_AVAILABLE_GET_MACRO(__VA_ARGS__, __API_AVAILABLE6, __API_AVAILABLE5, __API_AVAILABLE4, \
                            __API_AVAILABLE3, __API_AVAILABLE2, __API_AVAILABLE1, 0)           \
  (__VA_ARGS__)
