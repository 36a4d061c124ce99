// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSObjCRuntime.h of a
// public copy of the macOS 11.3 SDK (phracker/MacOSX-SDKs): NSInteger and
// NSUInteger come from objc/NSObjCRuntime.h; FOUNDATION_EXTERN is extern "C"
// in C++; NS_INLINE is static inline, always inlined; NS_RETURNS_RETAINED is
// ns_returns_retained; NS_ASSUME_NONNULL as there. NSTimeInterval is
// NSDate.h's and unused, so no longer declared here. Apple's NS_ENUM and
// NS_OPTIONS are CF_ENUM and CF_OPTIONS (as in the macOS 14 SDK), each written
// after a typedef, as every use here is: a named enum over the given type;
// for options the integer type, so options combine with |.
#pragma once

#include <CoreFoundation/CFAvailability.h>
#include <limits.h>
#include <objc/NSObjCRuntime.h>
#include <stdarg.h>
#include <stdint.h>

#define FOUNDATION_EXTERN extern "C"
#define FOUNDATION_EXPORT FOUNDATION_EXTERN
#define NS_INLINE static __inline__ __attribute__((always_inline))
#define NS_RETURNS_RETAINED __attribute__((ns_returns_retained))
#define NS_RETURNS_NOT_RETAINED __attribute__((ns_returns_not_retained))

#define NS_ENUM(...) CF_ENUM(__VA_ARGS__)
#define NS_OPTIONS(_type, _name) CF_OPTIONS(_type, _name)

#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
