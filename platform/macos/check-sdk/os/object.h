// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// SDK: macOS 14 (arm64), from Apple's documentation and headers as known;
// not yet compared line by line with that SDK's header text.
// With ARC in Objective-C++ dispatch and log objects are Objective-C objects
// (OS_OBJECT_USE_OBJC), retained and released by the compiler.
#pragma once

#include <objc/NSObject.h>

#define OS_OBJECT_USE_OBJC 1
// Under ARC an object a call returns at +1.
#define OS_OBJECT_RETURNS_RETAINED __attribute__((ns_returns_retained))
#define OS_OBJECT_DECL_CLASS(name) \
  @protocol OS_                    \
  ##name<NSObject> @end            \
  typedef NSObject<OS_##name>* name##_t
#define OS_OBJECT_DECL_SUBCLASS(name, super) \
  @protocol OS_                              \
  ##name<OS_##super> @end                    \
  typedef NSObject<OS_##name>* name##_t
