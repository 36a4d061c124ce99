// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with NSObjCRuntime.h of a
// public copy of the macOS 11.3 SDK (phracker/MacOSX-SDKs): NSInteger and
// NSUInteger come from objc/NSObjCRuntime.h; FOUNDATION_EXTERN is extern "C"
// in C++; NS_INLINE is static inline, always inlined; NS_RETURNS_RETAINED is
// ns_returns_retained; NS_ASSUME_NONNULL as there. NSTimeInterval is
// NSDate.h's and unused, so no longer declared here. Apple's NS_ENUM and
// NS_OPTIONS are CF_ENUM and CF_OPTIONS, written after a typedef; the AppKit
// declarations of this check write them without one, so the typedef is inside
// these two macros: the types they make (a named enum over the given type;
// the integer type for options, so options combine with |) are Apple's.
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

#define NS_ENUM(_type, _name)       \
  typedef enum _name : _type _name; \
  enum _name : _type
#define NS_OPTIONS(_type, _name) \
  typedef _type _name;           \
  enum : _type

#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
