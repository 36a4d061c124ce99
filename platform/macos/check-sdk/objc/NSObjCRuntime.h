// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64). Compared line by line with objc4's
// runtime/NSObjCRuntime.h (a public copy of objc4, ktiays/objc4): with
// 8-byte pointers NSInteger is long and NSUInteger unsigned long. Before this
// comparison they were declared in Foundation/NSObjCRuntime.h, which reaches
// them through this header.
#pragma once

#include <limits.h>
#include <objc/objc.h>

#if (__SIZEOF_POINTER__ == 8)
typedef long NSInteger;
typedef unsigned long NSUInteger;
#else
typedef int NSInteger;
typedef unsigned int NSUInteger;
#endif
#define NSINTEGER_DEFINED 1
